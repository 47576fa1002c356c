#pragma once
// "Line Renderer": the document side of the line renderer, declared by its
// catalogue row and rows (NodeTypeOf). Its transform properties are the
// base's; colour, blend mode, thickness, falloff, smoke and reflection
// settings drive the embedded run-time node.

#include "fwd/raytrace/LineRenderNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// The shader and line colour the type hands over itself.
struct LineRenderValues {
    FXBase::Resource* m_shaderResource = nullptr;
    float m_lineColourValue[4] = {1, 1, 1, 1};
};

// A document-side class for values it keeps itself, an apply step of its own.
class FwdLineRenderNode : public NodeTypeOf<FwdLineRenderNode, FwdBaseNode, Fwd::LineRenderNode, LineRenderValues> {
public:
    using N = Fwd::LineRenderNode;
    using V = LineRenderValues;
    using Row = FXBase::PropertyRow<N, V>;
    using Request = FXBase::PropertyRequest;
    static constexpr const char* kClassId = "8A5477AE-DA25-46B6-8A0C-E57319DBF74D";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr FXBase::PropertyChoice kBlendModes[] = {
            {0, "Solid"}, {1, "Linear"}, {2, "Additive"}, {3, "Subtractive"}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Colour", "1,1,1,1"}.Keeps(&V::m_lineColourValue).Widget(Request::WIDGET_COLOUR),
            Row::Of("Attributes", Fwd::kLineRenderNodeParameters, &N::m_alpha),
            Row::Of("Attributes", Fwd::kLineRenderNodeParameters, &N::m_brightness),
            Row::Of("Attributes", Fwd::kLineRenderNodeParameters, &N::m_visible),
            Row::Of("Attributes", Fwd::kLineRenderNodeParameters, &N::m_sortBias),
            Row::Of("Attributes", Fwd::kLineRenderNodeParameters, &N::m_depthBias),
            Row::Of("Attributes", Fwd::kLineRenderNodeParameters, &N::m_thickness),
            Row::Of("Attributes", Fwd::kLineRenderNodeParameters, &N::m_falloffPower),
            Row{"Attributes", "Blend Mode", "1"}.Copies(&N::m_blendMode).NumberedChoices(kBlendModes),
            Row{"Attributes", "Thick Lines", "1"}.Copies(&N::m_thickLines).Widget(Request::WIDGET_CHECKBOX),
            Row{"Attributes", "Reflections", "0"}.Copies(&N::m_reflections).Widget(Request::WIDGET_CHECKBOX),
            Row::Of("Attributes", Fwd::kLineRenderNodeParameters, &N::m_reflectionBrightness),
            Row{"Smoke Attributes", "Smoke Enabled", "0"}.Copies(&N::m_smokeEnabled).Widget(Request::WIDGET_CHECKBOX),
            Row::Of("Smoke Attributes", Fwd::kLineRenderNodeParameters, &N::m_smokeAlpha),
            Row::Of("Smoke Attributes", Fwd::kLineRenderNodeParameters, &N::m_smokeScale),
            Row{"Attributes", "Shader", "0"}.Keeps(&V::m_shaderResource).Accepts(kShaderResourceTypes),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::LineRenderNode& GetLineNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
