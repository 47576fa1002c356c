/*
 * Sets up the rows of the distance field emitter and pushes its kept values to the run-time
 * emitter. Respawn, shader and volume sides are stored in the document node, so a change to them
 * takes effect only once ApplyProperties has run.
 */
#include "fwdfx/particles/FwdParticleGPUSDFEmitterNode.h"

#include "fwdfx/particles/FwdParticleEmitterMaterial.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

FwdParticleGPUSDFEmitterNode::FwdParticleGPUSDFEmitterNode() : FwdBaseNode("SDF Emitter")
{
    BindSceneNode(&m_node);
    using E = Fwd::ParticleGPUSDFEmitterNode;
    using Self = FwdParticleGPUSDFEmitterNode;
    using Row = FXBase::PropertyRow<E, Self>;
    constexpr const char* kAttributes = "Attributes";
    static constexpr EmitterLifeRowTable<E> kLifeRows =
            EmitterLifeRows(kAttributes, Fwd::kParticleGPUSDFEmitterNodeParameters);
    static const Row kRows[] = {
            EmitterRespawnRow<Row>(kAttributes, &Self::m_respawnEnabled),
            Row::Of(kAttributes, Fwd::kParticleGPUSDFEmitterNodeParameters, &E::m_particleRadius).Default("0.05"),
            EmitterShaderRow<Row>(kAttributes, &Self::m_shader),
            Row{kAttributes, "SDF Width", "64"}.Keeps(&Self::m_width),
            Row{kAttributes, "SDF Height", "64"}.Keeps(&Self::m_height),
            Row{kAttributes, "SDF Depth", "64"}.Keeps(&Self::m_depth),
    };
    // Rows are added in three passes: life rows, then the emitter's own, then the material rows.
    // Both tables are static and so outlive this constructor.
    FXBase::AddPropertyRows(*this, kLifeRows.m_rows, m_node);
    FXBase::AddPropertyRows(*this, kRows, m_node);
    AddParticleEmitterMaterialRows(*this, m_node, E::kTypeId);
}

FwdParticleGPUSDFEmitterNode::~FwdParticleGPUSDFEmitterNode() { BindSceneNode(nullptr); }

void FwdParticleGPUSDFEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::ParticleGPUSDFEmitterNode& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUSDFEmitterNode>(target, m_node);
    node.m_shader = ShaderResource::GetShaderOf(m_shader);
    // Normalises the kept integer to exactly 0 or 1; a stored 2 or -1 both become 1.
    node.m_respawn = m_respawnEnabled != 0 ? 1 : 0;
    node.SetVolumeSize(m_width, m_height, m_depth);
}

} // namespace Tessarine::FwdFX
