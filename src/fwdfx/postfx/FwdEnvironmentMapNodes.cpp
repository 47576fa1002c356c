#include "fwdfx/postfx/FwdEnvironmentMapNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/base/ThumbnailDrawing.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kEnvmapGroup = "Attributes";
constexpr const char* kEnvmapImage = "Envmap Image";
constexpr const char* kBrightness = "Brightness";
constexpr const char* kShader = "Shader";
constexpr const char* kEnvmapImageTypes[] = {kPostEffectImageResourceType, nullptr};
constexpr FXBase::PropertyChoice kSourceMappings[] = {{0, "Dual Parabaloid"}, {1, "Spherical"}};
constexpr FXBase::PropertyChoice kApplyModes[] = {{0, "Reflection"}, {1, "Refraction"}, {2, "Direct Mapping"}};
constexpr FXBase::PropertyChoice kWrapModes[] = {{0, "Repeat"}, {1, "Clamp"}, {2, "Border With Black"}};

} // namespace

FwdEnvmapPostProcessNode::FwdEnvmapPostProcessNode() : FwdBaseNode("Environment Map")
{
    BindSceneNode(&m_node);
    SetName("Environment Map");
    SetColour(0xAAEEEE);
    using N = Fwd::EnvironmentMapNode;
    using T = FwdEnvmapPostProcessNode;
    using Row = FXBase::PropertyRow<N, T>;
    static const Row kRows[] = {
            Row{kEnvmapGroup, kEnvmapImage, "0"}.Keeps(&T::m_image).Accepts(kEnvmapImageTypes),
            Row::Of(kEnvmapGroup, Fwd::kEnvironmentMapNodeParameters, &N::m_brightness).Default("1.0"),
            Row::Of(kEnvmapGroup, Fwd::kEnvironmentMapNodeParameters, &N::m_specularAmount).Default("1.0"),
            Row::Of(kEnvmapGroup, Fwd::kEnvironmentMapNodeParameters, &N::m_diffuseAmount).Default("0"),
            Row{kEnvmapGroup, "Image Source Mapping", "1"}.Keeps(&T::m_mapping).NumberedChoices(kSourceMappings),
            Row{kEnvmapGroup, "Apply Mode", "0"}.Copies(&N::m_applyMode).NumberedChoices(kApplyModes),
            Row::Of(kEnvmapGroup, Fwd::kEnvironmentMapNodeParameters, &N::m_sampleQuality).Default("1.0"),
            Row{kEnvmapGroup, kShader, "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdEnvmapPostProcessNode::~FwdEnvmapPostProcessNode()
{
    BindSceneNode(nullptr);
}

void FwdEnvmapPostProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::EnvironmentMapNode& node = FXBase::ApplyTargetOf<Fwd::EnvironmentMapNode>(target, m_node);
    node.SetShader(ShaderResource::GetShaderOf(m_shader));
    node.SetSourceTexture(PostEffectImageTexture(m_image));
    node.SetMapping(m_mapping);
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

FwdPlanarEnvmapPostProcessNode::FwdPlanarEnvmapPostProcessNode() : FwdBaseNode("Planar Environment Map")
{
    BindSceneNode(&m_node);
    SetName("Planar Environment Map");
    SetColour(0xAAEEEE);
    using N = Fwd::PlanarEnvmapNode;
    using T = FwdPlanarEnvmapPostProcessNode;
    using Row = FXBase::PropertyRow<N, T>;
    static const Row kRows[] = {
            Row{kEnvmapGroup, kEnvmapImage, "0"}.Keeps(&T::m_image).Accepts(kEnvmapImageTypes),
            Row{kEnvmapGroup, kShader, "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
            Row::Of(kEnvmapGroup, Fwd::kPlanarEnvmapNodeParameters, &N::m_brightness).Default("1.0"),
            Row{kEnvmapGroup, "Wrap Mode U", "0"}.Copies(&N::m_wrapU).NumberedChoices(kWrapModes),
            Row{kEnvmapGroup, "Wrap Mode V", "0"}.Copies(&N::m_wrapV).NumberedChoices(kWrapModes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdPlanarEnvmapPostProcessNode::~FwdPlanarEnvmapPostProcessNode()
{
    BindSceneNode(nullptr);
}

void FwdPlanarEnvmapPostProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::PlanarEnvmapNode& node = FXBase::ApplyTargetOf<Fwd::PlanarEnvmapNode>(target, m_node);
    node.SetShader(ShaderResource::GetShaderOf(m_shader));
    node.SetSourceTexture(PostEffectImageTexture(m_image));
}

void FwdPlanarEnvmapPostProcessNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    m_node.SetSourceTexture(PostEffectImageTexture(m_image));
}

} // namespace Tessarine::FwdFX
