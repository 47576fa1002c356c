#pragma once
// "Limiter": clamps a value between two limits.

#include "fxbase/effect/ValueModifierNode.h"
#include "scenegraph/modifiers/LimiterModifierNode.h"

namespace Tessarine::FXBase {

class LimiterModifierNode : public ValueModifierNode<Scenegraph::LimiterModifierNode> {
public:
    LimiterModifierNode();
};

} // namespace Tessarine::FXBase
