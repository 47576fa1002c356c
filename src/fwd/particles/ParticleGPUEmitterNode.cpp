/*
 * Keeps the account of how many particles an emitter may create and hands the work to compute
 * passes. Registration gives the emitter its material index and EnsureEmissionCounter its running
 * GPU total; PrepareEmission returns null until both exist. A derived emitter then calls
 * PrepareEmission, BindEmissionBuffers and DispatchEmission in that order, and closes the step
 * with EndEmissionStep. The processor carries the fractional remainder from step to step, while
 * the counting pass on the GPU settles which dead slots are taken.
 */
#include "fwd/particles/ParticleGPUEmitterNode.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/render/BaseShader.h"
#include "fwd/shading/ColourRampNode.h"
#include "fwd/shading/ColourTextureRampNode.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particles/ParticleGPUNode.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUJobs.h"
#include "fwd/render/RenderContext.h"
#include "fwd/deferred/ShadowMapResources.h"
#include "fwd/render/WhiteTexture.h"
#include "platform/gpu/Context.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUEmitterNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUEmitterNode", kParticleGPUEmitterNodeParameters);

} // namespace

ParticleGPUEmitterNode::ParticleGPUEmitterNode() : m_colourControlNodes("Colour Control Nodes")
{
    Scenegraph::NameParameters(*this, kParticleGPUEmitterNodeParameters);
    // SetEmissionColour tests for exactly these two kinds before it casts; a third kind accepted
    // here would be ignored until it is handled there.
    m_colourControlNodes.AddAcceptedType(ColourRampNode::kPrime);
    m_colourControlNodes.AddAcceptedType(ColourTextureRampNode::kPrime);
}

ParticleSystemSource* ParticleGPUEmitterNode::GetEmittingSystem(uint32_t* materialIndex) const
{
    if (materialIndex) *materialIndex = GetMaterialIndex();
    return GetSystem();
}

ParticleGPUEmitterNode::~ParticleGPUEmitterNode()
{
    ReleaseEmissionCounter();
    ReleaseWhiteTexture(m_whiteTexture);
}

int32_t ParticleGPUEmitterNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_colourControlNodes);
    // The count must match what was pushed: one input here plus whatever the base adds after it.
    return 1 + Node::GetNodeInputs(out);
}

void ParticleGPUEmitterNode::ReleaseFrameResources()
{
    ReleaseEmissionCounter();
    m_highWaterMark = 0;
}

void ParticleGPUEmitterNode::EmitFromParticles(RenderContext*, ParticleGPUBufferSet*, D3D11::StructuredBuffer*,
                                               D3D11::DrawIndirectArgumentBuffer*)
{
}

// Goes with the empty EmitFromParticles above; an emitter that supports emission from particles
// overrides both.
bool ParticleGPUEmitterNode::CanEmitFromParticles()
{
    return false;
}

void ParticleGPUEmitterNode::EmitterHook() {}

bool ParticleGPUEmitterNode::BeginFrameQuery(RenderContext*)
{
    return false;
}

bool ParticleGPUEmitterNode::EndFrameQuery(RenderContext*)
{
    return true;
}

void ParticleGPUEmitterNode::RegisterMaterial(ParticleGPUBufferSet* buffers)
{
    if (!buffers) return;
    // Read before the append, so it is the index of the row about to be filled: with 3 records
    // present the emitter gets 3. PrepareEmission takes 0 to mean no record, so row 0 must already
    // be in use when the first emitter registers.
    m_materialIndex = buffers->m_materialCount;
    // A full table leaves the emitter without a record: index 0, and
    // PrepareEmission emits nothing for it.
    if (!AddMaterial(buffers)) m_materialIndex = 0;
}

void ParticleGPUEmitterNode::ResetInstanceCounts(Scenegraph::BaseNode* parent)
{
    Node::ResetInstanceCounts(parent);
    SetCollected(nullptr, nullptr, nullptr);
}

void ParticleGPUEmitterNode::ApplyAffector(RenderContext*, ParticleGPUBufferSet*) {}

bool ParticleGPUEmitterNode::IsReady(RenderContext*)
{
    return true;
}

void ParticleGPUEmitterNode::UpdateSortKey(RenderContext*, ParticleGPUBufferSet*)
{
    m_sortKey = m_emitterSortKey.GetValue() * 10000.0f;
}

