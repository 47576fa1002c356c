/*
 * Each apply casts the two kept resources to their expected types and gives the emitter their
 * stream and data, or null where a resource is unset or of another type.
 */
#include "fwdfx/particles/FwdParticleGPUParticleCacheEmitterNode.h"

#include "fwdfx/resources/ParticleDataResources.h"

namespace Tessarine::FwdFX {

void FwdParticleGPUParticleCacheEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    E& node = ApplyEmitter(target);
    const auto* cache = dynamic_cast<const FwdParticleCacheResource*>(m_cache);
    node.m_cacheStream = cache ? cache->GetStream() : nullptr;
    const auto* animation = dynamic_cast<const FwdRealflowResource*>(m_realflow);
    node.m_realflow = animation ? animation->GetData() : nullptr;
}

} // namespace Tessarine::FwdFX
