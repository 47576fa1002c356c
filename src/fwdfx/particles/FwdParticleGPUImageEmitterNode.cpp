#include "fwdfx/particles/FwdParticleGPUImageEmitterNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/particles/FwdParticleEmitterMaterial.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/video/VideoResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

const char* const kImageAttributes = "Attributes";
const char* const kImageEmission = "Emission";
const char* const kImageColourControl = "Colour Control";
const char* const kImageVideo = "Video";

using ImageEmitter = Fwd::ParticleGPUImageEmitterNode;

const std::vector<PropertyAnswer>& ImageEmitterAnswers()
{
    using R = FXBase::PropertyRequest;
    const char* const* kMovies = FwdParticleGPUImageEmitterNode::kMovieResourceTypes;
    static const std::vector<PropertyAnswer> kAnswers = {
        {"Image", 0, {}, {kPostEffectImageResourceType, kMovies[0], kMovies[1], kMovies[2], kMovies[3]}},
        {"Flip Image", R::WIDGET_CHECKBOX, {}, {}},
        {"Use Thickness", R::WIDGET_CHECKBOX, {{0, "No"}, {1, "Yes"}}, {}},
        {"Pixel Cull/Thickness Mode", R::WIDGET_DROPDOWN, {{0, "Alpha Channel"}, {1, "Luminance"}, {2, "Luminance * Alpha"}}, {}},
        {"Particles Use Image Alpha", R::WIDGET_CHECKBOX, {}, {}},
        {"Use Kinect Depths", R::WIDGET_CHECKBOX, {}, {}},
        {"Limit Emissions Per Pixel", R::WIDGET_CHECKBOX, {}, {}},
        {"Respawn Enabled", R::WIDGET_CHECKBOX, {}, {}},
        {"Shader", 0, {}, {kShaderResourceType}},
        {"Colour Selection Mode",
         R::WIDGET_DROPDOWN,
         {{0, "Input Colour"}, {1, "Selected Single Colour"}, {2, "Emission Time"}, {3, "Random Colour"}},
         {}},
        {"Depth Video", 0, {}, {}},
        {"Motion Vector Video", 0, {}, {}},
        {"Colour", R::WIDGET_COLOUR, {}, {}},
    };
    return kAnswers;
}

struct ImageEnvelopeBinding {
    const char* m_group;
    const char* m_property;
    const char* m_default;
    Scenegraph::Envelope ImageEmitter::* m_envelope;
};

// In the order the property panel lists them; the Material group (the
// emitters' common one) follows.
const ImageEnvelopeBinding kImageEnvelopeBindings[] = {
    {kImageAttributes, "Luminance Offset Scale", "0", &ImageEmitter::m_luminanceOffsetScale},
    {kImageAttributes, "Thickness", "1", &ImageEmitter::m_thickness},
    {kImageAttributes, "Alpha Threshold", "0.1", &ImageEmitter::m_alphaThreshold},
    {kImageAttributes, "Image Colour Adaption", "0", &ImageEmitter::m_imageColourAdaption},
    {kImageAttributes, "Max Emissions Per Pixel", "1", &ImageEmitter::m_maxEmissionsPerPixel},
    {kImageAttributes, "Initial Velocity", "0", &ImageEmitter::m_initialVelocity},
    {kImageEmission, "Emitter Active", "1.0", &ImageEmitter::m_emitterActive},
    {kImageEmission, "Randomness", "0", &ImageEmitter::m_randomness},
    {kImageEmission, "Life", "5", &ImageEmitter::m_life},
    {kImageEmission, "Life Randomness", "0.9", &ImageEmitter::m_lifeRandomness},
    {kImageEmission, "Emission Rate", "1", &ImageEmitter::m_emissionRate},
    {kImageEmission, "Max Particle Count", "30000", &ImageEmitter::m_maxParticleCount},
    {kImageColourControl, "Colour Selection Parameter", "1", &ImageEmitter::m_colourSelectionParameter},
    {kImageVideo, "Motion Vector Effect", "1", &ImageEmitter::m_motionVectorEffect},
    {kImageVideo, "Motion Vector Scale X", "1", &ImageEmitter::m_motionVectorScaleX},
    {kImageVideo, "Motion Vector Scale Y", "1", &ImageEmitter::m_motionVectorScaleY},
    {kImageVideo, "Motion Vector Max", "1000", &ImageEmitter::m_motionVectorMax},
    {kImageVideo, "Avi FPS", "25", &ImageEmitter::m_aviFps},
    {kImageVideo, "Motion Vector FPS", "12.5", &ImageEmitter::m_motionVectorFps},
    {kImageVideo, "Time Offset", "0", &ImageEmitter::m_timeOffset},
};

