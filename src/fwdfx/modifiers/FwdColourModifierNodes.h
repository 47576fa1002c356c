#pragma once
// Small node types whose run-time nodes other nodes consult:
//   "Colour"                  an animatable colour with a brightness
//   "Colour Correct Modifier" colour-correction settings for image nodes
//   "Wheel Controller"        a spin rate for four wheels

#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/modifiers/FwdModifierNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "scenegraph/devices/WheelControllerNode.h"
#include "scenegraph/modifiers/ColourCorrectModifierNode.h"
#include "scenegraph/shading/ColourNode.h"

namespace Tessarine::FwdFX {

// The colour's layer for its declaration: a modifier named after the type.
template <class Self, class Runtime, class...>
class ColourTypeOf : public NodeTypeOf<Self, FwdBaseModifier, Runtime> {
public:
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;

    Runtime& GetColourNode() { return this->m_node; }
};

using FwdColourNode = DeclaredNodeType<Scenegraph::ColourNodeType, ColourTypeOf>;

using FwdColourCorrectModifierNode = DeclaredNodeType<Scenegraph::ColourCorrectModifierNodeType, ModifierTypeOf>;

using FwdWheelControllerNode = DeclaredNodeType<Scenegraph::WheelControllerNodeType, ModifierTypeOf>;

} // namespace Tessarine::FwdFX
