/*
 * Advances a particle system on the GPU and shades it. Execute turns the time since the last run
 * into a limited step, restarts and prerolls when asked, and calls Step, which runs affectors,
 * integration, emitters, displacement and shading in that order. Position-life and velocity-time
 * live in buffer pairs that are swapped at each integration, so one of each pair holds the state
 * before it. Append counters and indirect arguments carry counts between passes on the GPU. The
 * context's time and delta are replaced during the run and put back before it ends.
 */
#include "fwd/particles/ParticleGPUJobs.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particles/ParticleGPUAffectorNode.h"
#include "fwd/rigs/ParentToVertexNode.h"
#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "fwd/particles/ParticleGPUNode.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/Scene.h"
#include "fwd/deferred/ShadowMapResources.h"
#include "platform/gpu/Context.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace Tessarine::Fwd {

namespace {

namespace OC = ObjectCompute;

// Four half floats of 1.0 in the two-word packing.
constexpr uint32_t kHalfOnes = 0x3C003C00u;
// A frame delta below this counts as a paused timeline; that takes in zero and negative deltas.
constexpr float kPausedFrameDelta = 0.0001f;

void BindRaw(BaseShader* shader, const char* semantic, D3D11::RawBuffer* buffer)
{
    if (D3D11::ShaderParam* p = shader ? shader->GetVariableBySemantic(semantic) : nullptr) p->SetRawBuffer(buffer);
}

void BindMaterials(BaseShader* shader, D3D11::StructuredBuffer* buffer)
{
    if (D3D11::ShaderParam* p = shader ? shader->GetVariableByName("ParticleMaterialBuffer") : nullptr)
        p->SetStructuredBuffer(buffer);
}

// Direct3D 11 will not let a buffer be read as a shader resource while it is bound for unordered
// writes, so the slots are cleared for later passes that read what this one wrote.
void UnbindUnorderedViews()
{
    if (Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
        Platform::Gpu::UnorderedAccessView* none[8] = {};
        gpu->CSSetUnorderedAccessViews(0, 8, none, nullptr);
    }
}

} // namespace

// Direct3D 11 allows at most 65535 groups along one axis, so x is halved and y doubled until x
// fits. Halving rounds up, so no group is lost: 100001 becomes 50001 by 2, one group more than
// asked. Zero groups stay zero in x.
ParticleDispatchSize FoldDispatchGroups(uint32_t groups)
{
    ParticleDispatchSize size;
    size.x = groups;
    while (size.x > 65535) {
        size.x = size.x / 2 + size.x % 2;
        size.y *= 2;
    }
    return size;
}

// One group takes 64 particles, rounded up: 64 particles give 1 group, 65 give 2, none give 0. The
// sum is made in 64 bits because adding 63 to a count near the 32-bit limit would wrap.
ParticleDispatchSize FoldParticleDispatch(uint32_t count)
{
    return FoldDispatchGroups(uint32_t((uint64_t(count) + 63) / 64));
}

// Keeps a step within 0.1 either way and drops large jumps. While playing, 0.3 becomes 0.1 and
// -0.3 becomes -0.1, but -0.6 gives 0. While paused, anything beyond 0.2 either way gives 0,
// though 0.15 still gives 0.1. The wider tests must come before the 0.1 limits, which would
// otherwise catch their values first.
float ClampParticleStepDelta(float elapsed, float frameDelta)
{
    const bool paused = frameDelta < kPausedFrameDelta;
    if (elapsed > 0.2f && paused) return 0.0f;
    if (elapsed > 0.1f) return 0.1f;
    if (elapsed < -0.5f) return 0.0f;
    if (elapsed < -0.2f && paused) return 0.0f;
    if (elapsed < -0.1f) return -0.1f;
    return elapsed;
}

// Turns a frame's delta into steps of the fixed size g = 1 / rate. In interpolate mode the deltas
// add up and a step comes once the sum passes g: at rate 50, 0.01 plus 0.016 gives one step of
// 0.02 and leaves 0.006. However often g is taken off, just one step comes out. The other mode
// steps by g for any positive delta and passes zero or negative ones through.
ParticleFixedStep FixedParticleStep(int32_t mode, float rate, float delta, float& accumulator)
{
    const float g = 1.0f / std::max(rate, 0.001f);
    ParticleFixedStep step;
    if (mode == ParticleGPUNode::kInterpolate) {
        accumulator += delta;
        bool stepped = false;
        if (accumulator > g) {
            while (accumulator > g) accumulator -= g;
            stepped = true;
        }
        while (accumulator < 0.0f) accumulator += g;
        // Where the frame lies between two steps: with g = 0.02 a remainder of 0.006 gives 0.3. A
        // frame that steps reports 0 instead.
        step.fraction = accumulator / g;
        if (stepped) {
            step.delta = g;
            step.fraction = 0.0f;
        }
        return step;
    }
    step.delta = delta > 0.0f ? g : delta;
    return step;
}

