/*
 * Registers the value envelope, the operation property and the two limits on the shared modifier
 * base, with defaults that give a range of 0 to 1.
 */
#include "fxbase/effect/LimiterModifierNode.h"

namespace Tessarine::FXBase {

using LimiterR = Scenegraph::LimiterModifierNode;

LimiterModifierNode::LimiterModifierNode()
    : ValueModifierNode("Limiter", "Limiter",
                        {{"Attributes", "Value", "0", &LimiterR::m_valueEnvelope, nullptr},
        ModifierOperationProperty<LimiterR>(),
        {"Attributes", "Lower Limit", "0", &LimiterR::m_lowerLimit, nullptr},
        {"Attributes", "Upper Limit", "1", &LimiterR::m_upperLimit, nullptr}})
{}

} // namespace Tessarine::FXBase
