#include "fwdfx/particles/FwdParticleGPUImageEmitterNode.h"

#include "fwdfx/particles/FwdParticleEmitterMaterial.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/video/VideoResource.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

// The emitter base's table as this emitter's rows see it.
constexpr const auto& kImageEmitterBaseParameters =
        Fwd::kParticleGPUEmitterNodeParametersOf<Fwd::ParticleGPUImageEmitterNode>.m_rows;

} // namespace

const char* const FwdParticleGPUImageEmitterNode::kClassId = "AAC294D7-9749-4E47-BFB0-1009D6B391AF";
const char* const FwdParticleGPUImageEmitterNode::kMovieResourceTypes[4] = {
    "0C886B51-8FAF-4820-B536-A50F6966CD31", "99F00297-D12B-4231-B2FA-D7E088A2C8BF",
    "A3B9D2AF-A270-4893-877D-D4EC8F37ADDD", VideoResource::kTypeId};

Core::Video* FwdParticleGPUImageEmitterNode::MovieOf(FXBase::Resource* resource)
{
    if (!resource) return nullptr;
    const std::string type = resource->GetTypeId();
    for (const char* kind : kMovieResourceTypes)
        if (type == kind) {
            auto* video = dynamic_cast<VideoResource*>(resource);
            return video ? video->GetPlayableVideo() : nullptr;
        }
    return nullptr;
}