ParticleGPUPreRender::ParticleGPUPreRender()
{
    D3D11::RenderDevice::Follow(this);
}

ParticleGPUPreRender::~ParticleGPUPreRender()
{
    D3D11::RenderDevice::Unfollow(this);
}

void ParticleGPUPreRender::Execute(RenderContext* context, RenderManager* manager)
{
    if (!context || !m_system) return;
    // Everything below may write the particles; readers outside see the
    // change by the stamp the end takes.
    struct ContentsUpdate {
        ParticleGPUBufferSet& set;
        explicit ContentsUpdate(ParticleGPUBufferSet& s) : set(s) { set.BeginContentsUpdate(); }
        // Ends the update on each way out, including the early return below when there are no
        // buffers.
        ~ContentsUpdate() { set.EndContentsUpdate(); }
        ContentsUpdate(const ContentsUpdate&) = delete;
        ContentsUpdate& operator=(const ContentsUpdate&) = delete;
    } update(m_buffers);
    // The context carries the system's own time and step delta from here on, so the frame's values
    // are kept and must be restored on each way out.
    const float frameDelta = context->m_deltaTime;
    const float savedTime = context->m_time;
    m_buffers.m_system = m_system;
    context->m_time = m_localTime;
    m_buffers.m_masterSizeScale = m_system->m_masterSizeScale.GetValue();
    m_buffers.m_masterAlphaScale = m_system->m_masterAlphaScale.GetValue();
    m_buffers.m_masterBrightnessScale = m_system->m_masterBrightnessScale.GetValue();
    m_buffers.m_deterministic = m_deterministic ? 1 : 0;

    if (m_reset || !m_buffers.HasParticleBuffers()) Restart(context, manager);
    if (!m_buffers.HasParticleBuffers()) {
        context->m_time = savedTime;
        return;
    }

    float delta = ClampParticleStepDelta(context->m_time - m_lastSimulatedTime, frameDelta);
    float fraction = 0.0f;
    if (m_fixedUpdate) {
        const ParticleFixedStep fixed = FixedParticleStep(m_fixedUpdateMode, m_fixedUpdateRate, delta,
                                                          m_fixedStepAccumulator);
        delta = fixed.delta;
        fraction = fixed.fraction;
    }
    context->m_deltaTime = delta;
    m_buffers.m_updateEnabled = m_system->m_masterUpdateEnabled.GetValue() > 0.5f ? 1 : 0;
    if (m_buffers.m_updateEnabled) Step(context, manager);
    if (m_fixedUpdate && m_fixedUpdateMode == ParticleGPUNode::kInterpolate) InterpolateParticles(context, fraction);

    m_buffers.UploadMaterials();
    m_system->RenderNodesPreRender(context, manager, &m_buffers);
    // Taken even when updates are switched off, so switching them on again does not make up the
    // time spent off.
    m_lastSimulatedTime = context->m_time;
    m_previousTransform = m_currentTransform;
    context->m_deltaTime = frameDelta;
    context->m_time = savedTime;
}

void ParticleGPUPreRender::Restart(RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    const float frameDelta = context->m_deltaTime;
    m_buffers.Allocate(m_requestedCount);
    m_fixedStepAccumulator = 0.0f;
    m_buffers.ResetMaterials();
    const DynamicArray<Scenegraph::BaseNode*>& emitters = m_system->GetEmitters();
    for (int32_t i = 0; i < emitters.GetCount(); ++i)
        static_cast<ParticleGPUEmitterNode*>(emitters[i])->ReleaseEmissionCounter();
    m_reset = 0;
    m_previousTransform = m_currentTransform;
    if (!m_buffers.HasParticleBuffers()) return;

    // Preroll in fixed steps, counted so that the loop ends for any length.
    const float savedTime = context->m_time;
    context->m_time = 0.0f;
    // The time comes from multiplying k, not from adding up floats, whose sum would stop growing
    // once the step falls below its precision. The last step may overshoot: a preroll of 2.5 steps
    // runs k = 0, 1 and 2.
    for (uint64_t k = 0; double(k) * kPrerollStep < double(m_prerollTime); ++k) {
        context->m_deltaTime = kPrerollStep;
        Step(context, manager);
        m_lastSimulatedTime = float(double(k) * kPrerollStep);
        context->m_time = float(double(k + 1) * kPrerollStep);
        m_previousTransform = m_currentTransform;
    }
    context->m_deltaTime = frameDelta;
    context->m_time = savedTime;
    // Places the last step just before time 0, so that a restart at time 0 has a delta to simulate
    // at once: at a fixed rate of 25 it is 0 - (-0.04) = 0.04, otherwise the frame's own delta.
    m_lastSimulatedTime = m_fixedUpdate ? -1.0f / std::max(m_fixedUpdateRate, 0.001f) : -frameDelta;
}

