#include "fwdfx/particles/FwdParticleGPUScreenEmitterNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/particles/FwdParticleEmitterMaterial.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>
#include <string>

namespace Tessarine::FwdFX {

namespace {

const char* const kScreenAttributes = "Attributes";
const char* const kScreenEmission = "Emission";
const char* const kScreenColourControl = "Colour Control";
const char* const kScreenVideo = "Video";

using ScreenEmitter = Fwd::ParticleGPUScreenEmitterNode;

const std::vector<PropertyAnswer>& ScreenEmitterAnswers()
{
    using R = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> kAnswers = {
        {"Flip Image", R::WIDGET_CHECKBOX, {}, {}},
        {"Use Thickness", R::WIDGET_CHECKBOX, {}, {}},
        {"Pixel Cull/Thickness Mode", R::WIDGET_DROPDOWN, {{0, "Alpha Channel"}, {1, "Luminance"}, {2, "Luminance * Alpha"}}, {}},
        {"Particles Use Image Alpha", R::WIDGET_CHECKBOX, {}, {}},
        {"Limit Emissions Per Pixel", R::WIDGET_CHECKBOX, {}, {}},
        {"Respawn Enabled", R::WIDGET_CHECKBOX, {}, {}},
        {"Shader", 0, {}, {kShaderResourceType}},
        {"Colour Selection Mode",
         R::WIDGET_DROPDOWN,
         {{0, "Input Colour"}, {1, "Selected Single Colour"}, {2, "Emission Time"}, {3, "Random Colour"}},
         {}},
        {"Colour", R::WIDGET_COLOUR, {}, {}},
    };
    return kAnswers;
}

struct ScreenEnvelopeBinding {
    const char* m_group;
    const char* m_property;
    const char* m_default;
    Scenegraph::Envelope ScreenEmitter::* m_envelope;
};

// In the order the property panel lists them; the Material group (the
// emitters' common one) follows.
const ScreenEnvelopeBinding kScreenEnvelopeBindings[] = {
    {kScreenAttributes, "Luminance Offset Scale", "0", &ScreenEmitter::m_luminanceOffsetScale},
    {kScreenAttributes, "Alpha Threshold", "0", &ScreenEmitter::m_alphaThreshold},
    {kScreenAttributes, "Image Colour Adaption", "0", &ScreenEmitter::m_imageColourAdaption},
    {kScreenAttributes, "Emission Velocity Normal Direction", "0", &ScreenEmitter::m_emissionVelocityNormalDirection},
    {kScreenAttributes, "Max Emissions Per Pixel", "1", &ScreenEmitter::m_maxEmissionsPerPixel},
    {kScreenEmission, "Emitter Active", "1.0", &ScreenEmitter::m_emitterActive},
    {kScreenEmission, "Randomness", "0", &ScreenEmitter::m_randomness},
    {kScreenEmission, "Life", "5", &ScreenEmitter::m_life},
    {kScreenEmission, "Life Randomness", "0.9", &ScreenEmitter::m_lifeRandomness},
    {kScreenEmission, "Emission Rate", "1", &ScreenEmitter::m_emissionRate},
    {kScreenEmission, "Max Particle Count", "30000", &ScreenEmitter::m_maxParticleCount},
    {kScreenColourControl, "Colour Selection Parameter", "1", &ScreenEmitter::m_colourSelectionParameter},
    {kScreenVideo, "Motion Vector Effect", "1", &ScreenEmitter::m_motionVectorEffect},
};

const char* ScreenEnvelopeDefault(const char* property)
{
    for (const ScreenEnvelopeBinding& b : kScreenEnvelopeBindings)
        if (std::string(b.m_property) == property) return b.m_default;
    return "0";
}

} // namespace

const char* const FwdParticleGPUScreenEmitterNode::kClassId = "82F78C72-A3C6-4A22-B872-EBDD4D28C652";

FwdParticleGPUScreenEmitterNode::FwdParticleGPUScreenEmitterNode() : FwdBaseNode("Screen Emitter")
{
    BindSceneNode(&m_node);
    auto envelopeProperty = [this](const char* group, const char* name) {
        AddFloatProperty(group, name, ScreenEnvelopeDefault(name), nullptr);
    };
    AddIntProperty(kScreenAttributes, "Flip Image", "1", &m_flipImage);
    envelopeProperty(kScreenAttributes, "Luminance Offset Scale");
    AddIntProperty(kScreenAttributes, "Use Thickness", "0", &m_useThickness);
    AddIntProperty(kScreenAttributes, "Pixel Cull/Thickness Mode", "0", &m_pixelCullMode);
    envelopeProperty(kScreenAttributes, "Alpha Threshold");
    envelopeProperty(kScreenAttributes, "Image Colour Adaption");
    AddIntProperty(kScreenAttributes, "Particles Use Image Alpha", "1", &m_useImageAlpha);
    envelopeProperty(kScreenAttributes, "Emission Velocity Normal Direction");
    AddIntProperty(kScreenAttributes, "Limit Emissions Per Pixel", "0", &m_limitEmissionsPerPixel);
    envelopeProperty(kScreenAttributes, "Max Emissions Per Pixel");
    AddFloatProperty(kScreenAttributes, "Emission Area Min", "0,0", m_emissionAreaMin);
    AddFloatProperty(kScreenAttributes, "Emission Area Max", "1,1", m_emissionAreaMax);
    for (const char* name : {"Emitter Active", "Randomness", "Life", "Life Randomness", "Emission Rate", "Max Particle Count"})
        envelopeProperty(kScreenEmission, name);
    AddIntProperty(kScreenEmission, "Respawn Enabled", "1", &m_respawnEnabled);
    AddResourceProperty(kScreenEmission, "Shader", "0", &m_shader);
    AddIntProperty(kScreenColourControl, "Colour Selection Mode", "0", &m_colourSelectionMode);
    envelopeProperty(kScreenColourControl, "Colour Selection Parameter");
    envelopeProperty(kScreenVideo, "Motion Vector Effect");
    AddFloatProperty(kScreenVideo, "Time Offset", "0", nullptr);
    AddParticleEmitterMaterialProperties(*this);
    AddGroupAlias(kScreenVideo, kScreenAttributes);
    AddGroupAlias(kScreenEmission, kScreenAttributes);
}

FwdParticleGPUScreenEmitterNode::~FwdParticleGPUScreenEmitterNode()
{
    BindSceneNode(nullptr);
}

void FwdParticleGPUScreenEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    ScreenEmitter& node = FXBase::ApplyTargetOf<ScreenEmitter>(target, m_node);
    for (const ScreenEnvelopeBinding& b : kScreenEnvelopeBindings)
        BindEnvelope(b.m_group, b.m_property, 0, &(node.*b.m_envelope));
    BindParticleEmitterMaterial(*this, node);
    node.m_colourSelectionMode = uint32_t(std::max(m_colourSelectionMode, 0));
    node.m_shader = ShaderResource::GetShaderOf(m_shader);
    node.m_respawn = m_respawnEnabled != 0 ? 1 : 0;
    node.m_pixelCullMode = uint32_t(std::max(m_pixelCullMode, 0));
    node.m_limitEmissionsPerPixel = m_limitEmissionsPerPixel != 0 ? 1 : 0;
    node.m_useImageAlpha = m_useImageAlpha != 0 ? 1 : 0;
}

void FwdParticleGPUScreenEmitterNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    std::copy(m_emissionAreaMin, m_emissionAreaMin + 2, m_node.m_emissionAreaMin);
    std::copy(m_emissionAreaMax, m_emissionAreaMax + 2, m_node.m_emissionAreaMax);
}

bool FwdParticleGPUScreenEmitterNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (AnswerFromTable(request, ScreenEmitterAnswers())) return true;
    return FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
