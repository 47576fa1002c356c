#include "fwdfx/particles/FwdParticleGPUSDFEmitterNode.h"

#include "fwdfx/particles/FwdParticleEmitterMaterial.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using SDFEmitter = Fwd::ParticleGPUSDFEmitterNode;
const char* const kSDFAttributes = "Attributes";

const struct {
    const char* m_property;
    const char* m_default;
    Scenegraph::Envelope SDFEmitter::*m_envelope;
} kSDFEnvelopeBindings[] = {
        {"Randomness", "0", &SDFEmitter::m_randomness},
        {"Life", "5", &SDFEmitter::m_life},
        {"Life Randomness", "0.9", &SDFEmitter::m_lifeRandomness},
        {"Emission Rate", "1", &SDFEmitter::m_emissionRate},
        {"Max Particle Count", "30000", &SDFEmitter::m_maxParticleCount},
};

} // namespace

FwdParticleGPUSDFEmitterNode::FwdParticleGPUSDFEmitterNode() : FwdBaseNode("SDF Emitter")
{
    BindSceneNode(&m_node);
    for (const auto& b : kSDFEnvelopeBindings) AddFloatProperty(kSDFAttributes, b.m_property, b.m_default, nullptr);
    AddIntProperty(kSDFAttributes, "Respawn Enabled", "1", &m_respawnEnabled);
    AddFloatProperty(kSDFAttributes, "Particle Radius", "0.05", nullptr);
    AddResourceProperty(kSDFAttributes, "Shader", "0", &m_shader);
    AddIntProperty(kSDFAttributes, "SDF Width", "64", &m_width);
    AddIntProperty(kSDFAttributes, "SDF Height", "64", &m_height);
    AddIntProperty(kSDFAttributes, "SDF Depth", "64", &m_depth);
    AddParticleEmitterMaterialProperties(*this);
}

FwdParticleGPUSDFEmitterNode::~FwdParticleGPUSDFEmitterNode() { BindSceneNode(nullptr); }

void FwdParticleGPUSDFEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    SDFEmitter& node = FXBase::ApplyTargetOf<SDFEmitter>(target, m_node);
    for (const auto& b : kSDFEnvelopeBindings) BindEnvelope(kSDFAttributes, b.m_property, 0, &(node.*b.m_envelope));
    BindEnvelope(kSDFAttributes, "Particle Radius", 0, &node.m_particleRadius);
    node.m_shader = ShaderResource::GetShaderOf(m_shader);
    node.m_respawn = m_respawnEnabled != 0 ? 1 : 0;
    node.SetVolumeSize(m_width, m_height, m_depth);
    BindParticleEmitterMaterial(*this, node);
}

bool FwdParticleGPUSDFEmitterNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, ParticleEmitterCommonAnswers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