// Makes one step of the context's delta, or only refreshes displacement, shading and followers
// when nothing advances. The affectors of the first pass precede the integration, which takes
// their velocity buffer as input; shading follows the emitters so that it covers this step's
// births.
void ParticleGPUPreRender::Step(RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    const float delta = context->m_deltaTime;
    // A zero delta still steps when the manager renders out of range or a cache emitter is among
    // the children; the loop stops at the first one found.
    bool advance = delta != 0.0f || (manager && manager->m_renderOutOfRange);
    for (uint32_t i = 0; i < m_system->GetNumChildren() && !advance; ++i) {
        const Scenegraph::BaseNode* child = m_system->GetChild(i);
        advance = child && child->IsKindOf(ParticleGPUKind::kCacheEmitter);
    }
    if (advance) {
        GpuMarker section("UpdateParticles");
        // Cleared only when the emitters will run again below; a frame that does not advance keeps
        // shading with the last step's records.
        m_buffers.ResetMaterials();
        m_buffers.m_stepDelta = delta;
        // A lone simple affector runs inside the integration's pass: the
        // affector velocity buffer then goes unused.
        ParticleGPUAffectorNode* withUpdate = m_updateShader && m_updateShader == m_system->GetDefaultUpdateShader()
                                                      ? m_system->GetAffectorWithUpdate(context, manager)
                                                      : nullptr;
        m_buffers.AllocateStepBuffers(!withUpdate);
        {
            GpuMarker affectors("RenderParticleAffectors");
            // A fused pass that fails returns before the buffer pairs are swapped, so the ordinary
            // path starts from the same state; it clears the counts and resets the list counter
            // again itself.
            if (!withUpdate || !UpdateParticles(context, withUpdate)) {
                if (withUpdate && m_buffers.m_affectorVelocity) m_buffers.m_affectorVelocity->ClearUnorderedAccessView(0);
                m_system->RunAffectorPass(context, manager, &m_buffers, ParticleGPUNode::kPassBeforeUpdate);
                if (m_updateShader) UpdateParticles(context);
            }
            m_system->RunAffectorPass(context, manager, &m_buffers, ParticleGPUNode::kPassAfterUpdate);
            m_system->RunAffectorPass(context, manager, &m_buffers, ParticleGPUNode::kPassCollision);
            // UpdateParticles has already counted the list; this counts it again as the two
            // affector passes above leave it, before the emitters run.
            GenerateRespawnList(context);
        }
        {
            GpuMarker emitters("RenderParticleEmitters");
            m_system->RunEmitters(context, manager, &m_buffers);
        }
        m_buffers.ReleaseStepBuffers();
        {
            GpuMarker shading("RenderParticleShadingNodes");
            DisplaceParticles(context, manager);
            UpdateShading(context, manager);
        }
        UpdateChildTransforms(context);
    } else {
        m_buffers.m_stepDelta = 0.0f;
        {
            GpuMarker shading("RenderParticleShadingNodes");
            DisplaceParticles(context, manager);
            UpdateShading(context, manager);
        }
        UpdateChildTransforms(context);
    }
    m_system->ReadBackEmitterCounts(&m_buffers);
}

void ParticleGPUPreRender::DisplaceParticles(RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    ParticleGPUBufferSet& b = m_buffers;
    // The buffer starts each step at zero; it is only cleared when something
    // wrote it since it last was.
    if (b.m_displacement && b.m_displacementWritten) b.m_displacement->ClearUnorderedAccessView(0);
    b.m_displacementWritten = m_system->RunDisplacementNodes(context, manager, &b);
}

