/*
 * Emits particles from the density of a field and carries them along its velocity. Emit and
 * ApplyAffector each resolve the linked field into a FieldSource and hand it to EmitFromField or
 * MoveByField, which also accept a source built by another caller. Emission takes two compute
 * passes: the first writes a count and a list of texels, the second reads both to place the
 * births. The count must be cleared before the first pass, and the unordered views unbound before
 * the second.
 */
#include "fwd/particles/ParticleGPUFieldEmitterNode.h"

#include "fwd/render/FeedParameters.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FieldNode.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particles/ParticleBirthSupport.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

#include <iterator>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUFieldEmitterNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUFieldEmitterNode", kParticleGPUFieldEmitterNodeParameters);

} // namespace

namespace {

namespace OC = ObjectCompute;

BaseShader* g_fieldEmitterShader = nullptr;

// Accepts null, so optional render targets can be passed without a check.
D3D11::Texture* FieldEmitterTextureOf(D3D11::RenderTarget* target) { return target ? target->GetTexture() : nullptr; }

// The presence test comes first, so SetTechnique is not reached for a technique the shader lacks.
// False tells the caller to skip its dispatch.
bool FieldEmitterSelect(BaseShader* shader, const char* technique)
{
    return OC::HasTechnique(shader, technique) && shader->SetTechnique(shader->GetTechnique(technique));
}

} // namespace

ParticleGPUFieldEmitterNode::ParticleGPUFieldEmitterNode()
{
    Scenegraph::NameParameters(*this, kParticleGPUFieldEmitterNodeParameters);
    m_fieldSource.AddAcceptedType(FieldNode::kPrime);
}

// Gives back the reference kept in m_classShader; the custom m_shader is not owned and is left
// alone.
ParticleGPUFieldEmitterNode::~ParticleGPUFieldEmitterNode() { ReleaseShared(m_classShader, g_fieldEmitterShader); }

int32_t ParticleGPUFieldEmitterNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_fieldSource);
    return 1 + ParticleGPUEmitterNode::GetNodeInputs(out);
}

BaseShader* ParticleGPUFieldEmitterNode::GetActiveShader()
{
    return ParticleBirth::ActiveShader(m_shader, m_classShader, g_fieldEmitterShader, "ParticleFieldEmitterShader.fx");
}

bool ParticleGPUFieldEmitterNode::AddMaterial(ParticleGPUBufferSet* buffers)
{
    // The base call goes first because the life values belong to the record it adds. If it fails,
    // no life is written.
    if (!ParticleGPUEmitterNode::AddMaterial(buffers)) return false;
    ParticleBirth::SetAddedRecordLife(buffers, m_life.GetValue(), m_lifeRandomness.GetValue());
    return true;
}

bool ParticleGPUFieldEmitterNode::SourceOfField(const FieldNode& field, FieldSource& source)
{
    // The reset matters when a caller reuses a source: it clears old textures and puts each size
    // back to 1, which the 2D case needs for its depth.
    source = FieldSource{};
    source.m_transform = field.FieldTransform();
    source.m_density3D = field.m_outputVolume ? field.m_outputVolume : field.m_densityVolume;
    source.m_density2D =
            FieldEmitterTextureOf(field.m_outputTarget2D ? field.m_outputTarget2D : field.m_colourTarget2D);
    source.m_velocity2D = FieldEmitterTextureOf(field.m_velocityTarget2D);
    source.m_velocity3D = field.m_velocityVolume;
    // The volume decides the size when both densities exist. A 2D density of 512 by 256 gives
    // {512, 256, 1}.
    if (source.m_density3D) {
        const auto& desc = source.m_density3D->GetDesc();
        source.m_size[0] = desc.Width;
        source.m_size[1] = desc.Height;
        source.m_size[2] = desc.Depth;
    } else if (source.m_density2D) {
        source.m_size[0] = source.m_density2D->GetWidth();
        source.m_size[1] = source.m_density2D->GetHeight();
    }
    // Rejecting a zero extent here protects the divisions in BindFieldTextures.
    return (source.m_density2D || source.m_density3D) && source.m_size[0] && source.m_size[1] && source.m_size[2];
}

bool ParticleGPUFieldEmitterNode::ResolveFieldSource(FieldSource& source) const
{
    if (m_fieldSource.GetNumLinks() == 0) return false;
    Scenegraph::BaseNode* node = m_fieldSource.GetNode(0);
    // The kind is checked before the static_cast in the return below, which does no check of its
    // own.
    if (!node || !node->m_enabled || !node->IsKindOf(FieldNode::kPrime)) return false;
    return SourceOfField(*static_cast<FieldNode*>(node), source);
}

void ParticleGPUFieldEmitterNode::BindFieldTextures(BaseShader* shader, const FieldSource& source, bool velocities)
{
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("FIELDDENSITY2DTEXTURE"))
        p->SetTexture(source.m_density2D);
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("FIELDDENSITY3DTEXTURE"))
        p->SetVolumeTexture(source.m_density3D);
    // With velocities false, null is written instead of skipping the parameter, so a velocity
    // texture from an earlier movement pass does not stay set.
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("FIELDVELOCITY2DTEXTURE"))
        p->SetTexture(velocities ? source.m_velocity2D : nullptr);
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("FIELDVELOCITY3DTEXTURE"))
        p->SetVolumeTexture(velocities ? source.m_velocity3D : nullptr);
    // All three sizes must be nonzero. A 512 by 256 texture gives 1/512, 1/256 and 1.
    const float inverse[3] = {1.0f / float(source.m_size[0]), 1.0f / float(source.m_size[1]),
                              1.0f / float(source.m_size[2])};
    ParticleBirth::BindFloat3(shader, "FIELDINVRESOLUTION", inverse);
    ParticleBirth::BindMatrix(shader, "FIELDWORLDTRANSFORM", source.m_transform);
    ParticleBirth::BindMatrix(shader, "FIELDINVERSEWORLDTRANSFORM", Core::MatrixInverse(nullptr, source.m_transform));
}

