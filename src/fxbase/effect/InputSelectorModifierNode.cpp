/*
 * Exposes the run-time selector's index as "Selected Index", default "0", next to the operation
 * property; ValueModifierNode does the rest.
 */
#include "fxbase/effect/InputSelectorModifierNode.h"

namespace Tessarine::FXBase {

using R = Scenegraph::InputSelectorModifierNode;

InputSelectorModifierNode::InputSelectorModifierNode()
    : ValueModifierNode("Input Selector Modifier", "Input Selector Modifier",
                        {{"Attributes", "Selected Index", "0", &R::m_selectedIndex, nullptr},
        ModifierOperationProperty<R>()})
{}

} // namespace Tessarine::FXBase
