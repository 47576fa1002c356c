#include "fwdfx/particles/FwdParticleGPUVideoFeatureEmitterNode.h"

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

using FeatureEmitter = Fwd::ParticleGPUVideoFeatureEmitterNode;
const char* const kFeatureAttributes = "Attributes";

struct FeatureEnvelopeBinding {
    const char* m_property;
    const char* m_default;
    Scenegraph::Envelope FeatureEmitter::*m_envelope;
};

const FeatureEnvelopeBinding kFeatureBindings[] = {
        {"Randomness", "0", &FeatureEmitter::m_randomness},
        {"Life", "5", &FeatureEmitter::m_life},
        {"Life Randomness", "0.9", &FeatureEmitter::m_lifeRandomness},
        {"Emission Rate", "1", &FeatureEmitter::m_emissionRate},
        {"Max Particle Count", "30000", &FeatureEmitter::m_maxParticleCount},
        {"Motion Vector Effect", "1", &FeatureEmitter::m_motionVectorEffect},
        {"Avi FPS", "25", &FeatureEmitter::m_aviFps},
        {"Motion Vector FPS", "12.5", &FeatureEmitter::m_motionVectorFps},
        {"Time Offset", "0", &FeatureEmitter::m_timeOffset},
        {"Feature Threshold", "0.001", &FeatureEmitter::m_threshold},
        {"Feature Minimum Distance", "5", &FeatureEmitter::m_minimumDistance},
        {"Edge Detect Threshold", "0.1", &FeatureEmitter::m_edgeThreshold},
};

const FeatureEnvelopeBinding* FindFeatureBinding(const char* property)
{
    for (const FeatureEnvelopeBinding& b : kFeatureBindings)
        if (std::string(b.m_property) == property) return &b;
    return nullptr;
}

const std::vector<PropertyAnswer>& FeatureEmitterAnswers()
{
    using R = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> kAnswers = {
            {"Image",
             0,
             {},
             {kPostEffectImageResourceType, "0C886B51-8FAF-4820-B536-A50F6966CD31",
              "99F00297-D12B-4231-B2FA-D7E088A2C8BF", "B74168AF-AF38-4280-A424-AED06B84F300"}},
            {"Shader", 0, {}, {kShaderResourceType}},
            {"Use Thickness", R::WIDGET_CHECKBOX, {{0, "No"}, {1, "Yes"}}, {}},
            {"Track Edge Features Only", R::WIDGET_CHECKBOX, {{0, "No"}, {1, "Yes"}}, {}},
            {"Limit Emissions Per Point", R::WIDGET_CHECKBOX, {}, {}},
            {"Depth Video", 0, {}, {}},
            {"Motion Vector Video", 0, {}, {}},
            {"Colour", R::WIDGET_COLOUR, {}, {}},
    };
    return kAnswers;
}

} // namespace

FwdParticleGPUVideoFeatureEmitterNode::FwdParticleGPUVideoFeatureEmitterNode() : FwdBaseNode("Video Feature Emitter")
{
    BindSceneNode(&m_node);
    auto envelope = [this](const char* name) {
        const FeatureEnvelopeBinding* b = FindFeatureBinding(name);
        AddFloatProperty(kFeatureAttributes, name, b ? b->m_default : "0", nullptr);
    };
    AddResourceProperty(kFeatureAttributes, "Image", "0", &m_image);
    for (const char* name : {"Randomness", "Life", "Life Randomness", "Emission Rate"}) envelope(name);
    AddResourceProperty(kFeatureAttributes, "Shader", "0", &m_shader);
    envelope("Max Particle Count");
    AddIntProperty(kFeatureAttributes, "Use Thickness", "1", &m_useThickness);
    AddResourceProperty(kFeatureAttributes, "Depth Video", "0", &m_depthVideo);
    AddResourceProperty(kFeatureAttributes, "Motion Vector Video", "0", &m_motionVectorVideo);
    envelope("Motion Vector Effect");
    AddFloatProperty(kFeatureAttributes, "Motion Vector Bias", "0,0", m_motionVectorBias);
    for (const char* name :
         {"Avi FPS", "Motion Vector FPS", "Time Offset", "Feature Threshold", "Feature Minimum Distance"})
        envelope(name);
    AddIntProperty(kFeatureAttributes, "Track Edge Features Only", "0", &m_trackEdgeFeaturesOnly);
    envelope("Edge Detect Threshold");
    AddIntProperty(kFeatureAttributes, "Limit Emissions Per Point", "1", &m_limitEmissionsPerPoint);
    AddFloatProperty(kFeatureAttributes, "Emission Area Min", "0,0", m_emissionAreaMin);
    AddFloatProperty(kFeatureAttributes, "Emission Area Max", "1,1", m_emissionAreaMax);
    AddParticleEmitterMaterialProperties(*this);
}

FwdParticleGPUVideoFeatureEmitterNode::~FwdParticleGPUVideoFeatureEmitterNode() { BindSceneNode(nullptr); }

void FwdParticleGPUVideoFeatureEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    FeatureEmitter& node = FXBase::ApplyTargetOf<FeatureEmitter>(target, m_node);
    node.m_trackEdgeFeaturesOnly = m_trackEdgeFeaturesOnly != 0 ? 1 : 0;
    node.m_limitEmissionsPerPoint = m_limitEmissionsPerPoint != 0 ? 1 : 0;
    for (const FeatureEnvelopeBinding& b : kFeatureBindings)
        BindEnvelope(kFeatureAttributes, b.m_property, 0, &(node.*b.m_envelope));
    if (auto* movie = dynamic_cast<VideoResource*>(m_image))
        node.SetMovie(movie->GetPlayableVideo(), m_useThickness != 0);
    else node.SetImage(PostEffectImageTexture(m_image), m_useThickness != 0);
    node.m_shader = ShaderResource::GetShaderOf(m_shader);
    BindParticleEmitterMaterial(*this, node);
}

void FwdParticleGPUVideoFeatureEmitterNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    std::copy(m_emissionAreaMin, m_emissionAreaMin + 2, m_node.m_emissionAreaMin);
    std::copy(m_emissionAreaMax, m_emissionAreaMax + 2, m_node.m_emissionAreaMax);
}

bool FwdParticleGPUVideoFeatureEmitterNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, FeatureEmitterAnswers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
