#include "fwdfx/fields/FwdFieldRenderNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

const std::vector<PropertyAnswer>& FieldRendererAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Blend Mode", Request::WIDGET_DROPDOWN,
         {{0, "Solid"}, {1, "Blend"}, {2, "Additive"}, {3, "Subtractive"}, {4, "Multiply"}, {5, "Max"}, {6, "Min"},
          {7, "Screen"}, {8, "Light"}, {9, "Pre-Mul Blend"}},
         {}},
        {"Velocity To Alpha", Request::WIDGET_CHECKBOX, {}, {}},
        {"Volumetric", Request::WIDGET_CHECKBOX, {}, {}},
        {"Show Velocities", Request::WIDGET_CHECKBOX, {}, {}},
        {"Raymarch 3D Fields", Request::WIDGET_CHECKBOX, {}, {}},
        {"Shader", Request::WIDGET_NONE, {}, {kShaderResourceType}},
    };
    return answers;
}

} // namespace

const char* const FwdFieldRenderNode::kClassId = "CB0B2E35-1EEE-4258-BA92-26FAA2839381";

FwdFieldRenderNode::FwdFieldRenderNode() : FwdBaseNode("Field Renderer")
{
    BindSceneNode(&m_node);
    SetName("Field Renderer");
    m_node.SetName("Field Renderer");
    AddFloatProperty("Attributes", "Alpha", "1", &m_alpha);
    AddFloatProperty("Attributes", "Brightness", "1", &m_brightness);
    AddFloatProperty("Attributes", "Visible", "1", &m_visible);
    AddFloatProperty("Attributes", "Sort Bias", "0", &m_sortBias);
    AddFloatProperty("Attributes", "Velocity Alpha Scale", "1", &m_velocityAlphaScale);
    AddFloatProperty("Attributes", "Alpha Height Scale", "1", &m_alphaHeightScale);
    AddIntProperty("Attributes", "Raymarch 3D Fields", "0", &m_raymarch);
    AddIntProperty("Attributes", "Blend Mode", "1", &m_blendMode);
    AddIntProperty("Attributes", "Velocity To Alpha", "0", &m_velocityToAlpha);
    AddIntProperty("Attributes", "Volumetric", "0", &m_volumetric);
    AddIntProperty("Attributes", "Num Slices", "16", &m_numSlices);
    AddIntProperty("Attributes", "Show Velocities", "0", &m_showVelocities);
    AddResourceProperty("Attributes", "Shader", "0", &m_shader);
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
    BindEnvelope("Attributes", "Alpha", 0, &renderer->m_alpha);
    BindEnvelope("Attributes", "Brightness", 0, &renderer->m_brightness);
    BindEnvelope("Attributes", "Visible", 0, &renderer->m_visible);
    BindEnvelope("Attributes", "Sort Bias", 0, &renderer->m_sortBias);
    BindEnvelope("Attributes", "Velocity Alpha Scale", 0, &renderer->m_velocityAlphaScale);
    BindEnvelope("Attributes", "Alpha Height Scale", 0, &renderer->m_alphaHeightScale);
    renderer->m_raymarch = m_raymarch;
    renderer->m_blendMode = m_blendMode;
    renderer->m_velocityToAlpha = m_velocityToAlpha;
    renderer->m_volumetric = m_volumetric;
    renderer->m_numSlices = std::clamp(m_numSlices, 1, Fwd::FieldRenderNode::kMaxSlices);
    renderer->m_showVelocities = m_showVelocities;
    renderer->m_shaderInUse = ShaderResource::GetShaderOf(m_shader);
}

bool FwdFieldRenderNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == Request::REQUEST_WIDGET_KIND && request.m_property && request.m_property->GetParentGroup() &&
        request.m_property->GetParentGroup()->GetName() == "Colour") {
        request.m_widgetKind = Request::WIDGET_COLOUR;
        return true;
    }
    return AnswerFromTable(request, FieldRendererAnswers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
