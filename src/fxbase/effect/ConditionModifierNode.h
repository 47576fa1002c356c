#pragma once
// "Conditional": outputs 1 or 0 from a comparison of a value with a threshold.

#include "fxbase/effect/ValueModifierNode.h"
#include "scenegraph/modifiers/ConditionModifierNode.h"

namespace Tessarine::FXBase {

class ConditionModifierNode : public ValueModifierNode<Scenegraph::ConditionModifierNode> {
public:
    ConditionModifierNode();
};

} // namespace Tessarine::FXBase
