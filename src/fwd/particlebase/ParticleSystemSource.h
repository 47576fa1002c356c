#pragma once
// The GPU particle systems and their emitters as the nodes that read their
// particles see them (point arrays, vertex followers, cloners, meshing and
// deformers).

#include <cstdint>

namespace Tessarine::Scenegraph {
class BaseNode;
}

namespace Tessarine::Fwd {

class ParticleGPUBufferSet;

class ParticleSystemSource {
public:
    virtual ~ParticleSystemSource() = default;
    // The system's particle buffers (null before it has made them).
    virtual ParticleGPUBufferSet* GetParticleBuffers() const = 0;
    // The buffers of a node that is a particle system; null for another
    // node or none.
    static ParticleGPUBufferSet* BuffersOf(const Scenegraph::BaseNode* node);
};

class ParticleEmitterSource {
public:
    virtual ~ParticleEmitterSource() = default;
    // The system the emitter emits into (null while it has none) and, when
    // asked, the emitter's material record in that system.
    virtual ParticleSystemSource* GetEmittingSystem(uint32_t* materialIndex) const = 0;
};

} // namespace Tessarine::Fwd
