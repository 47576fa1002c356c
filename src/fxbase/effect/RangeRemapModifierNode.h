#pragma once
// "Range Remap": maps a value from an input range to an output range.

#include "fxbase/effect/ValueModifierNode.h"
#include "scenegraph/modifiers/RangeRemapModifierNode.h"

namespace Tessarine::FXBase {

class RangeRemapModifierNode : public ValueModifierNode<Scenegraph::RangeRemapModifierNode> {
public:
    RangeRemapModifierNode();
};

} // namespace Tessarine::FXBase
