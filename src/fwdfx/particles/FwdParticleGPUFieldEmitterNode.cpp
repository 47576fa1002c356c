#include "fwdfx/particles/FwdParticleGPUFieldEmitterNode.h"

#include "fwdfx/particles/FwdParticleEmitterMaterial.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using FieldEmitter = Fwd::ParticleGPUFieldEmitterNode;
const char* const kFieldEmitterAttributes = "Attributes";

const struct {
    const char* m_property;
    const char* m_default;
    Scenegraph::Envelope FieldEmitter::*m_envelope;
} kFieldEmitterBindings[] = {
        {"Randomness", "0", &FieldEmitter::m_randomness},
        {"Life", "5", &FieldEmitter::m_life},
        {"Life Randomness", "0.9", &FieldEmitter::m_lifeRandomness},
        {"Emission Rate", "1", &FieldEmitter::m_emissionRate},
        {"Max Particle Count", "30000", &FieldEmitter::m_maxParticleCount},
};

} // namespace

FwdParticleGPUFieldEmitterNode::FwdParticleGPUFieldEmitterNode() : FwdBaseNode("Field Emitter")
{
    BindSceneNode(&m_node);
    for (const auto& b : kFieldEmitterBindings)
        AddFloatProperty(kFieldEmitterAttributes, b.m_property, b.m_default, nullptr);
    AddIntProperty(kFieldEmitterAttributes, "Respawn Enabled", "1", &m_respawnEnabled);
    AddResourceProperty(kFieldEmitterAttributes, "Shader", "0", &m_shader);
    AddParticleEmitterMaterialProperties(*this);
}

FwdParticleGPUFieldEmitterNode::~FwdParticleGPUFieldEmitterNode() { BindSceneNode(nullptr); }

void FwdParticleGPUFieldEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    FieldEmitter& node = FXBase::ApplyTargetOf<FieldEmitter>(target, m_node);
    for (const auto& b : kFieldEmitterBindings)
        BindEnvelope(kFieldEmitterAttributes, b.m_property, 0, &(node.*b.m_envelope));
    node.m_shader = ShaderResource::GetShaderOf(m_shader);
    node.m_respawn = m_respawnEnabled != 0 ? 1 : 0;
    BindParticleEmitterMaterial(*this, node);
}

bool FwdParticleGPUFieldEmitterNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, ParticleEmitterCommonAnswers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
