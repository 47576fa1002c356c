#pragma once
// "SDF Emitter": a GPU particle emitter below a "Particle Root" that fills
// the object linked to its "Object Node" with particles. Its properties
// drive the embedded run-time emitter: the animatable ones through its
// envelopes, the switches and volume sides copied on every change,
// "Shader" as a replacement emission effect.

#include "fwd/particles/ParticleGPUSDFEmitterNode.h"
#include "fwdfx/particles/FwdParticleEmitterTypeOf.h"

namespace Tessarine::FwdFX {

struct SDFEmitterValues : ParticleEmitterValues {
    int32_t m_width = 64;
    int32_t m_height = 64;
    int32_t m_depth = 64;
};

// A class of its own: the values it keeps and pushes in its own apply step.
class FwdParticleGPUSDFEmitterNode
    : public ParticleEmitterTypeOf<FwdParticleGPUSDFEmitterNode, Fwd::ParticleGPUSDFEmitterNode, SDFEmitterValues> {
public:
    using E = Fwd::ParticleGPUSDFEmitterNode;
    using V = SDFEmitterValues;
    static constexpr const char* kClassId = "10611093-EA15-4690-974C-D09EE7F29E74";
    static constexpr const char* kAttributes = "Attributes";
    static constexpr LifeRows kLifeRows = EmitterLifeRows(kAttributes, Fwd::kParticleGPUSDFEmitterNodeParameters);
    static constexpr Row kEmitterRows[] = {
            EmitterRespawnRow<Row>(kAttributes, &V::m_respawnEnabled),
            Row::Of(kAttributes, Fwd::kParticleGPUSDFEmitterNodeParameters, &E::m_particleRadius),
            EmitterShaderRow<Row>(kAttributes, &V::m_shader),
            Row{kAttributes, "SDF Width", "64"}.Keeps(&V::m_width),
            Row{kAttributes, "SDF Height", "64"}.Keeps(&V::m_height),
            Row{kAttributes, "SDF Depth", "64"}.Keeps(&V::m_depth),
    };

    // The shared values, then the volume's sides.
    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        ApplyEmitter(target).SetVolumeSize(m_width, m_height, m_depth);
    }
};

} // namespace Tessarine::FwdFX
