/*
 * Births trail particles behind the live particles of a linked source and later steers them by
 * running compute passes over GPU buffers. Emit and ApplyAffector both begin with ResolveSource,
 * which picks the buffer set to read from, and stop if it yields none. SetConstants and BindSource
 * then fill the effect for either pass, so the source convention they share must stay the same in
 * both. Emit also brackets its work with a swapped world matrix and borrowed buffers, which have
 * to be given back at its end.
 */
#include "fwd/particles/ParticleGPUTrailEmitterNode.h"

#include "fwd/render/FeedParameters.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/NoiseTextures.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particles/ParticleBirthSupport.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUNode.h"
#include "fwd/particles/ParticleMaskTexture.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUTrailEmitterNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUTrailEmitterNode", kParticleGPUTrailEmitterNodeParameters);

} // namespace

namespace {

namespace OC = ObjectCompute;

// One slot for the whole process, shared by the nodes of this class; each node keeps its own
// reference in m_sharedShader, which its destructor hands to ReleaseShared.
BaseShader* g_trailEmitterShader = nullptr;

} // namespace

ParticleGPUTrailEmitterNode::ParticleGPUTrailEmitterNode()
{
    Scenegraph::NameParameters(*this, kParticleGPUTrailEmitterNodeParameters);
    m_sourceParticleNode.AddAcceptedType(ParticleGPUKind::kSystem);
    m_sourceParticleNode.AddAcceptedType(ParticleGPUKind::kEmitter);
}

ParticleGPUTrailEmitterNode::~ParticleGPUTrailEmitterNode()
{
    ReleaseShared(m_sharedShader, g_trailEmitterShader);
}

int32_t ParticleGPUTrailEmitterNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_sourceParticleNode);
    out.PushBack(&m_maskNode);
    // The two inputs pushed here come first and the base's follow, so the returned count has to be
    // raised together with any further PushBack.
    return 2 + ParticleGPUEmitterNode::GetNodeInputs(out);
}

BaseShader* ParticleGPUTrailEmitterNode::GetActiveShader()
{
    return ParticleBirth::ActiveShader(m_shader, m_sharedShader, g_trailEmitterShader, "ParticleTrailEmitterShader.fx");
}

bool ParticleGPUTrailEmitterNode::AddMaterial(ParticleGPUBufferSet* buffers)
{
    if (!ParticleGPUEmitterNode::AddMaterial(buffers)) return false;
    // The base call has just appended this emitter's record, so it is the last one: with a count
    // of 3 it sits at index 2. When the base fails no record is touched, as the last one would
    // belong to another emitter.
    buffers->m_materials[buffers->m_materialCount - 1].m_emitterLife = m_life.GetValue();
    return true;
}

// Returns the buffer set holding the source particles and, when an emitter is linked, that
// emitter. A whole system leaves sourceEmitter null. sourceEmitter can be set even though the
// result is null, so callers have to test the result first.
ParticleGPUBufferSet* ParticleGPUTrailEmitterNode::ResolveSource(ParticleGPUBufferSet* buffers,
                                                                 ParticleGPUEmitterNode*& sourceEmitter)
{
    sourceEmitter = nullptr;
    Scenegraph::BaseNode* linked = m_sourceParticleNode.GetNumLinks() > 0 ? m_sourceParticleNode.GetNode(0) : nullptr;
    if (!linked || !buffers) return nullptr;
    if (linked->IsKindOf(ParticleGPUKind::kEmitter)) {
        // Trails of an emitter of the same system, read from its own buffers.
        auto* emitter = static_cast<ParticleGPUEmitterNode*>(linked);
        // An emitter can't trail itself. Index 0 is refused because BindSource passes 0 to mean a
        // whole system, so such an emitter could not be told apart from one.
        if (emitter == this || emitter->GetMaterialIndex() == 0) return nullptr;
        sourceEmitter = emitter;
        if (emitter->GetSystem() == buffers->m_system) return buffers;
        if (!emitter->GetSystem()) return nullptr;
        // An emitter of another system: its particles in that system's buffers.
        ParticleGPUBufferSet* source = emitter->GetSystem()->GetBufferSet();
        return source && source->HasParticleBuffers() && source->m_property ? source : nullptr;
    }
    if (linked->IsKindOf(ParticleGPUKind::kSystem)) {
        // This may be the emitting system itself. The result then equals buffers with a null
        // sourceEmitter, the case Emit handles with its own technique.
        ParticleGPUBufferSet* source = static_cast<ParticleGPUNode*>(linked)->GetBufferSet();
        return source && source->HasParticleBuffers() && source->m_property ? source : nullptr;
    }
    return nullptr;
}

