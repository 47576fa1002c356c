/*
 * Applies the shared emitter values first, then writes this type's switches, choices and life
 * curve into the run-time emitter that ApplyEmitter returned.
 */
#include "fwdfx/particles/FwdParticleGPUPrimitiveEmitterNode.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

// With a count of 4, 3 stays 3, while 4 and -1 both become 0.
uint32_t PrimitiveChoice(int value, int count) { return value >= 0 && value < count ? uint32_t(value) : 0u; }

} // namespace

void FwdParticleGPUPrimitiveEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    E& node = ApplyEmitter(target);
    node.m_emitterType = PrimitiveChoice(m_emitterType, E::kEmitterTypeCount);
    node.m_repeatableRandoms = m_repeatingRandom != 0 ? 1 : 0;
    // The cast wraps a negative seed: -1 becomes 4294967295.
    node.m_randomSeedBase = uint32_t(m_seed);
    node.m_uniformDistribution = m_uniformDistribution != 0 ? 1 : 0;
    node.m_emitOnSurface = m_emitOnSurface != 0 ? 1 : 0;
    node.m_normalDirectionMode = PrimitiveChoice(m_normalDirection, 3);
    node.m_colourSelectionMode = PrimitiveChoice(m_colourSelectionMode, 4);
    std::copy(m_lifeCoeffs, m_lifeCoeffs + 4, node.m_parentTransformLifeCoeffs);
}

} // namespace Tessarine::FwdFX
