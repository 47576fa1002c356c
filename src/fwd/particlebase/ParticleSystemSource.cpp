/*
 * Reaches a node's particle buffers through a runtime cast, so a null or unrelated node simply
 * gives null.
 */
#include "fwd/particlebase/ParticleSystemSource.h"

#include "scenegraph/BaseNode.h"

namespace Tessarine::Fwd {

ParticleGPUBufferSet* ParticleSystemSource::BuffersOf(const Scenegraph::BaseNode* node)
{
    const auto* system = dynamic_cast<const ParticleSystemSource*>(node);
    return system ? system->GetParticleBuffers() : nullptr;
}

} // namespace Tessarine::Fwd