void ParticleGPUTrailEmitterNode::BindSource(BaseShader* shader, ParticleGPUBufferSet* buffers,
                                             ParticleGPUBufferSet* source, ParticleGPUEmitterNode* sourceEmitter)
{
    // For the own system the three source slots stay null: its particle buffers are bound for
    // writing in the same pass, and Direct3D 11 doesn't allow one resource to be read and written
    // through separate views at once. SOURCEISOWNSYSTEM tells the shader which case it has.
    const bool own = source == buffers;
    OC::BindUInt(shader, "SOURCEISOWNSYSTEM", own ? 1u : 0u);
    OC::BindUInt(shader, "SOURCEEMITTERMATERIAL", sourceEmitter ? sourceEmitter->GetMaterialIndex() : 0u);
    const struct {
        const char* m_semantic;
        D3D11::StructuredBuffer* m_buffer;
    } bindings[] = {
        {"SOURCEPOSITIONLIFEBUFFER", own ? nullptr : source->m_positionLife},
        {"SOURCECOLOURBUFFER", own ? nullptr : source->m_colour},
        {"SOURCEPROPERTYBUFFER", own ? nullptr : source->m_property},
        {"PREVIOUSPOSITIONLIFEBUFFER", source->m_previousPositionLife},
        {"MOTIONBUFFER", source->m_motion},
    };
    for (const auto& b : bindings) OC::Bind(shader, b.m_semantic, b.m_buffer);
    // The material table comes from the source system, because SOURCEEMITTERMATERIAL is an index
    // into that table.
    if (D3D11::ShaderParam* p = shader->GetVariableByName("ParticleMaterialBuffer"))
        p->SetStructuredBuffer(source->m_materialBuffer.Get());
}

void ParticleGPUTrailEmitterNode::BindMask(BaseShader* shader)
{
    Core::Matrix44 transform;
    D3D11::Texture* texture = nullptr;
    ResolveParticleMask(m_maskNode.GetNumLinks() > 0 ? m_maskNode.GetNode(0) : nullptr, texture, transform);
    shader->SetTexture("MASKTEXTURE", texture ? texture : GetWhiteTexture());
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("MASKTEXTURETRANSFORM")) p->SetMatrix(transform);
}

void ParticleGPUTrailEmitterNode::SetConstants(RenderContext* context, ParticleGPUBufferSet* buffers,
                                               BaseShader* shader)
{
    const float budget = m_maxParticleCount.GetValue();
    const struct {
        const char* m_semantic;
        uint32_t m_value;
    } integers[] = {
        {"PARTICLEMATERIALINDEX", m_materialIndex},
        {"RESPAWNEANBLED", m_respawn},
        {"MAXSPAWNCOUNT", budget >= 1.0f ? uint32_t(std::min(budget, 4294967040.0f)) : 0u},
        {"BASERANDOMSEED", buffers->m_deterministic != 0 ? 0u : uint32_t(std::max(context->m_time * 100.0f, 0.0f))},
    };
    for (const auto& i : integers) OC::BindUInt(shader, i.m_semantic, i.m_value);
    FeedParameters(shader, *this, kParticleGPUTrailEmitterNodeParameters);
    // Without a device nothing is made, and the next call tries again.
    if (!m_noiseTextures && D3D11::RenderDevice::GetInstance()) m_noiseTextures = std::make_unique<NoiseTextures>();
    if (m_noiseTextures) m_noiseTextures->Bind(shader);
    SetEmissionColour(context, shader);
}

