/*
 * Helpers that the particle emitters call around their compute passes. An emitter picks its effect
 * with ActiveShader, feeds it through BindBirthConstants and the small Bind functions, and can run
 * a further technique over the particles with RunAffectorPass. ScopedEmitterWorld brackets such
 * work, swapping the context's world matrix on entry and back on exit. The functions keep no state
 * of their own: the cached effect lives in pointers that the caller passes by reference.
 */
#include "fwd/particles/ParticleBirthSupport.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd::ParticleBirth {

// Without a render device nothing is created and the result may be null, so callers have to cope
// with a null effect; classShader then stays null and a later call tries again.
BaseShader* ActiveShader(BaseShader* custom, BaseShader*& classShader, BaseShader*& global, const char* file)
{
    if (custom) return custom;
    if (!classShader && D3D11::RenderDevice::GetInstance())
        classShader = TakeShared(global, [file] { return BaseShader::CreateFromEmbedded(file).Detach(); });
    return classShader;
}

void SetAddedRecordLife(ParticleGPUBufferSet* buffers, float life, float lifeRandomness)
{
    // The count is tested first because the last record sits at count - 1, which has no valid
    // index when the set is empty.
    if (!buffers || buffers->m_materialCount == 0) return;
    ParticleMaterialRecord& record = buffers->m_materials[buffers->m_materialCount - 1];
    record.m_emitterLife = life;
    record.m_emitterLifeRandomness = lifeRandomness;
}

void BindBirthConstants(BaseShader* shader, ParticleGPUEmitterNode& emitter, ParticleGPUBufferSet* buffers)
{
    if (!shader || !buffers) return;
    ObjectCompute::BindUInt(shader, "PARTICLEMATERIALINDEX", emitter.GetMaterialIndex());
    ObjectCompute::BindUInt(shader, "RESPAWNEANBLED", emitter.m_respawn);
    ObjectCompute::BindUInt(shader, "MAXNUMPARTICLES", buffers->m_particleCount);
    emitter.BindEmissionBuffers(shader, buffers);
}

// Constants and buffers are bound before the technique is chosen, and the buffers are unbound
// whether or not it ran, so an effect without the technique ends in the same state as one that has
// it.
void RunAffectorPass(RenderContext* context, BaseShader* shader, ParticleGPUEmitterNode& emitter,
                     ParticleGPUBufferSet* buffers, const char* technique)
{
    if (!context || !shader || !buffers) return;
    ObjectCompute::BindUInt(shader, "PARTICLEMATERIALINDEX", emitter.GetMaterialIndex());
    ObjectCompute::BindUInt(shader, "MAXNUMPARTICLES", buffers->m_particleCount);
    ObjectCompute::BindFloat(shader, "TIMEDELTA", buffers->m_stepDelta);
    const struct {
        const char* m_semantic;
        D3D11::StructuredBuffer* m_buffer;
    } bindings[] = {
            {"POSITIONLIFEBUFFER", buffers->m_positionLife},
            {"PROPERTYBUFFER", buffers->m_property},
            {"RWCOLOURBUFFER", buffers->m_colour},
            {"RWAFFECTORVELOCITYBUFFER", buffers->m_affectorVelocity},
    };
    for (const auto& b : bindings) ObjectCompute::Bind(shader, b.m_semantic, b.m_buffer);
    if (ObjectCompute::HasTechnique(shader, technique) && shader->SetTechnique(shader->GetTechnique(technique))) {
        ParticleGPUEmitterNode::DispatchOverParticles(context, shader, buffers->m_particleCount);
        ParticleGPUEmitterNode::UnbindUnorderedViews();
    }
    // Walks the same table as the binding loop, so a buffer added to the table is also released
    // here.
    for (const auto& b : bindings) ObjectCompute::Bind(shader, b.m_semantic, nullptr);
}

void BindFloat3(BaseShader* shader, const char* semantic, const float value[3])
{
    if (D3D11::ShaderParam* p = shader ? shader->GetVariableBySemantic(semantic) : nullptr)
        p->SetRawValue(value, 3 * sizeof(float));
}

void BindUInt3(BaseShader* shader, const char* semantic, const uint32_t value[3])
{
    if (D3D11::ShaderParam* p = shader ? shader->GetVariableBySemantic(semantic) : nullptr)
        p->SetRawValue(value, 3 * sizeof(uint32_t));
}

void BindMatrix(BaseShader* shader, const char* semantic, const Core::Matrix44& value)
{
    if (D3D11::ShaderParam* p = shader ? shader->GetVariableBySemantic(semantic) : nullptr) p->SetMatrix(value);
}

// The swap hands back the matrix it replaces, which is kept in m_saved for the destructor. Nested
// scopes therefore unwind correctly as long as they end in reverse order, as locals do.
ScopedEmitterWorld::ScopedEmitterWorld(RenderContext* context, const Core::Matrix44& world)
    : m_context(context), m_saved(ParticleGPUEmitterNode::SwapContextWorld(context, world))
{
}

ScopedEmitterWorld::~ScopedEmitterWorld() { ParticleGPUEmitterNode::SwapContextWorld(m_context, m_saved); }

} // namespace Tessarine::Fwd::ParticleBirth
