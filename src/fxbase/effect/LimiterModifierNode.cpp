#include "fxbase/effect/LimiterModifierNode.h"

namespace Tessarine::FXBase {

using R = Scenegraph::LimiterModifierNode;

LimiterModifierNode::LimiterModifierNode()
    : ValueModifierNode("Limiter", "Limiter",
                        {{"Attributes", "Value", "0", &R::m_valueEnvelope, nullptr},
        ModifierOperationProperty<R>(),
        {"Attributes", "Lower Limit", "0", &R::m_lowerLimit, nullptr},
        {"Attributes", "Upper Limit", "1", &R::m_upperLimit, nullptr}})
{}

} // namespace Tessarine::FXBase
