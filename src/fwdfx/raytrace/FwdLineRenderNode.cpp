#include "fwdfx/raytrace/FwdLineRenderNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kAttributes = "Attributes";
constexpr const char* kSmoke = "Smoke Attributes";
constexpr FXBase::PropertyChoice kLineBlendModes[] = {{0, "Solid"}, {1, "Linear"}, {2, "Additive"}, {3, "Subtractive"}};
using LineRow = FXBase::PropertyRow<Fwd::LineRenderNode, FwdLineRenderNode>;

} // namespace

FwdLineRenderNode::FwdLineRenderNode() : FwdBaseNode("Line Renderer")
{
    BindSceneNode(&m_node);
    using N = Fwd::LineRenderNode;
    using T = FwdLineRenderNode;
    using Request = FXBase::PropertyRequest;
    static const LineRow kRows[] = {
            LineRow{kAttributes, "Colour", "1,1,1,1"}.Keeps(&T::m_colour).Widget(Request::WIDGET_COLOUR),
            LineRow::Of(kAttributes, Fwd::kLineRenderNodeParameters, &N::m_alpha).Default("1"),
            LineRow::Of(kAttributes, Fwd::kLineRenderNodeParameters, &N::m_brightness).Default("1"),
            LineRow::Of(kAttributes, Fwd::kLineRenderNodeParameters, &N::m_visible).Default("1"),
            LineRow::Of(kAttributes, Fwd::kLineRenderNodeParameters, &N::m_sortBias).Default("1"),
            LineRow::Of(kAttributes, Fwd::kLineRenderNodeParameters, &N::m_depthBias),
            LineRow::Of(kAttributes, Fwd::kLineRenderNodeParameters, &N::m_thickness).Default("1"),
            LineRow::Of(kAttributes, Fwd::kLineRenderNodeParameters, &N::m_falloffPower).Default("1"),
            LineRow{kAttributes, "Blend Mode", "1"}.Copies(&N::m_blendMode).NumberedChoices(kLineBlendModes),
            LineRow{kAttributes, "Thick Lines", "1"}.Copies(&N::m_thickLines).Widget(Request::WIDGET_CHECKBOX),
            LineRow{kAttributes, "Reflections", "0"}.Copies(&N::m_reflections).Widget(Request::WIDGET_CHECKBOX),
            LineRow::Of(kAttributes, Fwd::kLineRenderNodeParameters, &N::m_reflectionBrightness).Default("0.4"),
            LineRow{kSmoke, "Smoke Enabled", "0"}.Copies(&N::m_smokeEnabled).Widget(Request::WIDGET_CHECKBOX),
            LineRow::Of(kSmoke, Fwd::kLineRenderNodeParameters, &N::m_smokeAlpha).Default("1"),
            LineRow::Of(kSmoke, Fwd::kLineRenderNodeParameters, &N::m_smokeScale).Default("1"),
            LineRow{kAttributes, "Shader", "0"}.Keeps(&T::m_shaderResource).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetName("Line Renderer");
}

FwdLineRenderNode::~FwdLineRenderNode() { BindSceneNode(nullptr); }

void FwdLineRenderNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::LineRenderNode& node = FXBase::ApplyTargetOf<Fwd::LineRenderNode>(target, m_node);
    node.SetShader(ShaderResource::GetShaderOf(m_shaderResource));
    std::copy(m_colour, m_colour + 4, node.m_lineColour);
}

} // namespace Tessarine::FwdFX
