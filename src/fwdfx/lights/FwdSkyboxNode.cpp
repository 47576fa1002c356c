#include "fwdfx/lights/FwdSkyboxNode.h"

#include "d3d11/RenderTarget.h"
#include "fwdfx/base/DocumentSizeLimits.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fwdfx/resources/FwdScreenResource.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <cstdlib>

namespace Tessarine::FwdFX {

namespace {

const char* const kSkyboxGroup = "Attributes";
constexpr int32_t kSkyboxResolutions[] = {64, 128, 256, 512, 1024, 2048, 3072, 4096};

const char* const kResolution = "Skybox Resolution";
constexpr const char* kSkyboxTextureTypes[] = {kPostEffectImageResourceType, "E83908A9-ADF4-4A13-A479-927113109A26",
                                               nullptr};
constexpr FXBase::PropertyChoice kResolutionChoices[] = {{64, "64"},     {128, "128"},   {256, "256"},
                                                         {512, "512"},   {1024, "1024"}, {2048, "2048"},
                                                         {3072, "3072"}, {4096, "4096"}};
constexpr FXBase::PropertyChoice kSourceMappings[] = {{0, "Dual Parabaloid"}, {1, "Spherical"}, {2, "Equirectangular"}};
using SkyboxRow = FXBase::PropertyRow<Fwd::SkyboxNode, FwdSkyboxNode>;
constexpr int32_t kSkyboxCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;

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
    using N = Fwd::SkyboxNode;
    static const SkyboxRow kRows[] = {
            SkyboxRow{kSkyboxGroup, "Shader", "0"}.Keeps(&FwdSkyboxNode::m_shader).Accepts(kShaderResourceTypes),
            SkyboxRow{kSkyboxGroup, "Texture", "0"}.Keeps(&FwdSkyboxNode::m_texture).Accepts(kSkyboxTextureTypes),
            SkyboxRow::Of(kSkyboxGroup, Fwd::kSkyboxNodeParameters, &N::m_brightness).Named("Skybox Brightness"),
            SkyboxRow::Of(kSkyboxGroup, Fwd::kSkyboxNodeParameters, &N::m_fillBrightness),
            SkyboxRow::Of(kSkyboxGroup, Fwd::kSkyboxNodeParameters, &N::m_size).Default("100"),
            SkyboxRow::Of(kSkyboxGroup, Fwd::kSkyboxNodeParameters, &N::m_blurAmount),
            SkyboxRow::Of(kSkyboxGroup, Fwd::kSkyboxNodeParameters, &N::m_preBlurAmount),
            SkyboxRow{kSkyboxGroup, "Render Skybox", "1"}
                    .Copies(&N::m_renderSky)
                    .Widget(kSkyboxCheckBox)
                    .NumberedChoices(kNoYesChoices),
            SkyboxRow{kSkyboxGroup, "Apply As Environment Map", "0"}
                    .Copies(&N::m_applyAsEnvironmentMap)
                    .Widget(kSkyboxCheckBox),
            SkyboxRow{kSkyboxGroup, kResolution, "1024"}
                    .Keeps(&FwdSkyboxNode::m_resolution)
                    .NumberedChoices(kResolutionChoices),
            SkyboxRow{kSkyboxGroup, "Dynamic", "0"}.Copies(&N::m_dynamic).Widget(kSkyboxCheckBox),
            SkyboxRow{kSkyboxGroup, "Image Source Mapping", "1"}
                    .Copies(&N::m_sourceMapping)
                    .NumberedChoices(kSourceMappings),
            SkyboxRow{kSkyboxGroup, "Stereoscopic", "0"}.Copies(&N::m_stereoscopic).Widget(kSkyboxCheckBox),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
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
    node.m_resolution =
            RecordListedSize(*this, kResolution, m_resolution, ListedResolution(m_resolution), "one of 64 to 4096");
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

} // namespace Tessarine::FwdFX
