#pragma once
// "Field Emitter": a GPU particle emitter below a "Particle Root" that
// gives birth where the density of the field linked to its "Field Source"
// changes, and moves its particles with the field's velocity. Its
// properties drive the embedded run-time emitter.

#include "fwd/particles/ParticleGPUFieldEmitterNode.h"
#include "fwdfx/particles/FwdParticleEmitterTypeOf.h"

namespace Tessarine::FwdFX {

// Still a class: its respawn switch and shader are the emitter family's kept values, and that family is
// not yet declared beside its run-time classes.
class FwdParticleGPUFieldEmitterNode
    : public ParticleEmitterTypeOf<FwdParticleGPUFieldEmitterNode, Fwd::ParticleGPUFieldEmitterNode> {
public:
    using V = ParticleEmitterValues;
    static constexpr const char* kClassId = "C6C4189B-DCD8-48BF-AC57-0DFA9688C451";
    static constexpr const char* kAttributes = "Attributes";
    static constexpr LifeRows kLifeRows = EmitterLifeRows(kAttributes, Fwd::kParticleGPUFieldEmitterNodeParameters);
    static constexpr Row kEmitterRows[] = {
            EmitterRespawnRow<Row>(kAttributes, &V::m_respawnEnabled),
            EmitterShaderRow<Row>(kAttributes, &V::m_shader),
    };
};

} // namespace Tessarine::FwdFX