// The motionSmoothing argument has two uses: the system's smoothing for a step, and the fraction
// between two steps when InterpolateParticles calls. Both go to the same constant, so the passes
// of a step must set it again.
void ParticleGPUPreRender::SetUpdateConstants(RenderContext*, float motionSmoothing)
{
    BaseShader* s = m_updateShader;
    const float delta = m_buffers.m_stepDelta;
    OC::BindFloat(s, "PHYSICSVELOCITYDAMPENING", 1.0f - delta * m_velocityDampening);
    OC::BindFloat(s, "TIMEDELTA", delta);
    OC::BindFloat(s, "SHADINGSMOOTHING", std::clamp(m_system->m_shadingSmoothing.GetValue(), 0.0f, 0.99f));
    OC::BindFloat(s, "MOTIONSMOOTHING", motionSmoothing);
    OC::BindFloat(s, "MASTERALPHA", m_buffers.m_masterAlphaScale);
    OC::BindFloat(s, "MASTERBRIGHTNESS", m_buffers.m_masterBrightnessScale);
    OC::BindUInt(s, "NUMPARTICLES", m_buffers.m_particleCount);
}

bool ParticleGPUPreRender::DispatchOverParticles(RenderContext* context, const char* technique)
{
    return DispatchGroups(context, technique, FoldParticleDispatch(m_buffers.m_particleCount));
}

// Returns false when the effect or technique is missing or cannot be set. Zero groups dispatch
// nothing yet return true. Buffers and other constants must be bound before the call.
bool ParticleGPUPreRender::DispatchGroups(RenderContext* context, const char* technique, ParticleDispatchSize size)
{
    BaseShader* s = m_updateShader;
    D3D11::ShaderTechnique* t = s ? s->GetTechnique(technique) : nullptr;
    if (!t || !s->SetTechnique(t)) return false;
    OC::BindUInt(s, "DISPATCHGROUPCOUNT", size.x);
    if (size.x > 0) s->DispatchAllPasses(*context, size.x, size.y, 1);
    UnbindUnorderedViews();
    return true;
}

bool ParticleGPUPreRender::DispatchOnce(RenderContext* context, const char* technique)
{
    return DispatchGroups(context, technique, ParticleDispatchSize{1, 1});
}

namespace {

// The integration's buffers and constants in an affector's effect for the
// fused pass: the step starts from the affector's own position-life and
// velocity-time buffers and ends in the other buffer of each pair.
class FusedIntegration final : public ParticleUpdateBinding {
public:
    FusedIntegration(const ParticleGPUBufferSet& buffers, float motionSmoothing, float velocityDampening,
                     bool listFirstEmitter)
        : m_buffers(buffers), m_motionSmoothing(motionSmoothing), m_velocityDampening(velocityDampening),
          m_listFirstEmitter(listFirstEmitter)
    {
    }
    // The previous half of each pair is bound as the output, since the affector reads the current
    // half. The pointers are taken at the time of the call, so the pairs must not be swapped
    // before the pass is done.
    void BindIntegration(BaseShader& effect) const override
    {
        const ParticleGPUBufferSet& b = m_buffers;
        BindBuffers(effect, {b.m_previousPositionLife, b.m_previousVelocityTime, b.m_motion, b.m_emitterParticleCounts,
                             b.m_respawnList, m_listFirstEmitter ? b.m_emitterParticleIndex : nullptr});
        OC::BindFloat(&effect, "PARTICLESTEPDELTA", b.m_stepDelta);
        OC::BindFloat(&effect, "MOTIONSMOOTHING", m_motionSmoothing);
        OC::BindFloat(&effect, "PHYSICSVELOCITYDAMPENING", m_velocityDampening);
        OC::BindUInt(&effect, "EMITTERLISTFROMUPDATE", m_listFirstEmitter ? 1u : 0u);
    }
    void UnbindIntegration(BaseShader& effect) const override { BindBuffers(effect, {}); }

private:
    static void BindBuffers(BaseShader& effect, std::array<D3D11::StructuredBuffer*, 6> buffers)
    {
        // Matched by position with the list in BindIntegration; change both together.
        static constexpr const char* kSemantics[6] = {"RWNEXTPOSITIONLIFEBUFFER", "RWNEXTVELOCITYTIMEBUFFER",
                                                      "RWMOTIONBUFFER", "RWEMITTERPARTICLECOUNTSBUFFER",
                                                      "RWRESPAWNLISTBUFFER", "RWEMITTERPARTICLEINDEXBUFFER"};
        for (size_t i = 0; i < buffers.size(); ++i) OC::Bind(&effect, kSemantics[i], buffers[i]);
    }
    // Held by reference, so the binding must not outlive the set.
    const ParticleGPUBufferSet& m_buffers;
    float m_motionSmoothing;
    float m_velocityDampening;
    bool m_listFirstEmitter;
};

} // namespace

