#pragma once
// What the emitters share around their emission passes: the class effect,
// the life of their material record, the constants and buffers every birth
// reads, and the emitter's transform set as the render context's world
// matrix for the length of a pass.

#include "core/math/Matrix44.h"

#include <cstdint>

namespace Tessarine::Fwd {

class BaseShader;
class ParticleGPUBufferSet;
class ParticleGPUEmitterNode;
class RenderContext;

namespace ParticleBirth {

// The custom effect when set, else the class effect made from the embedded
// file (one reference taken into classShader on first use, shared through
// global).
BaseShader* ActiveShader(BaseShader* custom, BaseShader*& classShader, BaseShader*& global, const char* file);
// The life and life randomness of the material record just added.
void SetAddedRecordLife(ParticleGPUBufferSet* buffers, float life, float lifeRandomness);
// "PARTICLEMATERIALINDEX", "RESPAWNEANBLED", "MAXNUMPARTICLES" and the
// emission buffers of the base (BindEmissionBuffers); the emitter's life
// and randomness reach the effect from its parameter table.
void BindBirthConstants(BaseShader* shader, ParticleGPUEmitterNode& emitter, ParticleGPUBufferSet* buffers);
// An affector pass over every particle of the system: binds what the
// emitter's particles are read and moved through ("POSITIONLIFEBUFFER",
// "PROPERTYBUFFER", "RWCOLOURBUFFER", "RWAFFECTORVELOCITYBUFFER",
// "PARTICLEMATERIALINDEX", "MAXNUMPARTICLES", "TIMEDELTA"), runs the
// technique when the effect has it, and unbinds the buffers.
void RunAffectorPass(RenderContext* context, BaseShader* shader, ParticleGPUEmitterNode& emitter,
                     ParticleGPUBufferSet* buffers, const char* technique);
// A float3 or uint3 constant by semantic; nothing when the effect lacks it.
void BindFloat3(BaseShader* shader, const char* semantic, const float value[3]);
void BindUInt3(BaseShader* shader, const char* semantic, const uint32_t value[3]);
void BindMatrix(BaseShader* shader, const char* semantic, const Core::Matrix44& value);

// The render context's world matrix set to the emitter's for a scope, and
// put back (with the derived matrices) when the scope ends.
class ScopedEmitterWorld {
public:
    ScopedEmitterWorld(RenderContext* context, const Core::Matrix44& world);
    ~ScopedEmitterWorld();
    ScopedEmitterWorld(const ScopedEmitterWorld&) = delete;
    ScopedEmitterWorld& operator=(const ScopedEmitterWorld&) = delete;

private:
    RenderContext* m_context;
    Core::Matrix44 m_saved;
};

} // namespace ParticleBirth
} // namespace Tessarine::Fwd
