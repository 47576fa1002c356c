#pragma once
// "Combiner": combines two values (Value 1 op Value 2).

#include "fxbase/effect/ValueModifierNode.h"
#include "scenegraph/modifiers/CombinerModifierNode.h"

namespace Tessarine::FXBase {

class CombinerModifierNode : public ValueModifierNode<Scenegraph::CombinerModifierNode> {
public:
    CombinerModifierNode();
};

} // namespace Tessarine::FXBase