bool ParticleGPUPreRender::IntegrateWithAffector(RenderContext* context, ParticleGPUAffectorNode* affector,
                                                 bool listFirstEmitter)
{
    ParticleGPUBufferSet& b = m_buffers;
    const FusedIntegration binding(b, std::clamp(m_system->m_motionSmoothing.GetValue(), 0.0f, 0.995f),
                                   1.0f - b.m_stepDelta * m_velocityDampening, listFirstEmitter);
    if (!m_system->ApplyAffectorWithUpdate(context, &b, affector, binding)) return false;
    // The pass wrote the new state into the previous buffers, so the swap comes after it. The
    // ordinary path in UpdateParticles swaps first and then writes into the current ones; both end
    // with the new state current.
    std::swap(b.m_positionLife, b.m_previousPositionLife);
    std::swap(b.m_velocityTime, b.m_previousVelocityTime);
    return true;
}

// Integrates the particles inside withUpdate's own pass or with the update effect, then prepares
// the respawn list and the per-emitter lists. Returns false only if the fused pass failed, in
// which case nothing has been swapped.
bool ParticleGPUPreRender::UpdateParticles(RenderContext* context, ParticleGPUAffectorNode* withUpdate)
{
    BaseShader* s = m_updateShader;
    ParticleGPUBufferSet& b = m_buffers;
    if (b.m_emitterParticleCounts) b.m_emitterParticleCounts->ClearUnorderedAccessView(0);
    // Only the entries below the list's counter are ever read.
    if (b.m_respawnList) b.m_respawnList->ResetCounter();
    // The integration counts every live particle on its emitter; it also
    // lists the first emitter's when the list pass can then be left to the
    // others.
    const bool listFirstEmitter = s && b.m_emitterParticleCounts && b.m_emitterOffsetCounts &&
                                  b.m_emitterParticleIndex && OC::HasTechnique(s, "GenerateEmitterOffsetCountsListed") &&
                                  OC::HasTechnique(s, "GenerateOtherEmitterParticlesBuffer") &&
                                  b.GetEmitterListArguments();
    if (withUpdate) {
        if (!IntegrateWithAffector(context, withUpdate, listFirstEmitter)) return false;
    } else {
        std::swap(b.m_positionLife, b.m_previousPositionLife);
        std::swap(b.m_velocityTime, b.m_previousVelocityTime);
        OC::Bind(s, "PREVIOUSPOSITIONLIFEBUFFER", b.m_previousPositionLife);
        OC::Bind(s, "POSITIONLIFEBUFFER", b.m_positionLife);
        OC::Bind(s, "RWPOSITIONLIFEBUFFER", b.m_positionLife);
        OC::Bind(s, "VELOCITYTIMEBUFFER", b.m_previousVelocityTime);
        OC::Bind(s, "RWVELOCITYTIMEBUFFER", b.m_velocityTime);
        OC::Bind(s, "PROPERTYBUFFER", b.m_property);
        OC::Bind(s, "RWPROPERTYBUFFER", b.m_property);
        OC::Bind(s, "COLOURBUFFER", b.m_colour);
        OC::Bind(s, "RWCOLOURBUFFER", b.m_colour);
        OC::Bind(s, "RWMOTIONBUFFER", b.m_motion);
        OC::Bind(s, "AFFECTORVELOCITYBUFFER", b.m_affectorVelocity);
        OC::Bind(s, "RWEMITTERPARTICLECOUNTSBUFFER", b.m_emitterParticleCounts);
        SetUpdateConstants(context, std::clamp(m_system->m_motionSmoothing.GetValue(), 0.0f, 0.995f));
        if (b.m_respawnList) OC::Bind(s, "RWRESPAWNLISTBUFFER", b.m_respawnList);
        OC::Bind(s, "RWEMITTERPARTICLEINDEXBUFFER", listFirstEmitter ? b.m_emitterParticleIndex : nullptr);
        OC::BindUInt(s, "EMITTERLISTFROMUPDATE", listFirstEmitter ? 1u : 0u);
        DispatchOverParticles(context, "UpdateParticles");
        OC::BindUInt(s, "EMITTERLISTFROMUPDATE", 0u);
    }
    // A fused pass sets its constants on the affector's effect, so the update effect gets its own
    // here before the list passes.
    SetUpdateConstants(context, std::clamp(m_system->m_motionSmoothing.GetValue(), 0.0f, 0.995f));

    OC::Bind(s, "VELOCITYTIMEBUFFER", b.m_velocityTime);
    GenerateRespawnList(context);

    ListEmitterParticles(context, listFirstEmitter);
    // Must follow GenerateRespawnList, as the sort is dispatched through the arguments made there.
    MakeRespawnListDeterministic(context);
    return true;
}

