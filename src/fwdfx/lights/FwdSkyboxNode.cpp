#include "fwdfx/lights/FwdSkyboxNode.h"

#include "d3d11/RenderTarget.h"
#include "fwdfx/base/DocumentSizeLimits.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fwdfx/resources/FwdScreenResource.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <cstdlib>

namespace Tessarine::FwdFX {

namespace {

const char* const kSkyboxGroup = "Attributes";
constexpr int32_t kSkyboxResolutions[] = {64, 128, 256, 512, 1024, 2048, 3072, 4096};

const std::vector<PropertyAnswer>& SkyboxAnswers()
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
        {"Shader", 0, {}, {kShaderResourceType}},
        {"Texture", 0, {}, {kPostEffectImageResourceType, "E83908A9-ADF4-4A13-A479-927113109A26"}},
        {"Render Skybox", Request::WIDGET_CHECKBOX, {{0, "No"}, {1, "Yes"}}, {}},
        {"Apply As Environment Map", Request::WIDGET_CHECKBOX, {}, {}},
        {"Dynamic", Request::WIDGET_CHECKBOX, {}, {}},
        {"Stereoscopic", Request::WIDGET_CHECKBOX, {}, {}},
        {"Skybox Resolution",
         Request::WIDGET_DROPDOWN,
         {{64, "64"}, {128, "128"}, {256, "256"}, {512, "512"}, {1024, "1024"}, {2048, "2048"}, {3072, "3072"},
          {4096, "4096"}},
         {}},
        {"Image Source Mapping", Request::WIDGET_DROPDOWN, {{0, "Dual Parabaloid"}, {1, "Spherical"}, {2, "Equirectangular"}},
         {}},
    };
    return answers;
}

D3D11::Texture* SkyboxSourceOf(FXBase::Resource* resource)
{
    if (auto* screen = dynamic_cast<FwdScreenResource*>(resource)) {
        D3D11::RenderTarget* target = screen->GetRenderTarget();
        return target ? target->GetTexture() : nullptr;
    }
    return PostEffectImageTexture(resource);
}

} // namespace

int32_t FwdSkyboxNode::ListedResolution(int32_t value)
{
    int32_t best = kSkyboxResolutions[0];
    for (int32_t listed : kSkyboxResolutions)
        if (std::abs(int64_t(listed) - value) < std::abs(int64_t(best) - value)) best = listed;
    return best;
}

FwdSkyboxNode::FwdSkyboxNode() : FwdBaseNode("Skybox")
{
    BindSceneNode(&m_node);
    SetName("Skybox");
    SetColour(0x969696);
    AddResourceProperty(kSkyboxGroup, "Shader", "0", &m_shader);
    AddResourceProperty(kSkyboxGroup, "Texture", "0", &m_texture);
    AddFloatProperty(kSkyboxGroup, "Skybox Brightness", "1", &m_brightness);
    AddFloatProperty(kSkyboxGroup, "Dual Paraboloid Brightness", "1", &m_fillBrightness);
    AddFloatProperty(kSkyboxGroup, "Size", "100", &m_size);
    AddFloatProperty(kSkyboxGroup, "Blur Amount", "0", &m_blurAmount);
    AddFloatProperty(kSkyboxGroup, "Dual Paraboloid Blur Amount", "0", &m_preBlurAmount);
    AddIntProperty(kSkyboxGroup, "Render Skybox", "1", &m_renderSky);
    AddIntProperty(kSkyboxGroup, "Apply As Environment Map", "0", &m_applyAsEnvironmentMap);
    AddIntProperty(kSkyboxGroup, "Skybox Resolution", "1024", &m_resolution);
    AddIntProperty(kSkyboxGroup, "Dynamic", "0", &m_dynamic);
    AddIntProperty(kSkyboxGroup, "Image Source Mapping", "1", &m_sourceMapping);
    AddIntProperty(kSkyboxGroup, "Stereoscopic", "0", &m_stereoscopic);
}

FwdSkyboxNode::~FwdSkyboxNode()
{
    BindSceneNode(nullptr);
}

void FwdSkyboxNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::SkyboxNode& node = FXBase::ApplyTargetOf<Fwd::SkyboxNode>(target, m_node);
    node.SetShader(ShaderResource::GetShaderOf(m_shader));
    node.SetSourceTexture(SkyboxSourceOf(m_texture));
    BindEnvelope(kSkyboxGroup, "Skybox Brightness", 0, &node.m_brightness);
    BindEnvelope(kSkyboxGroup, "Dual Paraboloid Brightness", 0, &node.m_fillBrightness);
    BindEnvelope(kSkyboxGroup, "Dual Paraboloid Blur Amount", 0, &node.m_preBlurAmount);
    BindEnvelope(kSkyboxGroup, "Size", 0, &node.m_size);
    BindEnvelope(kSkyboxGroup, "Blur Amount", 0, &node.m_blurAmount);
    node.m_renderSky = m_renderSky;
    node.m_applyAsEnvironmentMap = m_applyAsEnvironmentMap;
    node.m_resolution =
            RecordListedSize(*this, "Skybox Resolution", m_resolution, ListedResolution(m_resolution), "one of 64 to 4096");
    node.m_dynamic = m_dynamic;
    node.m_sourceMapping = m_sourceMapping;
    node.m_stereoscopic = m_stereoscopic;
}

void FwdSkyboxNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    m_node.SetSourceTexture(SkyboxSourceOf(m_texture));
}

void FwdSkyboxNode::OnEvent(FXBase::Event& event)
{
    // Leaving the time bar or a reset gives the cubes back; they are made
    // again when the node is active.
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE || event.GetType() == FXBase::EVENT_RESETSTATE)
        m_node.ReleaseFrameResources();
    FwdBaseNode::OnEvent(event);
}

bool FwdSkyboxNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, SkyboxAnswers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
