#pragma once
// "Gradient 3D": the document side of the 3D gradient. The transform
// properties are the base's; mode, apply and blend modes, camera relative
// and the ranges drive the embedded run-time node, and the two colours are
// copied into it every frame.

#include "fwd/postfx/Gradient3DPostProcessNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/FwdGradientTypeOf.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

// A document-side class for values it keeps itself.
class FwdGradient3DNode : public GradientTypeOf<FwdGradient3DNode, Fwd::Gradient3DPostProcessNode> {
public:
    using N = Fwd::Gradient3DPostProcessNode;
    using V = GradientColourValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "D43B6805-38FF-4364-B47C-4585ED1ED932";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr int32_t kColour = FXBase::PropertyRequest::WIDGET_COLOUR;
    static constexpr PropertyChoice kModes[] = {{0, "Linear"}, {1, "Radial"}};
    static constexpr PropertyChoice kApplyModes[] = {{0, "Diffuse Colour"}, {1, "Post-Lighting Colour"}};
    static constexpr PropertyChoice kBlendModes[] = {
            {0, "Multiply"}, {1, "Add"}, {2, "Subtract"}, {3, "Max"}, {4, "Min"}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
            Row{"Attributes", "Mode", "0"}.Copies(&N::m_mode).NumberedChoices(kModes),
            Row{"Attributes", "Apply Mode", "0"}.Copies(&N::m_applyMode).NumberedChoices(kApplyModes),
            Row{"Attributes", "Blend Mode", "0"}.Copies(&N::m_blendMode).NumberedChoices(kBlendModes),
            Row{"Attributes", "Camera Relative", "0"}.Copies(&N::m_cameraRelative).NumberedChoices(kNoYesChoices),
            Row::Of("Attributes", Fwd::kGradient3DPostProcessNodeParameters, &N::m_innerRange),
            Row::Of("Attributes", Fwd::kGradient3DPostProcessNodeParameters, &N::m_outerRange),
            Row::Of("Attributes", Fwd::kGradient3DPostProcessNodeParameters, &N::m_falloffPower),
            Row::Of("Attributes", Fwd::kGradient3DPostProcessNodeParameters, &N::m_blendAmount),
            Row{"Attributes", "Colour 0", "0,0,0,1"}.Keeps(&V::m_colour0).Widget(kColour),
            Row{"Attributes", "Colour 1", "1,1,1,1"}.Keeps(&V::m_colour1).Widget(kColour),
    };

    Fwd::Gradient3DPostProcessNode& GetGradientNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
