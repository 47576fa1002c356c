#include "fwdfx/fields/FwdFieldRenderNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

using FieldRenderNodeRequest = FXBase::PropertyRequest;

constexpr const char* kFieldRenderNodeAttributes = "Attributes";
using RendererRow = FXBase::PropertyRow<Fwd::FieldRenderNode, FwdFieldRenderNode>;

} // namespace

const char* const FwdFieldRenderNode::kClassId = "CB0B2E35-1EEE-4258-BA92-26FAA2839381";

FwdFieldRenderNode::FwdFieldRenderNode() : FwdBaseNode("Field Renderer")
{
    BindSceneNode(&m_node);
    SetName("Field Renderer");
    m_node.SetName("Field Renderer");
    using N = Fwd::FieldRenderNode;
    using T = FwdFieldRenderNode;
    constexpr int32_t kCheckBox = FieldRenderNodeRequest::WIDGET_CHECKBOX;
    static const RendererRow kRows[] = {
            RendererRow::Of(kFieldRenderNodeAttributes, Fwd::kFieldRenderParameters, &N::m_alpha),
            RendererRow::Of(kFieldRenderNodeAttributes, Fwd::kFieldRenderParameters, &N::m_brightness),
            RendererRow::Of(kFieldRenderNodeAttributes, Fwd::kFieldRenderParameters, &N::m_visible),
            RendererRow::Of(kFieldRenderNodeAttributes, Fwd::kFieldRenderParameters, &N::m_sortBias),
            RendererRow::Of(kFieldRenderNodeAttributes, Fwd::kFieldRenderParameters, &N::m_velocityAlphaScale),
            RendererRow::Of(kFieldRenderNodeAttributes, Fwd::kFieldRenderParameters, &N::m_alphaHeightScale),
            RendererRow{kFieldRenderNodeAttributes, "Raymarch 3D Fields", "0"}.Copies(&N::m_raymarch).Widget(kCheckBox),
            RendererRow{kFieldRenderNodeAttributes, "Blend Mode", "1"}.Copies(&N::m_blendMode).NumberedChoices(kBlendModes),
            RendererRow{kFieldRenderNodeAttributes, "Velocity To Alpha", "0"}.Copies(&N::m_velocityToAlpha).Widget(kCheckBox),
            RendererRow{kFieldRenderNodeAttributes, "Volumetric", "0"}.Copies(&N::m_volumetric).Widget(kCheckBox),
            RendererRow{kFieldRenderNodeAttributes, "Num Slices", "16"}.Keeps(&T::m_numSlices),
            RendererRow{kFieldRenderNodeAttributes, "Show Velocities", "0"}.Copies(&N::m_showVelocities).Widget(kCheckBox),
            RendererRow{kFieldRenderNodeAttributes, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
    };
    m_rows = &FXBase::AddPropertyRows(*this, kRows);
}

FwdFieldRenderNode::~FwdFieldRenderNode()
{
    BindSceneNode(nullptr);
}

void FwdFieldRenderNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::FieldRenderNode* renderer = &m_node;
    if (Scenegraph::BaseNode* given = FXBase::SceneNodeOf(target); given && given->IsKindOf(Fwd::FieldBaseRenderNode::kPrime))
        renderer = dynamic_cast<Fwd::FieldRenderNode*>(given);
    if (!renderer) return;
    m_rows->ApplyTo(*this, *renderer);
    renderer->m_numSlices = std::clamp(m_numSlices, 1, Fwd::FieldRenderNode::kMaxSlices);
    renderer->m_shaderInUse = ShaderResource::GetShaderOf(m_shader);
}

bool FwdFieldRenderNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == FieldRenderNodeRequest::REQUEST_WIDGET_KIND && request.m_property && request.m_property->GetParentGroup() &&
        request.m_property->GetParentGroup()->GetName() == "Colour") {
        request.m_widgetKind = FieldRenderNodeRequest::WIDGET_COLOUR;
        return true;
    }
    return FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