float ParticleGPUEmitterNode::GetEmitterLife()
{
    return 1.0f;
}

bool ParticleGPUEmitterNode::TakesAffectorPass(int32_t passType)
{
    return passType == 1;
}

// Yields the smaller of the envelope and the system's count: for 1000 particles, a maximum of 250
// gives 250 and 5000 gives 1000. A small positive maximum is raised to 1, so 0.5 gives 1 here
// although GetBudget gives 0 for it. The early return for an empty system also keeps the division
// by n defined.
uint32_t ParticleGPUEmitterNode::GetParticleCount(ParticleGPUBufferSet* buffers)
{
    if (!buffers || buffers->m_particleCount == 0) return 0;
    const double m = std::max(double(m_maxParticleCount.GetValue()), 0.0);
    const double n = double(buffers->m_particleCount);
    uint32_t result = uint32_t(n * std::min(m / n, 1.0));
    if (result == 0 && m > 0.0001) result = 1;
    return result;
}

float ParticleGPUEmitterNode::GetQueryValue0()
{
    return 1.0f;
}

float ParticleGPUEmitterNode::GetQueryValue1()
{
    return 1.0f;
}

bool ParticleGPUEmitterNode::AddMaterial(ParticleGPUBufferSet* buffers)
{
    ParticleMaterialRecord* record = buffers ? buffers->AppendMaterial() : nullptr;
    if (!record) return false;
    *record = ParticleMaterialRecord{};
    // Envelopes are sampled now, so the record holds their values as of this registration and does
    // not follow later changes.
    record->m_colour[0] = m_materialRed.GetValue();
    record->m_colour[1] = m_materialGreen.GetValue();
    record->m_colour[2] = m_materialBlue.GetValue();
    record->m_colour[3] = m_materialAlpha.GetValue();
    record->m_diffuse = m_materialDiffuse.GetValue();
    record->m_emissiveness = m_materialEmissiveness.GetValue();
    // Constants: no envelope of this class feeds the glossiness, the gradient stops or, below, the
    // emitter life and its randomness.
    record->m_glossiness = 1.0f;
    record->m_gradientStops[0] = 0.33f;
    record->m_gradientStops[1] = 0.66f;
    record->m_one = 1.0f;
    record->m_particleScale = m_particleScale.GetValue();
    record->m_dofAmount = m_dofAmount.GetValue();
    record->m_lifeColourWeight = m_lifeColourAffectorWeight.GetValue();
    record->m_density = m_density.GetValue();
    record->m_temperature = m_temperature.GetValue();
    record->m_coolingRate = m_coolingRate.GetValue();
    record->m_densityDecay = m_densityDecay.GetValue();
    record->m_emitterLife = 5.0f;
    record->m_emitterLifeRandomness = 0.0f;
    record->m_fadeInTime = m_fadeInTime.GetValue();
    record->m_fadeOutTime = m_fadeOutTime.GetValue();
    record->m_fadePower = m_fadeFalloffCoefficient.GetValue();
    return true;
}

bool ParticleGPUEmitterNode::EnsureEmissionCounter()
{
    if (m_emissionCounter) return true;
    D3D11::RenderTargetCache* cache = ShadowMapResources::Cache();
    if (!cache) return false;
    m_emissionCounter = cache->GetStructuredBuffer(4, 4, false, false);
    if (!m_emissionCounter) return false;
    // A buffer from the cache may still hold an earlier borrower's numbers. It is cleared only
    // when borrowed, so the total then carries on from frame to frame.
    m_emissionCounter->ClearUnorderedAccessView(0);
    m_fractionalEmission = 0.0f;
    return true;
}

void ParticleGPUEmitterNode::ReleaseEmissionCounter()
{
    // Gives up the running total as well, since the next borrow starts from a cleared buffer.
    // m_highWaterMark is left alone here; ReleaseFrameResources resets it.
    ShadowMapResources::GiveBack(m_emissionCounter);
    m_fractionalEmission = 0.0f;
}

void ParticleGPUEmitterNode::SetCollected(ParticleGPUNode* system, ParticleGPUEmitterNode* parentEmitter,
                                          Scenegraph::BaseNode* eventNode)
{
    // Plain pointers without a reference, valid only until the scene changes; ResetInstanceCounts
    // clears them.
    m_system = system;
    m_parentEmitter = parentEmitter;
    m_eventNode = eventNode;
}

// ---- emission services

