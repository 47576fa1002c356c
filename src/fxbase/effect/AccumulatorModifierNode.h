#pragma once
// "Accumulator": sums a value, or its changes, over the frames.

#include "fxbase/effect/ValueModifierNode.h"
#include "scenegraph/modifiers/AccumulatorModifierNode.h"

namespace Tessarine::FXBase {

class AccumulatorModifierNode : public ValueModifierNode<Scenegraph::AccumulatorModifierNode> {
public:
    AccumulatorModifierNode();

protected:
    void ResetRuntimeState() override;
};

} // namespace Tessarine::FXBase