// Builds the per-emitter index lists in two passes. The integration's counts become offsets and
// then go back to zero, so the list pass can count afresh while it places particles. With
// firstListed the first emitter's particles are already in place, and an indirect pass handles the
// others.
void ParticleGPUPreRender::ListEmitterParticles(RenderContext* context, bool firstListed)
{
    BaseShader* s = m_updateShader;
    ParticleGPUBufferSet& b = m_buffers;
    OC::Bind(s, "RWEMITTERPARTICLEOFFSETCOUNTSBUFFER", b.m_emitterOffsetCounts);
    OC::Bind(s, "RWEMITTERPARTICLECOUNTSBUFFER", b.m_emitterParticleCounts);
    D3D11::DrawIndirectArgumentBuffer* arguments = firstListed ? b.GetEmitterListArguments() : nullptr;
    if (arguments) {
        // The offsets, the other emitters' counts back to 0 and the list
        // pass's dispatch words in one thread.
        OC::Bind(s, "RWDRAWCALLBUFFER", arguments->GetTwin());
        DispatchOnce(context, "GenerateEmitterOffsetCountsListed");
        // Must come between the pass that writes the twin and the indirect dispatch that reads the
        // arguments.
        arguments->UpdateCountBuffer();
    } else {
        DispatchOnce(context, "GenerateEmitterOffsetCounts");
        if (b.m_emitterParticleCounts) b.m_emitterParticleCounts->ClearUnorderedAccessView(0);
    }
    OC::Bind(s, "POSITIONLIFEBUFFER", b.m_positionLife);
    OC::Bind(s, "PROPERTYBUFFER", b.m_property);
    OC::Bind(s, "RWEMITTERPARTICLECOUNTSBUFFER", b.m_emitterParticleCounts);
    OC::Bind(s, "RWEMITTERPARTICLEOFFSETCOUNTSBUFFER", b.m_emitterOffsetCounts);
    OC::Bind(s, "RWEMITTERPARTICLEINDEXBUFFER", b.m_emitterParticleIndex);
    if (!arguments) {
        DispatchOverParticles(context, "GenerateEmitterParticlesBuffer");
        return;
    }
    D3D11::ShaderTechnique* t = s ? s->GetTechnique("GenerateOtherEmitterParticlesBuffer") : nullptr;
    if (!t || !s->SetTechnique(t)) return;
    // The words cover every particle or none, folded as a pass over them;
    // their padding word names the emitter the integration listed.
    OC::BindUInt(s, "DISPATCHGROUPCOUNT", FoldParticleDispatch(b.m_particleCount).x);
    OC::Bind(s, "RWDRAWCALLBUFFER", arguments->GetTwin());
    s->DispatchAllPassesIndirect(*context, arguments);
    UnbindUnorderedViews();
}

// Turns the list's append counter into dispatch arguments without a read-back: the counter is
// copied to a raw buffer and one group computes the words from it. Each call in a step works from
// the counter as it then stands. Does nothing if the list or either argument buffer is missing.
void ParticleGPUPreRender::GenerateRespawnList(RenderContext* context)
{
    ParticleGPUBufferSet& b = m_buffers;
    if (!b.m_respawnList) return;
    D3D11::DrawIndirectArgumentBuffer* arguments = b.GetRespawnArguments();
    D3D11::RawBuffer* count = b.GetRespawnCountBuffer();
    if (!arguments || !count) return;
    BaseShader* s = m_updateShader;
    b.m_respawnList->CopyCountTo(count);
    BindRaw(s, "RESPAWNCOUNTBUFFER", count);
    OC::BindUInt(s, "NUMPARTICLES", b.m_particleCount);
    OC::Bind(s, "RWDRAWCALLBUFFER", arguments->GetTwin());
    DispatchOnce(context, "GenerateRespawnListDispatchCall");
    arguments->UpdateCountBuffer();
    if (b.m_respawnOffsets) b.m_respawnOffsets->ClearUnorderedAccessView(0);
}

