#pragma once
// "Accumulator": sums a value, or its changes, over the frames.

#include "fxbase/effect/ValueModifierNode.h"
#include "scenegraph/AccumulatorModifierNode.h"

namespace Tessarine::FXBase {

class AccumulatorModifierNode : public ValueModifierNode<Scenegraph::AccumulatorModifierNode> {
public:
    AccumulatorModifierNode();

protected:
    void ResetRuntimeState() override;
};

} // namespace Tessarine::FXBase
