#pragma once
// "Input Selector Modifier": passes on the output of one of the modifiers linked to its "Inputs", chosen by index.

#include "fxbase/effect/ValueModifierNode.h"
#include "scenegraph/modifiers/InputSelectorModifierNode.h"

namespace Tessarine::FXBase {

class InputSelectorModifierNode : public ValueModifierNode<Scenegraph::InputSelectorModifierNode> {
public:
    InputSelectorModifierNode();
};

} // namespace Tessarine::FXBase