// GPU threads append to the list in an order that can differ from run to run. Three passes sort
// it: indices go into buckets, the bucket offsets are worked out, and the sorted items are written
// back over the list. The list stays as it is when the mode is off or a technique or buffer is
// missing.
void ParticleGPUPreRender::MakeRespawnListDeterministic(RenderContext* context)
{
    ParticleGPUBufferSet& b = m_buffers;
    BaseShader* s = m_updateShader;
    if (!b.m_deterministic || !b.m_respawnList || !s) return;
    for (const char* technique : {"SendIndicesToBuckets", "GenerateBucketOffsets", "SortItemsInBuckets"})
        if (!OC::HasTechnique(s, technique)) return;
    D3D11::DrawIndirectArgumentBuffer* arguments = b.GetRespawnArguments();
    D3D11::RawBuffer* count = b.GetRespawnCountBuffer();
    D3D11::RenderTargetCache* cache = ShadowMapResources::Cache();
    if (!arguments || !count || !cache) return;
    GpuMarker section("MakeParticleRespawnListDeterministic");
    // One bucket for 64 particles, rounded up: 130 particles give 3. The sort below then covers 3
    // x 64 = 192, which is 3 groups, one a bucket.
    const uint32_t buckets = (b.m_particleCount + 63) / 64;
    D3D11::StructuredBuffer* counters = cache->GetStructuredBuffer(buckets, 4, false, false);
    D3D11::StructuredBuffer* slots = cache->GetStructuredBuffer(b.m_particleCount, 4, false, false);
    D3D11::StructuredBuffer* offsets = cache->GetStructuredBuffer(buckets, 4, false, false);
    if (counters && slots && offsets) {
        counters->ClearUnorderedAccessView(0);
        BindRaw(s, "RESPAWNCOUNTBUFFER", count);
        OC::Bind(s, "RESPAWNLISTBUFFER", b.m_respawnList);
        OC::BindUInt(s, "NUMPARTICLES", b.m_particleCount);
        OC::Bind(s, "RWBUCKETCOUNTERBUFFER", counters);
        OC::Bind(s, "RWBUCKETBUFFER", slots);
        if (s->SetTechnique(s->GetTechnique("SendIndicesToBuckets"))) {
            s->DispatchAllPassesIndirect(*context, arguments);
            UnbindUnorderedViews();
        }
        // The sort writes this buffer, so it must not stay bound as an input.
        OC::Bind(s, "RESPAWNLISTBUFFER", nullptr);
        OC::Bind(s, "RWBUCKETCOUNTERBUFFER", counters);
        OC::Bind(s, "RWBUCKETOFFSETBUFFER", offsets);
        DispatchOnce(context, "GenerateBucketOffsets");
        OC::Bind(s, "RWBUCKETCOUNTERBUFFER", counters);
        OC::Bind(s, "RWBUCKETBUFFER", slots);
        OC::Bind(s, "RWBUCKETOFFSETBUFFER", offsets);
        OC::Bind(s, "RWRESPAWNLISTBUFFER", b.m_respawnList);
        DispatchGroups(context, "SortItemsInBuckets", FoldParticleDispatch(buckets * 64));
    }
    ShadowMapResources::GiveBack(counters);
    ShadowMapResources::GiveBack(slots);
    ShadowMapResources::GiveBack(offsets);
}

// Builds the shaded colours from the nodes of pass 0, the system's own kernel and the nodes of
// pass 1, then blends them with the previous ones. With smoothing the new colours go to a fresh
// buffer, so that the old ones stay readable for the blend; if none can be had, the old buffer is
// overwritten and the blend skipped.
void ParticleGPUPreRender::UpdateShading(RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    ParticleGPUBufferSet& b = m_buffers;
    BaseShader* s = m_updateShader;
    float smoothing = std::clamp(m_system->m_shadingSmoothing.GetValue(), 0.0f, 0.99f);
    // With no time passed, blending again would keep moving the colours on a still frame.
    if (b.m_stepDelta == 0.0f) smoothing = 0.0f;
    D3D11::StructuredBuffer* previous = b.m_shadedColour;
    if (smoothing > 0.0f) {
        if (D3D11::RenderTargetCache* cache = ShadowMapResources::Cache())
            if (D3D11::StructuredBuffer* fresh = cache->GetStructuredBuffer(b.m_particleCount, 8, false, false))
                b.m_shadedColour = fresh;
    }
    // The records the emitters registered this step are the ones shaded.
    b.UploadMaterials();
    OC::BindFloat(s, "MASTERALPHA", b.m_masterAlphaScale);
    OC::BindFloat(s, "MASTERBRIGHTNESS", b.m_masterBrightnessScale);
    // The reset to white is only needed when a shading node writes over it
    // before the system's kernel reads it.
    const bool fromWhite = OC::HasTechnique(s, "UpdateShadingFromWhite") &&
                           !m_system->ShadingActsInPass(context, manager, 0);
    if (b.m_shadedColour && !fromWhite) b.m_shadedColour->ClearUnorderedAccessView(kHalfOnes);

    m_system->RunShadingNodes(context, manager, &b, 0);
    if (s) ShadeParticles(context, fromWhite);
    m_system->RunShadingNodes(context, manager, &b, 1);
    if (s && previous && previous != b.m_shadedColour) {
        OC::BindFloat(s, "SHADINGSMOOTHING", smoothing);
        OC::Bind(s, "POSITIONLIFEBUFFER", b.m_positionLife);
        OC::Bind(s, "VELOCITYTIMEBUFFER", b.m_velocityTime);
        OC::Bind(s, "SHADINGCOLOURBUFFER", previous);
        OC::Bind(s, "RWSHADINGCOLOURBUFFER", b.m_shadedColour);
        DispatchOverParticles(context, "SmoothShading");
        // The old buffer goes back to the cache next, so the effect must not keep it bound.
        OC::Bind(s, "SHADINGCOLOURBUFFER", nullptr);
    }
    // The fresh buffer now stays with the set and the old one goes to the cache in its place, even
    // when there was no effect to blend with.
    if (previous && previous != b.m_shadedColour) ShadowMapResources::GiveBack(previous);
}

