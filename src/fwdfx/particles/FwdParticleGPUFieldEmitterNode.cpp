/*
 * Registers the life, respawn, shader and material properties against the embedded run-time node,
 * and on apply copies the two values this object keeps itself, the shader and the respawn switch.
 * The constructor binds the node first and the destructor clears that binding.
 */
#include "fwdfx/particles/FwdParticleGPUFieldEmitterNode.h"

#include "fwdfx/particles/FwdParticleEmitterMaterial.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

FwdParticleGPUFieldEmitterNode::FwdParticleGPUFieldEmitterNode() : FwdBaseNode("Field Emitter")
{
    BindSceneNode(&m_node);
    using E = Fwd::ParticleGPUFieldEmitterNode;
    using Self = FwdParticleGPUFieldEmitterNode;
    using Row = FXBase::PropertyRow<E, Self>;
    constexpr const char* kAttributes = "Attributes";
    static constexpr EmitterLifeRowTable<E> kLifeRows =
            EmitterLifeRows(kAttributes, Fwd::kParticleGPUFieldEmitterNodeParameters);
    static const Row kRows[] = {
            EmitterRespawnRow<Row>(kAttributes, &Self::m_respawnEnabled),
            EmitterShaderRow<Row>(kAttributes, &Self::m_shader),
    };
    // The row tables are static and name members by pointer, so one copy serves each instance;
    // m_node is passed per object.
    FXBase::AddPropertyRows(*this, kLifeRows.m_rows, m_node);
    FXBase::AddPropertyRows(*this, kRows, m_node);
    AddParticleEmitterMaterialRows(*this, m_node, E::kTypeId);
}

FwdParticleGPUFieldEmitterNode::~FwdParticleGPUFieldEmitterNode() { BindSceneNode(nullptr); }

void FwdParticleGPUFieldEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::ParticleGPUFieldEmitterNode& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUFieldEmitterNode>(target, m_node);
    node.m_shader = ShaderResource::GetShaderOf(m_shader);
    // Other non-zero values are stored as 1, so 2 also switches respawn on.
    node.m_respawn = m_respawnEnabled != 0 ? 1 : 0;
}

} // namespace Tessarine::FwdFX
