/*
 * Gives the base class its three property rows: the value (default 0), the step (default 1) and
 * the shared operation choice.
 */
#include "fxbase/effect/QuantiseModifierNode.h"

namespace Tessarine::FXBase {

using R = Scenegraph::QuantiseModifierNode;

QuantiseModifierNode::QuantiseModifierNode()
    : ValueModifierNode("Quantise Modifier", "Quantise",
                        {{"Attributes", "Value", "0", &R::m_valueEnvelope, nullptr},
        {"Attributes", "Quantise Scale", "1", &R::m_quantiseScale, nullptr},
        ModifierOperationProperty<R>()})
{}

} // namespace Tessarine::FXBase
