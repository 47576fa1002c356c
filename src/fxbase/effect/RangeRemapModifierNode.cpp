/*
 * Gives the base class its property rows: the value, the shared operation choice and the four
 * range bounds. Both ranges default to 0 to 1, so input and output ranges start out equal.
 */
#include "fxbase/effect/RangeRemapModifierNode.h"

namespace Tessarine::FXBase {

using RangeRemapR = Scenegraph::RangeRemapModifierNode;

RangeRemapModifierNode::RangeRemapModifierNode()
    : ValueModifierNode("Range Remap", "Range Remap",
                        {{"Attributes", "Value", "0", &RangeRemapR::m_valueEnvelope, nullptr},
        ModifierOperationProperty<RangeRemapR>(),
        {"In", "In Lower", "0", &RangeRemapR::m_inLower, nullptr},
        {"In", "In Upper", "1", &RangeRemapR::m_inUpper, nullptr},
        {"Out", "Out Lower", "0", &RangeRemapR::m_outLower, nullptr},
        {"Out", "Out Upper", "1", &RangeRemapR::m_outUpper, nullptr}})
{}

} // namespace Tessarine::FXBase
