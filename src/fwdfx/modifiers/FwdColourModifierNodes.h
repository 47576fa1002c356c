#pragma once
// Small node types whose run-time nodes other nodes consult:
//   "Colour"                  an animatable colour with a brightness
//   "Colour Correct Modifier" colour-correction settings for image nodes
//   "Wheel Controller"        a spin rate for four wheels

#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/modifiers/FwdModifierNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "scenegraph/devices/WheelControllerNode.h"
#include "scenegraph/modifiers/ColourCorrectModifierNode.h"
#include "scenegraph/shading/ColourNode.h"

namespace Tessarine::FwdFX {

// A document-side class: its run-time class is the scene graph's, where the catalogue reads no declarations.
class FwdColourNode : public NodeTypeOf<FwdColourNode, FwdBaseModifier, Scenegraph::ColourNode> {
public:
    using N = Scenegraph::ColourNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "95989942-468F-464A-AFAE-7B2E27B536E8";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr FXBase::PropertyChannels<N> kChannels{{&N::m_red, &N::m_green, &N::m_blue, &N::m_alpha}};
    // They drive the four channels of the colour and the brightness of the
    // given colour node, else of this one.
    static constexpr Row kRows[] = {
            Row{kModifierAttributes, "Colour", "1,1,1,1"}.Drives(kChannels).Widget(
                    FXBase::PropertyRequest::WIDGET_COLOUR),
            Row{kModifierAttributes, "Brightness", "1.0"}.Drives(&N::m_brightness),
    };

    Scenegraph::ColourNode& GetColourNode() { return m_node; }
};

// A document-side class for its rows in the value modifiers' own shape (FwdModifierNode).
class FwdColourCorrectModifierNode : public FwdModifierNode<Scenegraph::ColourCorrectModifierNode> {
public:
    FwdColourCorrectModifierNode();
};

// A document-side class for its rows in the value modifiers' own shape (FwdModifierNode).
class FwdWheelControllerNode : public FwdModifierNode<Scenegraph::WheelControllerNode> {
public:
    FwdWheelControllerNode();
};

} // namespace Tessarine::FwdFX