void ParticleGPUEmitterNode::DispatchOverParticles(RenderContext* context, BaseShader* shader, uint32_t count)
{
    if (!context || !shader || count == 0) return;
    // Direct3D 11 allows at most 65,535 groups per dimension, so large counts are spread over x
    // and y. The shader needs the x count to turn a two-dimensional group id back into one
    // particle index. The caller must have selected the technique already.
    const ParticleDispatchSize size = FoldParticleDispatch(count);
    ObjectCompute::BindUInt(shader, "DISPATCHGROUPCOUNT", size.x);
    shader->DispatchAllPasses(*context, size.x, size.y, 1);
}

void ParticleGPUEmitterNode::UnbindUnorderedViews()
{
    if (Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
        // Direct3D 11 will not let a resource be read while it is still bound for unordered
        // writes, so all eight slots are emptied before a later pass reads these buffers.
        Platform::Gpu::UnorderedAccessView* none[8] = {};
        gpu->CSSetUnorderedAccessViews(0, 8, none, nullptr);
    }
}

Core::Matrix44 ParticleGPUEmitterNode::SwapContextWorld(RenderContext* context, const Core::Matrix44& world)
{
    // Without a context the argument comes straight back, so a caller can save and restore without
    // a test of its own.
    if (!context) return world;
    const Core::Matrix44 replaced = context->m_world;
    context->m_world = world;
    context->UpdateWorldMatrices();
    return replaced;
}

void ParticleGPUEmitterNode::MoveTransformsOn(bool catchUp)
{
    // The order matters: the old current transform must be saved before it is overwritten. After
    // world matrices A, B and C in turn, previous is B and current is C. With catchUp both are C,
    // so the step shows no movement.
    m_previousTransform = m_currentTransform;
    m_currentTransform = m_worldMatrix;
    if (catchUp) m_previousTransform = m_currentTransform;
}

void ParticleGPUEmitterNode::MoveTransformsOn(RenderContext* context, TransformCatchUp when)
{
    if (!context) return MoveTransformsOn(true);
    // AtStart looks at the clock: 0.005 s catches up, 3 s does not. AfterShortStep looks at the
    // step: 0 s, as when time stands still, catches up, while 0.016 s does not.
    const float t = when == TransformCatchUp::AtStart ? context->m_time : context->m_deltaTime;
    MoveTransformsOn(t < 0.01f);
}

void ParticleGPUEmitterNode::EndEmissionStep(RenderContext* context, const Core::Matrix44& savedWorld,
                                             TransformCatchUp when)
{
    // Call this once per step and after the dispatches that use the transforms. A second call with
    // the same world matrix would make previous equal current and lose the step's movement.
    SwapContextWorld(context, savedWorld);
    MoveTransformsOn(context, when);
}

D3D11::Texture* ParticleGPUEmitterNode::GetWhiteTexture()
{
    // Taken on first use and released by the destructor; callers must not release it.
    if (!m_whiteTexture) m_whiteTexture = TakeWhiteTexture();
    return m_whiteTexture;
}

uint32_t ParticleGPUEmitterNode::GetBudget() const
{
    // The small addition keeps a value just under a whole number from losing a particle: 7.9999
    // gives 8.
    const float m = m_maxParticleCount.GetValue() + 0.001f;
    // Written as a negated comparison so that NaN also gives 0.
    if (!(m >= 1.0f)) return 0;
    // 4294967040 is the largest float below 2^32. Converting anything larger to uint32_t would be
    // undefined, so the result stops there.
    return m >= 4294967040.0f ? 0xFFFFFF00u : uint32_t(m);
}

