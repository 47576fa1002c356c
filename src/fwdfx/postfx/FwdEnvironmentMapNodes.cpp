#include "fwdfx/postfx/FwdEnvironmentMapNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/base/ThumbnailDrawing.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kEnvmapGroup = "Attributes";

const std::vector<PropertyAnswer>& EnvmapAnswers()
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
        {"Envmap Image", 0, {}, {kPostEffectImageResourceType}},
        {"Shader", 0, {}, {kShaderResourceType}},
        {"Image Source Mapping", Request::WIDGET_DROPDOWN, {{0, "Dual Parabaloid"}, {1, "Spherical"}}, {}},
        {"Apply Mode", Request::WIDGET_DROPDOWN, {{0, "Reflection"}, {1, "Refraction"}, {2, "Direct Mapping"}}, {}},
    };
    return answers;
}

const std::vector<PropertyAnswer>& PlanarEnvmapAnswers()
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyChoice> wraps = {{0, "Repeat"}, {1, "Clamp"}, {2, "Border With Black"}};
    static const std::vector<PropertyAnswer> answers = {
        {"Envmap Image", 0, {}, {kPostEffectImageResourceType}},
        {"Shader", 0, {}, {kShaderResourceType}},
        {"Wrap Mode U", Request::WIDGET_DROPDOWN, wraps, {}},
        {"Wrap Mode V", Request::WIDGET_DROPDOWN, wraps, {}},
    };
    return answers;
}

} // namespace

FwdEnvmapPostProcessNode::FwdEnvmapPostProcessNode() : FwdBaseNode("Environment Map")
{
    BindSceneNode(&m_node);
    SetName("Environment Map");
    SetColour(0xAAEEEE);
    AddResourceProperty(kEnvmapGroup, "Envmap Image", "0", &m_image);
    AddFloatProperty(kEnvmapGroup, "Brightness", "1.0", &m_brightness);
    AddFloatProperty(kEnvmapGroup, "Specular Amount", "1.0", &m_specularAmount);
    AddFloatProperty(kEnvmapGroup, "Diffuse Amount", "0", &m_diffuseAmount);
    AddIntProperty(kEnvmapGroup, "Image Source Mapping", "1", &m_mapping);
    AddIntProperty(kEnvmapGroup, "Apply Mode", "0", &m_applyMode);
    AddFloatProperty(kEnvmapGroup, "Sample Quality", "1.0", &m_sampleQuality);
    AddResourceProperty(kEnvmapGroup, "Shader", "0", &m_shader);
}

FwdEnvmapPostProcessNode::~FwdEnvmapPostProcessNode()
{
    BindSceneNode(nullptr);
}

void FwdEnvmapPostProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::EnvironmentMapNode& node = FXBase::ApplyTargetOf<Fwd::EnvironmentMapNode>(target, m_node);
    BindEnvelope(kEnvmapGroup, "Brightness", 0, &node.m_brightness);
    BindEnvelope(kEnvmapGroup, "Specular Amount", 0, &node.m_specularAmount);
    BindEnvelope(kEnvmapGroup, "Diffuse Amount", 0, &node.m_diffuseAmount);
    BindEnvelope(kEnvmapGroup, "Sample Quality", 0, &node.m_sampleQuality);
    node.SetShader(ShaderResource::GetShaderOf(m_shader));
    node.SetSourceTexture(PostEffectImageTexture(m_image));
    node.SetMapping(m_mapping);
    node.m_applyMode = m_applyMode;
}

void FwdEnvmapPostProcessNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    m_node.SetSourceTexture(PostEffectImageTexture(m_image));
}

void FwdEnvmapPostProcessNode::OnEvent(FXBase::Event& event)
{
    // Leaving the time bar or a reset gives the cube back; it is made again
    // when the node is active.
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE || event.GetType() == FXBase::EVENT_RESETSTATE)
        m_node.ReleaseFrameResources();
    FwdBaseNode::OnEvent(event);
}

bool FwdEnvmapPostProcessNode::DrawThumbnail(const int32_t rect[4])
{
    static const float kFill[4] = {0.1f, 0.1f, 0.1f, 1.0f};
    return m_node.GetSourceTexture() && DrawThumbnailTexture(m_node.GetSourceTexture(), rect, kFill);
}

bool FwdEnvmapPostProcessNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, EnvmapAnswers()) || FwdBaseNode::DescribeProperty(request);
}

FwdPlanarEnvmapPostProcessNode::FwdPlanarEnvmapPostProcessNode() : FwdBaseNode("Planar Environment Map")
{
    BindSceneNode(&m_node);
    SetName("Planar Environment Map");
    SetColour(0xAAEEEE);
    AddResourceProperty(kEnvmapGroup, "Envmap Image", "0", &m_image);
    AddResourceProperty(kEnvmapGroup, "Shader", "0", &m_shader);
    AddFloatProperty(kEnvmapGroup, "Brightness", "1.0", &m_brightness);
    AddIntProperty(kEnvmapGroup, "Wrap Mode U", "0", &m_wrapU);
    AddIntProperty(kEnvmapGroup, "Wrap Mode V", "0", &m_wrapV);
}

FwdPlanarEnvmapPostProcessNode::~FwdPlanarEnvmapPostProcessNode()
{
    BindSceneNode(nullptr);
}

void FwdPlanarEnvmapPostProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::PlanarEnvmapNode& node = FXBase::ApplyTargetOf<Fwd::PlanarEnvmapNode>(target, m_node);
    BindEnvelope(kEnvmapGroup, "Brightness", 0, &node.m_brightness);
    node.SetShader(ShaderResource::GetShaderOf(m_shader));
    node.SetSourceTexture(PostEffectImageTexture(m_image));
    node.m_wrapU = m_wrapU;
    node.m_wrapV = m_wrapV;
}

void FwdPlanarEnvmapPostProcessNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    m_node.SetSourceTexture(PostEffectImageTexture(m_image));
}

bool FwdPlanarEnvmapPostProcessNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, PlanarEnvmapAnswers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