void ParticleGPUTrailEmitterNode::Emit(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    BaseShader* shader = GetActiveShader();
    // These exits, and the one for a missing source, come before the world matrix is swapped, so
    // they have nothing to restore.
    if (!shader || !context || !buffers || !buffers->HasParticleBuffers() || m_emitterActive.GetValue() < 0.05f) return;
    ParticleGPUEmitterNode* sourceEmitter = nullptr;
    ParticleGPUBufferSet* source = ResolveSource(buffers, sourceEmitter);
    if (!source) return;
    // From here on the function must run through to EndEmissionStep, which receives the saved
    // matrix; an early return would also keep the borrowed buffers.
    const Core::Matrix44 savedWorld = SwapContextWorld(context, m_worldMatrix);

    D3D11::StructuredBuffer* counter = PrepareEmission(context, buffers, shader, m_emissionRate.GetValue());
    D3D11::StructuredBuffer* list = nullptr;
    if (m_emissionCount > 0 && counter && buffers->m_respawnList) {
        SetConstants(context, buffers, shader);
        BindEmissionBuffers(shader, buffers);
        BindSource(shader, buffers, source, sourceEmitter);
        BindMask(shader);
        const char* technique = "EmitTrailParticlesEmitter";
        // An emitter of the same system already has its particles listed in the system's index and
        // offset buffers, so no list has to be built.
        if (sourceEmitter && source == buffers) {
            OC::Bind(shader, "SOURCEPARTICLEINDEXBUFFER", buffers->m_emitterParticleIndex);
            OC::Bind(shader, "SOURCEPARTICLEOFFSETCOUNTBUFFER", buffers->m_emitterOffsetCounts);
        } else {
            // The source system's live particles of the source emitter's
            // record (0 for a whole system), over that system's count.
            // Element 0 of the list counts the sources listed after it.
            const uint32_t sources = source->m_positionLife->GetElementCount();
            // One extra element holds the count: 1000 source slots need 1001 elements of 4 bytes.
            // Clearing matters because the count in element 0 has to start from zero.
            list = OC::Borrow(sources + 1, 4);
            if (list) list->ClearUnorderedAccessView(0);
            OC::Bind(shader, "RWSOURCEPARTICLEINDEXBUFFER", list);
            if (list && OC::HasTechnique(shader, "GenerateSourceParticles") &&
                shader->SetTechnique(shader->GetTechnique("GenerateSourceParticles"))) {
                DispatchOverParticles(context, shader, sources);
                UnbindUnorderedViews();
            }
            // The write view is taken off before the list is bound for reading, since Direct3D 11
            // won't keep both views of it bound.
            OC::Bind(shader, "RWSOURCEPARTICLEINDEXBUFFER", nullptr);
            OC::Bind(shader, "SOURCEPARTICLEINDEXBUFFER", list);
            technique = source == buffers ? "EmitTrailParticlesOwnSystem" : "EmitTrailParticles";
        }
        DispatchEmission(context, shader, technique);
        // The effect lets go of the list before it returns to the cache, where another pass may
        // borrow it.
        OC::Bind(shader, "SOURCEPARTICLEINDEXBUFFER", nullptr);
    }
    OC::GiveBack(list);
    OC::GiveBack(counter);
    // Reached even when nothing was emitted, because the world matrix was swapped either way.
    EndEmissionStep(context, savedWorld, TransformCatchUp::AfterShortStep);
}

void ParticleGPUTrailEmitterNode::ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    BaseShader* shader = GetActiveShader();
    if (!shader || !context || !buffers || !buffers->HasParticleBuffers()) return;
    // Without a noticeable pull towards the parent the pass is skipped altogether.
    if (m_parentTransformWeight.GetValue() <= 0.0001f || m_emitterActive.GetValue() < 0.05f) return;
    ParticleGPUEmitterNode* sourceEmitter = nullptr;
    ParticleGPUBufferSet* source = ResolveSource(buffers, sourceEmitter);
    if (!source) return;
    SetConstants(context, buffers, shader);
    BindSource(shader, buffers, source, sourceEmitter);
    OC::BindFloat(shader, "TIMEDELTA", buffers->m_stepDelta);
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("PARENTTRANSFORMLIFECOEFFS"))
        p->SetRawValue(m_parentTransformLifeCoeffs, 4 * sizeof(float));
    // The written buffers belong to the emitting system, even when the source particles are read
    // from another one.
    const struct {
        const char* m_semantic;
        D3D11::StructuredBuffer* m_buffer;
    } bindings[] = {
        {"RWPOSITIONLIFEBUFFER", buffers->m_positionLife},
        {"RWVELOCITYTIMEBUFFER", buffers->m_velocityTime},
        {"RWPROPERTYBUFFER", buffers->m_property},
        {"RWCOLOURBUFFER", buffers->m_colour},
        {"RWAFFECTORVELOCITYBUFFER", buffers->m_affectorVelocity},
    };
    for (const auto& b : bindings) OC::Bind(shader, b.m_semantic, b.m_buffer);
    if (OC::HasTechnique(shader, "GenerateAffectorVelocities") &&
        shader->SetTechnique(shader->GetTechnique("GenerateAffectorVelocities"))) {
        // Covers the emitting system's particles, unlike the listing pass in Emit, which runs over
        // the source's slots.
        DispatchOverParticles(context, shader, buffers->m_particleCount);
        UnbindUnorderedViews();
    }
}

} // namespace Tessarine::Fwd