D3D11::StructuredBuffer* ParticleGPUEmitterNode::PrepareEmission(RenderContext* context, ParticleGPUBufferSet* buffers,
                                                                 BaseShader* shader, float rate)
{
    // Cleared ahead of every early return, so that a failed step does not keep the previous step's
    // count.
    m_emissionCount = 0;
    // Without a record of the material table (it was full) the emitter
    // has no material index of its own and emits nothing.
    if (!buffers || !shader || !m_emissionCounter || m_materialIndex == 0) return nullptr;
    // Created once and kept. If creation fails, it is tried again next step and DispatchEmission
    // uses the processor's count meanwhile.
    if (!m_arguments) {
        Core::Ref<D3D11::DrawIndirectArgumentBuffer> arguments(new D3D11::DrawIndirectArgumentBuffer());
        if (arguments->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch)) m_arguments = std::move(arguments);
    }
    const uint32_t budget = GetBudget();
    const uint32_t n = std::min(budget, buffers->m_particleCount);
    // The rate is a share of the budget per unit of time, not a particle count: a step of 0.02 at
    // rate 0.5 with n = 1000 owes 10 particles. The next line turns negative and NaN results into
    // 0.
    double e = double(buffers->m_stepDelta) * double(rate) * double(n);
    if (!(e > 0.0)) e = 0.0;
    m_highWaterMark = std::max(m_highWaterMark, n);
    // No emission can exceed the budget, however high the rate.
    const double owed = std::min(double(m_fractionalEmission) + e, double(n) + 1.0);
    // An upper bound for the direct dispatch, not the exact number. With 0.2 carried over and e =
    // 2.7, 2.9 is owed, so the GPU is told 2 while this holds 1 + 2 = 3. The extra one covers a
    // carry into the next whole number, as with 0.4 + 2.7 = 3.1.
    m_emissionCount = uint32_t(std::min((m_fractionalEmission > 0.0f ? 1.0 : 0.0) + std::floor(e), double(n)));
    m_fractionalEmission = float(owed);

    D3D11::StructuredBuffer* counter = ObjectCompute::Borrow(4, 4);
    if (!counter) {
        m_emissionCount = 0;
        return nullptr;
    }
    ObjectCompute::BindUInt(shader, "RESPAWNEANBLED", m_respawn);
    ObjectCompute::BindUInt(shader, "PARTICLEMATERIALINDEX", m_materialIndex);
    ObjectCompute::BindUInt(shader, "MAXSPAWNCOUNT", budget);
    ObjectCompute::BindUInt(shader, "FRAMEEMISSIONCOUNT", uint32_t(std::min(owed, double(n))));
    ObjectCompute::Bind(shader, "RWEMISSIONCOUNTERBUFFER", m_emissionCounter);
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("RESPAWNCOUNTBUFFER"))
        p->SetRawBuffer(buffers->GetRespawnCountBuffer());
    // The counting pass writes the indirect dispatch words here, so it has to run before
    // DispatchEmission.
    ObjectCompute::Bind(shader, "RWDRAWCALLBUFFER", m_arguments ? m_arguments->GetTwin() : nullptr);
    ObjectCompute::Bind(shader, "RWCOUNTERBUFFER", counter);
    ObjectCompute::Bind(shader, "EMITTERPARTICLECOUNTSBUFFER", buffers->m_emitterParticleCounts);
    ObjectCompute::Bind(shader, "RWRESPAWNOFFSETBUFFER", buffers->m_respawnOffsets);
    // Set here for the emission technique that follows on the same effect, so derived emitters
    // need no call of their own.
    SetEmissionColour(context, shader);
    if (context && ObjectCompute::HasTechnique(shader, "IncrementEmissionCounter") &&
        shader->SetTechnique(shader->GetTechnique("IncrementEmissionCounter"))) {
        shader->DispatchAllPasses(*context, 1, 1, 1);
        // The counter was just written as RWCOUNTERBUFFER and is bound for reading as
        // COUNTERBUFFER below, so its write view must go first.
        UnbindUnorderedViews();
    }
    // Whole particles were passed on through FRAMEEMISSIONCOUNT; only the remainder is carried, so
    // 10.4 leaves 0.4. This must stay after that binding.
    m_fractionalEmission = std::fmod(m_fractionalEmission, 1.0f);
    ObjectCompute::Bind(shader, "COUNTERBUFFER", counter);
    return counter;
}

void ParticleGPUEmitterNode::BindEmissionBuffers(BaseShader* shader, ParticleGPUBufferSet* buffers)
{
    // buffers must not be null here; a non-null result from PrepareEmission already guarantees
    // that.
    const struct {
        const char* m_semantic;
        D3D11::StructuredBuffer* m_buffer;
    } bindings[] = {
        {"RWPOSITIONLIFEBUFFER", buffers->m_positionLife},   {"RWEMISSIONPOSITIONBUFFER", buffers->m_emissionPosition},
        {"RWVELOCITYTIMEBUFFER", buffers->m_velocityTime},   {"RWPROPERTYBUFFER", buffers->m_property},
        {"RWCOLOURBUFFER", buffers->m_colour},               {"RWPARTICLENORMALBUFFER", buffers->m_particleNormal},
        {"RESPAWNLISTBUFFER", buffers->m_respawnList},       {"RWEMISSIONCOUNTERBUFFER", m_emissionCounter},
    };
    for (const auto& b : bindings) ObjectCompute::Bind(shader, b.m_semantic, b.m_buffer);
}

