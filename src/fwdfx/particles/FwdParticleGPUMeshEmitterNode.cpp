/*
 * Moves the mesh emitter's kept property values into the run-time node, limiting them on the way.
 * ApplyProperties writes the full set to the node returned by ApplyEmitter, while Update refreshes
 * just the two coefficient curves in the embedded node.
 */
#include "fwdfx/particles/FwdParticleGPUMeshEmitterNode.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

// Falls back to the first choice when out of range: with a count of 4, 3 stays 3, while 4 and -1
// both give 0.
uint32_t MeshChoice(int value, int count) { return value >= 0 && value < count ? uint32_t(value) : 0u; }

} // namespace

void FwdParticleGPUMeshEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    E& node = ApplyEmitter(target);
    node.m_spawnMode = MeshChoice(m_spawnMode, E::kSpawnModeCount);
    node.m_useVertexColours = m_useVertexColours != 0 ? 1 : 0;
    node.m_useMeshColours = m_useMeshColours != 0 ? 1 : 0;
    // Only the lower bound is enforced here; a large index passes through unchanged.
    node.m_weightMapIndex = std::max(m_weightMapIndex, 0);
    node.m_bakeTextureColours = m_bakeTextureColours != 0 ? 1 : 0;
    node.m_randomiseOrder = m_randomiseOrder != 0 ? 1 : 0;
    node.m_pixelCullMode = MeshChoice(m_pixelCullMode, 4);
    node.m_colourSelectionMode = MeshChoice(m_colourSelectionMode, 4);
    std::copy(m_incidenceCoeffs, m_incidenceCoeffs + 4, node.m_incidenceCoeffs);
    std::copy(m_lifeCoeffs, m_lifeCoeffs + 4, node.m_parentTransformLifeCoeffs);
}

void FwdParticleGPUMeshEmitterNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    std::copy(m_incidenceCoeffs, m_incidenceCoeffs + 4, m_node.m_incidenceCoeffs);
    std::copy(m_lifeCoeffs, m_lifeCoeffs + 4, m_node.m_parentTransformLifeCoeffs);
}

bool FwdParticleGPUMeshEmitterNode::IsSourceAvailable() const
{
    // The link walk does not change the emitter.
    return const_cast<E&>(m_node).HasEmissionSource();
}

} // namespace Tessarine::FwdFX