void ParticleGPUFieldEmitterNode::Emit(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    FieldSource source;
    if (ResolveFieldSource(source)) EmitFromField(context, buffers, source);
}

void ParticleGPUFieldEmitterNode::EmitFromField(RenderContext* context, ParticleGPUBufferSet* buffers,
                                                const FieldSource& source)
{
    BaseShader* shader = GetActiveShader();
    if (!context || !buffers || !buffers->HasParticleBuffers() || !shader) return;
    if (!source.m_density2D && !source.m_density3D) return;
    {
        // The enclosing block ends this object's life before MoveTransformsOn runs.
        ParticleBirth::ScopedEmitterWorld world(context, m_worldMatrix);
        D3D11::StructuredBuffer* counter = PrepareEmission(context, buffers, shader, m_emissionRate.GetValue());
        // Each borrow depends on the one before it, so a non-null list means that counter and
        // count exist too. With no births due, neither buffer is borrowed.
        D3D11::StructuredBuffer* count = counter && m_emissionCount > 0 ? OC::Borrow(4, 4) : nullptr;
        D3D11::StructuredBuffer* list = count ? OC::Borrow(kMaxCellEntries, 4) : nullptr;
        if (list && buffers->m_respawnList) {
            // A borrowed buffer may hold old values, and the first pass has to count from zero.
            count->ClearUnorderedAccessView(0);
            ParticleBirth::BindBirthConstants(shader, *this, buffers);
            FeedParameters(shader, *this, kParticleGPUFieldEmitterNodeParameters);
            // Emission reads only the density, so the velocity slots are cleared.
            BindFieldTextures(shader, source, false);
            OC::Bind(shader, "RWCOUNTBUFFER", count);
            OC::Bind(shader, "RWFIELDEMISSIONBUFFER", list);
            const bool volume = source.m_density3D != nullptr;
            if (FieldEmitterSelect(shader, volume ? "CountFieldCells3D" : "CountFieldCells2D")) {
                // Rounds the group counts up so that a partial block at the edge is still covered.
                // With 4 texels a side in 3D, a width of 130 gives 33 groups; with 8 a side in 2D,
                // 1081 gives 136.
                if (volume)
                    shader->DispatchAllPasses(*context, (source.m_size[0] + 3) / 4, (source.m_size[1] + 3) / 4,
                                              (source.m_size[2] + 3) / 4);
                else shader->DispatchAllPasses(*context, (source.m_size[0] + 7) / 8, (source.m_size[1] + 7) / 8, 1);
                // Direct3D 11 does not let a buffer be bound for unordered writes and for shader
                // reads at once, so the write views must go before the second pass reads the same
                // buffers.
                UnbindUnorderedViews();
            }
            OC::Bind(shader, "RWCOUNTBUFFER", nullptr);
            OC::Bind(shader, "RWFIELDEMISSIONBUFFER", nullptr);
            OC::Bind(shader, "FIELDCOUNTBUFFER", count);
            OC::Bind(shader, "FIELDEMISSIONBUFFER", list);
            // Runs even if the counting technique was not available; the count buffer then still
            // holds the zero from the clear.
            DispatchEmission(context, shader, volume ? "EmitParticles3D" : "EmitParticles2D");
            // The effect must let go of both buffers before they are given back for others to
            // borrow.
            OC::Bind(shader, "FIELDCOUNTBUFFER", nullptr);
            OC::Bind(shader, "FIELDEMISSIONBUFFER", nullptr);
        }
        // A buffer that was not borrowed arrives here as null.
        OC::GiveBack(list);
        OC::GiveBack(count);
        OC::GiveBack(counter);
    }
    // Also reached when no births were due or a borrow failed, but not after the early returns at
    // the top.
    MoveTransformsOn(context);
}

void ParticleGPUFieldEmitterNode::ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    // Written as a negated comparison, so a NaN amount is refused along with zero and negative
    // ones. An emitter activity of exactly 0.05f still passes.
    if (!(m_velocityAmount.GetValue() > 0.0001f) || m_emitterActive.GetValue() < 0.05f) return;
    FieldSource source;
    if (ResolveFieldSource(source)) MoveByField(context, buffers, source);
}

void ParticleGPUFieldEmitterNode::MoveByField(RenderContext* context, ParticleGPUBufferSet* buffers,
                                              const FieldSource& source)
{
    BaseShader* shader = GetActiveShader();
    // The pass needs the affector velocity buffer as well as the particle buffers. Returning here
    // also leaves the transforms where they were.
    if (!context || !buffers || !buffers->HasParticleBuffers() || !shader || !buffers->m_affectorVelocity) return;
    {
        ParticleBirth::ScopedEmitterWorld world(context, m_worldMatrix);
        FeedParameters(shader, *this, kParticleGPUFieldEmitterNodeParameters);
        // Velocities are bound this time, together with the density and the field's transforms.
        BindFieldTextures(shader, source, true);
        // A field with a 2D density moves its particles in 2D.
        ParticleBirth::RunAffectorPass(context, shader, *this, buffers,
                                       source.m_density2D ? "GenerateAffectorVelocities2D"
                                                          : "GenerateAffectorVelocities3D");
    }
    MoveTransformsOn(context);
}

} // namespace Tessarine::Fwd