void ParticleGPUEmitterNode::DispatchEmission(RenderContext* context, BaseShader* shader, const char* technique)
{
    if (!context || !ObjectCompute::HasTechnique(shader, technique) || !shader->SetTechnique(shader->GetTechnique(technique)))
        return;
    D3D11::DrawIndirectArgumentBuffer* arguments = m_arguments.Get();
    if (arguments && arguments->GetArgumentBuffer()) {
        // Has to come after the counting pass and before the indirect dispatch, which takes its
        // group counts from these arguments.
        arguments->UpdateCountBuffer();
        shader->DispatchAllPassesIndirect(*context, arguments);
    } else {
        // Rounds up to groups of 64 threads: 130 births need 3 groups, or 192 threads, so the last
        // group can run past the count.
        shader->DispatchAllPasses(*context, (m_emissionCount + 63) / 64, 1, 1);
    }
    UnbindUnorderedViews();
}

void ParticleGPUEmitterNode::SetEmissionColour(RenderContext* context, BaseShader* shader)
{
    if (!shader) return;
    // With no usable colour node the particles are opaque white and the mode stays 0.
    float colour[4] = {1, 1, 1, 1};
    float parameter = 1.0f;
    D3D11::Texture* texture = nullptr;
    for (uint32_t i = 0; i < m_colourControlNodes.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_colourControlNodes.GetNode(i);
        // Without a context there is no time to test against, so only missing and disabled nodes
        // are skipped.
        if (!node || !node->m_enabled || (context && !node->IsInRangeAt(context->m_absoluteTime))) continue;
        if (node->IsKindOf(ColourRampNode::kPrime)) {
            auto* ramp = static_cast<ColourRampNode*>(node);
            // The qualified name calls this base's Update directly. It comes before GetRampTexture
            // so that the texture reflects the current colours.
            ramp->ColourRampTexture::Update();
            const uint32_t keys = std::clamp<uint32_t>(ramp->m_numColours, 1, ColourRampTexture::kMaxColours);
            // A ramp texture is worth using only with several colours and a selection mode that
            // picks among them; otherwise the ramp is reduced to one colour at the context's time.
            // Either way this node ends the search.
            if (keys > 1 && m_colourSelectionMode != 0 && ramp->GetRampTexture()) {
                texture = ramp->GetRampTexture();
                // One unit of "Colour Selection Parameter" thus moves by one key: with 4 keys the
                // factor is 0.25. The clamp above keeps the divisor at 1 or more.
                parameter = 1.0f / float(keys);
            } else {
                ramp->GetColourAtTime(context, colour);
            }
            break;
        }
        if (node->IsKindOf(ColourTextureRampNode::kPrime)) {
            if (D3D11::Texture* rampTexture = static_cast<ColourTextureRampNode*>(node)->GetRampTexture()) {
                texture = rampTexture;
                parameter = 0.25f;
            }
        }
    }
    uint32_t mode = 0;
    if (texture) {
        // A texture cannot go with mode 0, which stands for the single colour, so it becomes mode
        // 1. With 4 keys and a selection parameter of 2, mode 1 gives 0.5; mode 2 at time 3 gives
        // 1.5, and 0 without a context. Higher modes pass the factor on unscaled.
        mode = m_colourSelectionMode == 0 ? 1 : m_colourSelectionMode;
        if (mode == 1) parameter *= m_colourSelectionParameter.GetValue();
        if (mode == 2) parameter *= m_colourSelectionParameter.GetValue() * (context ? context->m_time : 0.0f);
    }
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("EMISSIONCOLOUR")) p->SetRawValue(colour, sizeof(colour));
    ObjectCompute::BindUInt(shader, "EMISSIONCOLOURMODE", mode);
    shader->SetFloat("EMISSIONCOLOURPARAMETER", parameter);
    // A texture is bound even in mode 0, so one left from an earlier emitter on the same effect
    // does not stay in place.
    shader->SetTexture("EMISSIONCOLOURTEXTURE", texture ? texture : GetWhiteTexture());
}

} // namespace Tessarine::Fwd