bool ParticleGPUPreRender::ShadeParticles(RenderContext* context, bool fromWhite)
{
    ParticleGPUBufferSet& b = m_buffers;
    BaseShader* s = m_updateShader;
    if (!s) return false;
    SetUpdateConstants(context, std::clamp(m_system->m_motionSmoothing.GetValue(), 0.0f, 0.995f));
    OC::Bind(s, "POSITIONLIFEBUFFER", b.m_positionLife);
    OC::Bind(s, "VELOCITYTIMEBUFFER", b.m_velocityTime);
    OC::Bind(s, "PROPERTYBUFFER", b.m_property);
    OC::Bind(s, "COLOURBUFFER", b.m_colour);
    OC::Bind(s, "RWSHADINGCOLOURBUFFER", b.m_shadedColour);
    BindMaterials(s, b.m_materialBuffer);
    return DispatchOverParticles(context, fromWhite ? "UpdateShadingFromWhite" : "UpdateShading");
}

// Writes the in-between state of a frame as displacement, so the simulated positions stay
// untouched for the next step. Without an effect or a displacement buffer nothing is written.
void ParticleGPUPreRender::InterpolateParticles(RenderContext* context, float fraction)
{
    ParticleGPUBufferSet& b = m_buffers;
    BaseShader* s = m_updateShader;
    if (!s || !b.m_displacement) return;
    // The pass adds to the displacement nodes' offsets of this frame; a
    // frame without a step wrote none, and what an earlier one left goes.
    if (!b.m_updateEnabled && b.m_displacementWritten) b.m_displacement->ClearUnorderedAccessView(0);
    SetUpdateConstants(context, fraction);
    OC::Bind(s, "PREVIOUSPOSITIONLIFEBUFFER", b.m_previousPositionLife);
    OC::Bind(s, "POSITIONLIFEBUFFER", b.m_positionLife);
    OC::Bind(s, "VELOCITYTIMEBUFFER", b.m_velocityTime);
    OC::Bind(s, "MOTIONBUFFER", b.m_motion);
    OC::Bind(s, "RWDISPLACEMENTBUFFER", b.m_displacement);
    // Makes the next frame clear the buffer first, so that the offsets do not pile up.
    b.m_displacementWritten = true;
    DispatchOverParticles(context, "InterpolateParticles");
}

// Moves the children that follow a particle; the read must come before the transform is set. Step
// calls this on frames that do not advance too, so followers keep up with the system's own
// movement.
void ParticleGPUPreRender::UpdateChildTransforms(RenderContext* context)
{
    for (uint32_t i = 0; i < m_system->GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = m_system->GetChild(i);
        if (!child || !child->IsKindOf(ParentToVertexNode::kTypeId)) continue;
        auto* follower = static_cast<ParentToVertexNode*>(child);
        follower->ReadParticle(context, &m_buffers, nullptr);
        follower->SetWorldTransform(context, m_system);
    }
}

void ParticleGPUPostRender::Execute(RenderContext* context, RenderManager* manager)
{
    if (!m_system) return;
    m_system->RenderNodesPostRender(context, manager);
}

static_assert(ParticleGPUMetricsRender::kPriority > LayerCompositionJob::kPriority,
              "the metrics draw over the composed layers");

void ParticleGPUMetricsRender::Execute(RenderContext* context, RenderManager*)
{
    if (m_system) m_system->DrawMetrics(context);
}

} // namespace Tessarine::Fwd
