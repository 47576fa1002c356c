#pragma once
// "Delay Value": outputs a value as it was some time ago.

#include "fxbase/effect/ValueModifierNode.h"
#include "scenegraph/modifiers/DelayModifierNode.h"

namespace Tessarine::FXBase {

class DelayModifierNode : public ValueModifierNode<Scenegraph::DelayModifierNode> {
public:
    DelayModifierNode();

protected:
    void ResetRuntimeState() override;
};

} // namespace Tessarine::FXBase
