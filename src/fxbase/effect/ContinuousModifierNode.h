#pragma once
// "Continuous Modifier": a value that grows with time at a given speed.

#include "fxbase/effect/ValueModifierNode.h"
#include "scenegraph/modifiers/ContinuousModifierNode.h"

namespace Tessarine::FXBase {

class ContinuousModifierNode : public ValueModifierNode<Scenegraph::ContinuousModifierNode> {
public:
    ContinuousModifierNode();

protected:
    void ResetRuntimeState() override;
};

} // namespace Tessarine::FXBase
