#pragma once
// "Quantise": rounds a value to a multiple of a step.

#include "fxbase/effect/ValueModifierNode.h"
#include "scenegraph/modifiers/QuantiseModifierNode.h"

namespace Tessarine::FXBase {

class QuantiseModifierNode : public ValueModifierNode<Scenegraph::QuantiseModifierNode> {
public:
    QuantiseModifierNode();
};

} // namespace Tessarine::FXBase
