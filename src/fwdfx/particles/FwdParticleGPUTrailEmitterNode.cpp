#include "fwdfx/particles/FwdParticleGPUTrailEmitterNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/particles/FwdParticleEmitterMaterial.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

const char* const kTrailAttributes = "Attributes";
const char* const kTrailEmission = "Emission";

using TrailEmitter = Fwd::ParticleGPUTrailEmitterNode;

const std::vector<PropertyAnswer>& TrailEmitterAnswers()
{
    using R = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> kAnswers = {
        {"Use Parent Particle Count", R::WIDGET_CHECKBOX, {}, {}},
        {"Respawn Enabled", R::WIDGET_CHECKBOX, {}, {}},
        {"Colour", R::WIDGET_COLOUR, {}, {}},
        {"Shader", 0, {}, {kShaderResourceType}},
    };
    return kAnswers;
}

struct TrailEnvelopeBinding {
    const char* m_group;
    const char* m_property;
    const char* m_default;
    Scenegraph::Envelope TrailEmitter::* m_envelope;
};

// In the order the property panel lists them.
const TrailEnvelopeBinding kTrailEnvelopeBindings[] = {
    {kTrailAttributes, "Max Particles Per Source Particle", "50", &TrailEmitter::m_maxParticlesPerSourceParticle},
    {kTrailAttributes, "Initial Velocity Amount", "0", &TrailEmitter::m_initialVelocityAmount},
    {kTrailAttributes, "Initial Velocity Tangent Amount", "0", &TrailEmitter::m_initialVelocityTangentAmount},
    {kTrailAttributes, "Parent Transform Weight", "0", &TrailEmitter::m_parentTransformWeight},
    {kTrailAttributes, "Parent Transform Randomness", "0", &TrailEmitter::m_parentTransformRandomness},
    {kTrailEmission, "Emitter Active", "1.0", &TrailEmitter::m_emitterActive},
    {kTrailEmission, "Life", "5.0", &TrailEmitter::m_life},
    {kTrailEmission, "Randomness", "0.0", &TrailEmitter::m_randomness},
    {kTrailEmission, "Max Particle Count", "30000", &TrailEmitter::m_maxParticleCount},
    {kTrailEmission, "Life Randomness", "0.0", &TrailEmitter::m_lifeRandomness},
    {kTrailEmission, "Emission Rate", "1", &TrailEmitter::m_emissionRate},
};

} // namespace

const char* const FwdParticleGPUTrailEmitterNode::kClassId = "0B45525A-7807-4899-8586-F060D31D741C";

FwdParticleGPUTrailEmitterNode::FwdParticleGPUTrailEmitterNode() : FwdBaseNode("Trail Emitter")
{
    BindSceneNode(&m_node);
    AddFloatProperty(kTrailAttributes, "Max Particles Per Source Particle", "50", nullptr);
    AddIntProperty(kTrailAttributes, "Use Parent Particle Count", "0", &m_useParentParticleCount);
    AddFloatProperty(kTrailAttributes, "Initial Velocity Amount", "0", nullptr);
    AddFloatProperty(kTrailAttributes, "Initial Velocity Tangent Amount", "0", nullptr);
    AddFloatProperty(kTrailAttributes, "Parent Transform Weight", "0", nullptr);
    AddFloatProperty(kTrailAttributes, "Parent Transform Weight Life Coeffs", "1,1,1,1", m_lifeCoeffs);
    AddFloatProperty(kTrailAttributes, "Parent Transform Randomness", "0", nullptr);
    AddFloatProperty(kTrailEmission, "Emitter Active", "1.0", nullptr);
    AddFloatProperty(kTrailEmission, "Life", "5.0", nullptr);
    AddFloatProperty(kTrailEmission, "Randomness", "0.0", nullptr);
    AddFloatProperty(kTrailEmission, "Max Particle Count", "30000", nullptr);
    AddIntProperty(kTrailEmission, "Respawn Enabled", "1", &m_respawnEnabled);
    AddFloatProperty(kTrailEmission, "Life Randomness", "0.0", nullptr);
    AddFloatProperty(kTrailEmission, "Emission Rate", "1", nullptr);
    AddResourceProperty(kTrailEmission, "Shader", "0", &m_shader);
    AddParticleEmitterMaterialProperties(*this);
}

FwdParticleGPUTrailEmitterNode::~FwdParticleGPUTrailEmitterNode()
{
    BindSceneNode(nullptr);
}

void FwdParticleGPUTrailEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    TrailEmitter& node = FXBase::ApplyTargetOf<TrailEmitter>(target, m_node);
    node.m_useParentParticleCount = m_useParentParticleCount != 0 ? 1 : 0;
    node.m_respawn = m_respawnEnabled != 0 ? 1 : 0;
    node.m_shader = ShaderResource::GetShaderOf(m_shader);
    std::copy(m_lifeCoeffs, m_lifeCoeffs + 4, node.m_parentTransformLifeCoeffs);
    for (const TrailEnvelopeBinding& b : kTrailEnvelopeBindings)
        BindEnvelope(b.m_group, b.m_property, 0, &(node.*b.m_envelope));
    BindParticleEmitterMaterial(*this, node);
}

void FwdParticleGPUTrailEmitterNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    std::copy(m_lifeCoeffs, m_lifeCoeffs + 4, m_node.m_parentTransformLifeCoeffs);
}

bool FwdParticleGPUTrailEmitterNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (AnswerFromTable(request, TrailEmitterAnswers())) return true;
    return FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
