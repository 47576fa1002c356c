#include "fxbase/effect/RangeRemapModifierNode.h"

namespace Tessarine::FXBase {

using R = Scenegraph::RangeRemapModifierNode;

RangeRemapModifierNode::RangeRemapModifierNode()
    : ValueModifierNode("Range Remap", "Range Remap",
                        {{"Attributes", "Value", "0", &R::m_valueEnvelope, nullptr},
        ModifierOperationProperty<R>(),
        {"In", "In Lower", "0", &R::m_inLower, nullptr},
        {"In", "In Upper", "1", &R::m_inUpper, nullptr},
        {"Out", "Out Lower", "0", &R::m_outLower, nullptr},
        {"Out", "Out Upper", "1", &R::m_outUpper, nullptr}})
{}

} // namespace Tessarine::FXBase