FwdParticleGPUImageEmitterNode::FwdParticleGPUImageEmitterNode() : FwdBaseNode("Image Emitter")
{
    BindSceneNode(&m_node);
    using E = Fwd::ParticleGPUImageEmitterNode;
    using Self = FwdParticleGPUImageEmitterNode;
    using Row = FXBase::PropertyRow<E, Self>;
    constexpr const char* kAttributes = "Attributes";
    constexpr const char* kEmission = "Emission";
    constexpr const char* kVideo = "Video";
    constexpr int32_t kCheck = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    static const char* const kImageTypes[] = {kPostEffectImageResourceType, kMovieResourceTypes[0],
                                              kMovieResourceTypes[1],       kMovieResourceTypes[2],
                                              kMovieResourceTypes[3],       nullptr};
    // In the order the property panel lists them: these, the emitters' life
    // rows, the later rows, then the Material group (the emitters' common
    // one). The two videos and the motion vector
    // bias are stored only.
    static const Row kRows[] = {
            Row{kAttributes, "Image", "0"}.Keeps(&Self::m_image).Accepts(kImageTypes),
            Row{kAttributes, "Flip Image", "1"}.Keeps(&Self::m_flipImage).Widget(kCheck),
            Row::Of(kAttributes, Fwd::kParticleGPUImageEmitterNodeParameters, &E::m_luminanceOffsetScale),
            Row{kAttributes, "Use Thickness", "0"}
                    .Keeps(&Self::m_useThickness)
                    .Widget(kCheck)
                    .NumberedChoices(kNoYesChoices),
            Row::Of(kAttributes, Fwd::kParticleGPUImageEmitterNodeParameters, &E::m_thickness),
            Row{kAttributes, "Pixel Cull/Thickness Mode", "0"}
                    .Keeps(&Self::m_pixelCullMode)
                    .NumberedChoices(kEmitterPixelCullModes),
            Row::Of(kAttributes, Fwd::kParticleGPUImageEmitterNodeParameters, &E::m_alphaThreshold),
            Row::Of(kAttributes, Fwd::kParticleGPUImageEmitterNodeParameters, &E::m_imageColourAdaption),
            Row{kAttributes, "Particles Use Image Alpha", "1"}.Keeps(&Self::m_useImageAlpha).Widget(kCheck),
            Row{kAttributes, "Use Kinect Depths", "0"}.Keeps(&Self::m_useKinectDepths).Widget(kCheck),
            Row{kAttributes, "Limit Emissions Per Pixel", "0"}.Keeps(&Self::m_limitEmissionsPerPixel).Widget(kCheck),
            Row::Of(kAttributes, Fwd::kParticleGPUImageEmitterNodeParameters, &E::m_maxEmissionsPerPixel).Default("1"),
            Row{kAttributes, "Emission Area Min", "0,0"}.Keeps(&Self::m_emissionAreaMin),
            Row{kAttributes, "Emission Area Max", "1,1"}.Keeps(&Self::m_emissionAreaMax),
            Row::Of(kAttributes, Fwd::kParticleGPUImageEmitterNodeParameters, &E::m_initialVelocity),
            Row::Of(kEmission, kImageEmitterBaseParameters, &E::m_emitterActive).Default("1.0"),
    };
    static constexpr EmitterLifeRowTable<E> kLifeRows =
            EmitterLifeRows(kEmission, Fwd::kParticleGPUImageEmitterNodeParameters);
    static const Row kLaterRows[] = {
            EmitterRespawnRow<Row>(kEmission, &Self::m_respawnEnabled),
            EmitterShaderRow<Row>(kEmission, &Self::m_shader),
            Row{"Colour Control", "Colour Selection Mode", "0"}
                    .Keeps(&Self::m_colourSelectionMode)
                    .NumberedChoices(kEmitterColourSelectionModes),
            Row::Of("Colour Control", kImageEmitterBaseParameters, &E::m_colourSelectionParameter).Default("1"),
            Row{kVideo, "Depth Video", "0"}.Kind(FXBase::kRowResource),
            Row{kVideo, "Motion Vector Video", "0"}.Kind(FXBase::kRowResource),
            Row::Of(kVideo, Fwd::kParticleGPUImageEmitterNodeParameters, &E::m_motionVectorEffect),
            Row::Of(kVideo, Fwd::kParticleGPUImageEmitterNodeParameters, &E::m_motionVectorScaleX),
            Row::Of(kVideo, Fwd::kParticleGPUImageEmitterNodeParameters, &E::m_motionVectorScaleY),
            Row::Of(kVideo, Fwd::kParticleGPUImageEmitterNodeParameters, &E::m_motionVectorMax),
            Row{kVideo, "Motion Vector Bias", "0,0"}.Kind(FXBase::kRowFloat),
            Row::Of(kVideo, Fwd::kParticleGPUImageEmitterNodeParameters, &E::m_aviFps).Named("Avi FPS"),
            Row::Of(kVideo, Fwd::kParticleGPUImageEmitterNodeParameters, &E::m_motionVectorFps)
                    .Named("Motion Vector FPS"),
            Row::Of(kVideo, Fwd::kParticleGPUImageEmitterNodeParameters, &E::m_timeOffset),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    FXBase::AddPropertyRows(*this, kLifeRows.m_rows, m_node);
    FXBase::AddPropertyRows(*this, kLaterRows, m_node);
    AddParticleEmitterMaterialRows(*this, m_node, E::kTypeId);
    AddGroupAlias(kVideo, kAttributes);
    AddGroupAlias(kEmission, kAttributes);
}

FwdParticleGPUImageEmitterNode::~FwdParticleGPUImageEmitterNode()
{
    BindSceneNode(nullptr);
}

void FwdParticleGPUImageEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUImageEmitterNode>(target, m_node);
    node.m_colourSelectionMode = uint32_t(std::max(m_colourSelectionMode, 0));
    if (Core::Video* movie = MovieOf(m_image)) node.SetMovie(movie, m_useThickness != 0);
    else node.SetImage(PostEffectImageTexture(m_image), m_useThickness != 0);
    node.m_shader = ShaderResource::GetShaderOf(m_shader);
    node.m_respawn = m_respawnEnabled != 0 ? 1 : 0;
    node.m_pixelCullMode = uint32_t(std::max(m_pixelCullMode, 0));
    node.m_useThickness = m_useThickness != 0 ? 1 : 0;
    node.m_flipImage = m_flipImage != 0 ? 1 : 0;
    node.m_limitEmissionsPerPixel = m_limitEmissionsPerPixel != 0 ? 1 : 0;
    node.m_useImageAlpha = m_useImageAlpha != 0 ? 1 : 0;
    node.m_useKinectDepths = m_useKinectDepths != 0 ? 1 : 0;
}

void FwdParticleGPUImageEmitterNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    std::copy(m_emissionAreaMin, m_emissionAreaMin + 2, m_node.m_emissionAreaMin);
    std::copy(m_emissionAreaMax, m_emissionAreaMax + 2, m_node.m_emissionAreaMax);
}

} // namespace Tessarine::FwdFX