const ImageEnvelopeBinding* FindImageBinding(const char* property)
{
    for (const ImageEnvelopeBinding& b : kImageEnvelopeBindings)
        if (std::string(b.m_property) == property) return &b;
    return nullptr;
}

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
    auto envelopeProperty = [this](const char* group, const char* name) {
        const ImageEnvelopeBinding* b = FindImageBinding(name);
        AddFloatProperty(group, name, b ? b->m_default : "0", nullptr);
    };
    AddResourceProperty(kImageAttributes, "Image", "0", &m_image);
    AddIntProperty(kImageAttributes, "Flip Image", "1", &m_flipImage);
    envelopeProperty(kImageAttributes, "Luminance Offset Scale");
    AddIntProperty(kImageAttributes, "Use Thickness", "0", &m_useThickness);
    envelopeProperty(kImageAttributes, "Thickness");
    AddIntProperty(kImageAttributes, "Pixel Cull/Thickness Mode", "0", &m_pixelCullMode);
    envelopeProperty(kImageAttributes, "Alpha Threshold");
    envelopeProperty(kImageAttributes, "Image Colour Adaption");
    AddIntProperty(kImageAttributes, "Particles Use Image Alpha", "1", &m_useImageAlpha);
    AddIntProperty(kImageAttributes, "Use Kinect Depths", "0", &m_useKinectDepths);
    AddIntProperty(kImageAttributes, "Limit Emissions Per Pixel", "0", &m_limitEmissionsPerPixel);
    envelopeProperty(kImageAttributes, "Max Emissions Per Pixel");
    AddFloatProperty(kImageAttributes, "Emission Area Min", "0,0", m_emissionAreaMin);
    AddFloatProperty(kImageAttributes, "Emission Area Max", "1,1", m_emissionAreaMax);
    envelopeProperty(kImageAttributes, "Initial Velocity");
    for (const char* name : {"Emitter Active", "Randomness", "Life", "Life Randomness", "Emission Rate", "Max Particle Count"})
        envelopeProperty(kImageEmission, name);
    AddIntProperty(kImageEmission, "Respawn Enabled", "1", &m_respawnEnabled);
    AddResourceProperty(kImageEmission, "Shader", "0", &m_shader);
    AddIntProperty(kImageColourControl, "Colour Selection Mode", "0", &m_colourSelectionMode);
    envelopeProperty(kImageColourControl, "Colour Selection Parameter");
    AddResourceProperty(kImageVideo, "Depth Video", "0", &m_depthVideo);
    AddResourceProperty(kImageVideo, "Motion Vector Video", "0", &m_motionVectorVideo);
    for (const char* name : {"Motion Vector Effect", "Motion Vector Scale X", "Motion Vector Scale Y", "Motion Vector Max"})
        envelopeProperty(kImageVideo, name);
    AddFloatProperty(kImageVideo, "Motion Vector Bias", "0,0", m_motionVectorBias);
    for (const char* name : {"Avi FPS", "Motion Vector FPS", "Time Offset"}) envelopeProperty(kImageVideo, name);
    AddParticleEmitterMaterialProperties(*this);
    AddGroupAlias(kImageVideo, kImageAttributes);
    AddGroupAlias(kImageEmission, kImageAttributes);
}

FwdParticleGPUImageEmitterNode::~FwdParticleGPUImageEmitterNode()
{
    BindSceneNode(nullptr);
}

void FwdParticleGPUImageEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    ImageEmitter& node = FXBase::ApplyTargetOf<ImageEmitter>(target, m_node);
    for (const ImageEnvelopeBinding& b : kImageEnvelopeBindings)
        BindEnvelope(b.m_group, b.m_property, 0, &(node.*b.m_envelope));
    BindParticleEmitterMaterial(*this, node);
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

bool FwdParticleGPUImageEmitterNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (AnswerFromTable(request, ImageEmitterAnswers())) return true;
    return FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
