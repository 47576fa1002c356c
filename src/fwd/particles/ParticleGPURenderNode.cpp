/*
 * Gives GPU particle renderers their common frame: queuing work, choosing emitters and binding
 * buffers. Render clears the last buffer set, queues the jobs and adds a render element; the
 * particle system then supplies the new set, and the jobs and DrawPass use it. The jobs only
 * forward to the renderer's Execute operations, which do nothing here until a derived class
 * overrides them. A draw in the main pass starts with BeginMainPass, which depends on the set
 * having arrived after Render.
 */
#include "fwd/particles/ParticleGPURenderNode.h"

#include "core/system/LogMessage.h"
#include "d3d11/ShaderParam.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "scenegraph/lights/LightNode.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPURenderNodeListed =
        Scenegraph::ListParameterTable("ParticleGPURenderNode", kParticleGPURenderNodeParameters);

} // namespace

namespace {

// Checks the kind before the cast, so a null or foreign node gives null and the callers can simply
// skip it.
ParticleGPUEmitterNode* RendererEmitterOf(Scenegraph::BaseNode* node)
{
    return node && node->IsKindOf(ParticleGPUKind::kEmitter) ? static_cast<ParticleGPUEmitterNode*>(node) : nullptr;
}

} // namespace

// ---- jobs

int32_t ParticleGPURenderJob::GetPriority()
{
    switch (m_phase) {
    // The renderer may be null here, because its destructor clears the pointer in jobs that
    // outlive it; the default priority then stands in.
    case kPreRender: return m_renderer ? m_renderer->m_preRenderPriority : ParticleGPURenderNode::kDefaultPreRenderPriority;
    case kPostLighting: return kPostLightingPriority;
    default: return kPostRenderPriority;
    }
}

void ParticleGPURenderJob::Execute(RenderContext* context, RenderManager* manager)
{
    // A job left in a list after its renderer is gone does nothing.
    if (!m_renderer) return;
    switch (m_phase) {
    case kPreRender: m_renderer->ExecutePreRender(context, manager); break;
    case kPostLighting: m_renderer->ExecutePostLighting(context, manager); break;
    default: m_renderer->ExecutePostRender(context, manager); break;
    }
}

// ---- renderer

ParticleGPURenderNode::ParticleGPURenderNode()
{
    // Restricts the links to emitters; the queries still check each node's kind before casting it.
    m_renderedEmitters.AddAcceptedType(ParticleGPUKind::kEmitter);
    Scenegraph::DeclareParameters(*this, kParticleGPURenderNodeParameters);
}

ParticleGPURenderNode::~ParticleGPURenderNode()
{
    // A job that outlives the renderer in a list must not call back.
    for (ParticleGPURenderJob* job : {m_preRender.Get(), m_postLighting.Get(), m_postRender.Get()})
        if (job) job->m_renderer = nullptr;
}

void ParticleGPURenderNode::SetJobs(ParticleGPURenderJob* preRender, ParticleGPURenderJob* postLighting,
                                    ParticleGPURenderJob* postRender)
{
    // The references keep the jobs alive for the renderer, while each job points back with a plain
    // pointer. Owning references both ways would form a cycle that never frees either.
    m_preRender = Core::Ref<ParticleGPURenderJob>(preRender);
    m_postLighting = Core::Ref<ParticleGPURenderJob>(postLighting);
    m_postRender = Core::Ref<ParticleGPURenderJob>(postRender);
}

int32_t ParticleGPURenderNode::GetMainRenderPass()
{
    return kMainPass;
}

bool ParticleGPURenderNode::WantsRenderPass(int32_t passType)
{
    // Asks the virtual GetMainRenderPass, so a derived class that moves its main pass need not
    // override this as well.
    return passType == GetMainRenderPass();
}

void ParticleGPURenderNode::SetParticleBuffers(RenderContext*, ParticleGPUBufferSet* buffers)
{
    // Only the pointer is kept, so the set must stay alive until the next Render clears it.
    m_particleBuffers = buffers;
}

void ParticleGPURenderNode::SetParticleBuffersLate(RenderContext*, ParticleGPUBufferSet* buffers)
{
    m_particleBuffers = buffers;
}

void ParticleGPURenderNode::OnParticlePostRender(RenderContext*) {}
void ParticleGPURenderNode::ExecutePreRender(RenderContext*, RenderManager*) {}
void ParticleGPURenderNode::ExecutePostLighting(RenderContext*, RenderManager*) {}
void ParticleGPURenderNode::ExecutePostRender(RenderContext*, RenderManager*) {}
void ParticleGPURenderNode::DrawPass(RenderContext*, int32_t) {}
void ParticleGPURenderNode::DrawShadowMap(RenderContext*) {}
void ParticleGPURenderNode::AfterRender(RenderContext*, RenderManager*) {}

BaseShader* ParticleGPURenderNode::GetActiveShader()
{
    return m_activeShader ? m_activeShader : GetOwnShader();
}

bool ParticleGPURenderNode::GetLightingBounds(float[6])
{
    return false;
}

// ---- queries

uint64_t ParticleGPURenderNode::GetRenderedEmitterMask() const
{
    // Emitters 3 and 35 give bits 3 and 35, so BindEmitterMask sends 8 in the low word and 8 in
    // the high word.
    uint64_t mask = 0;
    auto add = [&mask](const ParticleGPUEmitterNode* emitter) {
        const uint32_t index = emitter->GetMaterialIndex();
        // Shifting a 64-bit value by 64 or more is undefined, so larger indices add no bit. If no
        // other emitter sets one, the result is the mask for all emitters.
        if (index < 64) mask |= uint64_t(1) << index;
    };
    for (uint32_t i = 0; i < m_renderedEmitters.GetNumLinks(); ++i)
        if (ParticleGPUEmitterNode* emitter = RendererEmitterOf(m_renderedEmitters.GetNode(i))) add(emitter);
    if (m_parentEmitter) add(m_parentEmitter);
    return mask ? mask : kAllEmitters;
}

ParticleGPUEmitterNode* ParticleGPURenderNode::GetSingleRenderedEmitter() const
{
    const uint32_t links = m_renderedEmitters.GetNumLinks();
    // Links and the parent are counted as slots, without comparing them: an emitter that is both
    // linked and the parent counts as two and gives null.
    if (links + (m_parentEmitter ? 1u : 0u) != 1) return nullptr;
    // A single link that is empty or not an emitter also gives null, so callers must handle null
    // even with one link.
    if (links == 1) return RendererEmitterOf(m_renderedEmitters.GetNode(0));
    return m_parentEmitter;
}

uint32_t ParticleGPURenderNode::EstimateRenderedParticleCount(const ParticleGPUBufferSet* buffers) const
{
    const uint32_t capacity = buffers ? buffers->m_particleCount : 0;
    uint64_t sum = 0;
    auto add = [&](const ParticleGPUEmitterNode* emitter) {
        const float wanted = std::max(emitter->m_maxParticleCount.GetValue(), 0.0f);
        // Above the capacity (or not a number) the emitter counts as full.
        const uint32_t count = wanted < float(capacity) ? uint32_t(wanted) : capacity;
        // The sum is 64 bits wide so that many full emitters cannot wrap it before the final
        // clamp. With a capacity of 1000, wishes of 300 and 900 add up to 1200 and the result is
        // 1000.
        sum += count;
    };
    for (uint32_t i = 0; i < m_renderedEmitters.GetNumLinks(); ++i)
        if (ParticleGPUEmitterNode* emitter = RendererEmitterOf(m_renderedEmitters.GetNode(i))) add(emitter);
    if (m_parentEmitter) add(m_parentEmitter);
    // A sum of 0 also arises when every candidate asks for fewer than one particle; the full
    // capacity is then returned, not zero.
    if (sum == 0) return capacity;
    return uint32_t(std::min<uint64_t>(sum, capacity));
}

// ---- scene graph

void ParticleGPURenderNode::Render(Scenegraph::RenderContext* sceneContext, Scenegraph::BaseRenderManager* baseManager)
{
    if (!m_enabled || !sceneContext) return;
    TESS_GUARD_VOID(m_preRender, Error, GetLogSource(), "m_preRender",
                    "renderer has no pre-render job");
    auto* context = static_cast<RenderContext*>(sceneContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    // The class effect is stored in the field, so later frames keep it until something writes the
    // field again.
    if (!m_activeShader) m_activeShader = GetOwnShader();
    PrepareRenderDefaults();
    // Cleared before the next exit, so that a frame which queues nothing cannot leave an old set
    // for a later draw.
    m_particleBuffers = nullptr;
    if (!m_activeShader || !manager) return;
    // Render may run several times a frame, for views or instances. The pre-render job's usage
    // count stands for all three jobs: once it is in a list, none is queued again, but each call
    // still adds its own element.
    if (m_preRender->GetUsageCount() == 0) QueueJobs(context, manager);
    manager->AddGPUParticleRenderElement(context, this);
    AfterRender(context, manager);
}

void ParticleGPURenderNode::QueueJobs(RenderContext*, RenderManager* manager)
{
    // The pre-render job is passed on unchecked, because Render has already returned if it is
    // missing. Without a lighting pass it still runs, as a pre-render operation.
    if (RenderPass* lighting = manager->GetRenderPass(kLightingPass)) lighting->AddPostRenderJob(m_preRender);
    else manager->AddPreRenderOperation(m_preRender);
    // The other two jobs have no such fallback: without a main pass they are not queued.
    if (RenderPass* main = manager->GetRenderPass(kMainPass)) {
        if (m_postLighting) main->AddPreRenderJob(m_postLighting);
        if (m_postRender) main->AddPostRenderJob(m_postRender);
    }
}

void ParticleGPURenderNode::RenderChildren(Scenegraph::BaseNode*, Scenegraph::RenderContext* context,
                                           Scenegraph::BaseRenderManager* manager)
{
    // The push and the pop after the loop must stay paired, so a child that fails its check is
    // skipped with continue and not by leaving the function.
    context->PushNode(this);
    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = GetChild(i);
        if (!CheckChild(child)) continue;
        if (child->IsKindOf(Scenegraph::LightNode::kPrime)) child->EvaluateHierarchy(this, context);
        else child->RenderHierarchy(this, context, manager);
    }
    context->PopNode();
}

int32_t ParticleGPURenderNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_renderedEmitters);
    return 1 + Scenegraph::Node::GetNodeInputs(out);
}

// ---- drawing helpers

void ParticleGPURenderNode::BindEmitterMask(BaseShader* effect) const
{
    if (!effect) return;
    const uint64_t mask = GetRenderedEmitterMask();
    // The mask goes out both as two words and as its low word alone, to serve both kinds of
    // effect. An effect that reads only the single word does not see emitters 32 to 63.
    ObjectCompute::BindUInt(effect, "RENDEREDEMITTERMASK0", uint32_t(mask));
    ObjectCompute::BindUInt(effect, "RENDEREDEMITTERMASK1", uint32_t(mask >> 32));
    ObjectCompute::BindUInt(effect, "RENDEREDEMITTERMASK", uint32_t(mask));
}

void ParticleGPURenderNode::BindParticleBuffers(BaseShader* effect, const ParticleGPUBufferSet* buffers) const
{
    if (!effect || !buffers) return;
    using ObjectCompute::Bind;
    Bind(effect, "POSITIONLIFEBUFFER", buffers->m_positionLife);
    Bind(effect, "POSITIONLIFEPREVBUFFER", buffers->m_previousPositionLife);
    Bind(effect, "VELOCITYTIMEBUFFER", buffers->m_velocityTime);
    Bind(effect, "COLOURBUFFER", buffers->m_colour);
    Bind(effect, "PROPERTYBUFFER", buffers->m_property);
    Bind(effect, "MOTIONBUFFER", buffers->m_motion);
    Bind(effect, "PARTICLENORMALBUFFER", buffers->m_particleNormal);
    Bind(effect, "SHADEDCOLOURBUFFER", buffers->m_shadedColour);
    Bind(effect, "DISPLACEMENTBUFFER", buffers->m_displacement);
    Bind(effect, "EMITTERPARTICLEOFFSETCOUNTSBUFFER", buffers->m_emitterOffsetCounts);
    Bind(effect, "EMITTERPARTICLEINDEXBUFFER", buffers->m_emitterParticleIndex);
    // The material table is looked up by variable name, unlike the bindings above, and the lookup
    // gives null when the effect does not declare it.
    if (D3D11::ShaderParam* table = effect->GetVariableByName("ParticleMaterialBuffer"))
        table->SetStructuredBuffer(buffers->m_materialBuffer);
    ObjectCompute::BindFloat(effect, "LUMINANCERANDOMNESS", m_luminanceRandomness.GetValue());
}

void ParticleGPURenderNode::BindBlendState(RenderContext* context, BaseShader* effect, int32_t blendMode)
{
    RenderManager* manager = context ? context->GetRenderManager() : nullptr;
    if (!manager || !effect) return;
    // The addition is unsigned. Mode 0 gives entry 1 and mode -1 wraps to entry 0, while mode -2
    // becomes 4294967295 and is cut to the last entry, as is any mode past the table's end.
    const uint32_t index = std::min(uint32_t(blendMode) + 1u, uint32_t(RenderManager::kBlendStates - 1));
    if (D3D11::ShaderParam* blend = effect->GetVariableByName("CurrentBlendState"))
        blend->SetBlendState(manager->GetBlendState(int32_t(index)));
}

bool ParticleGPURenderNode::BeginMainPass(RenderContext* context, BaseShader* effect, int32_t blendMode)
{
    ParticleGPUBufferSet* buffers = m_particleBuffers;
    // The set is null until the system delivers it after Render, so a draw before that returns
    // false and leaves the context and effect untouched.
    if (!context || !buffers || !effect || !buffers->m_positionLife) return false;
    // The system's transform must be in place before UpdateWorldMatrices derives the other
    // matrices from it. The old world matrix is not saved here, so a caller that needs it must
    // keep it.
    context->m_world = buffers->m_systemTransform;
    context->UpdateWorldMatrices();
    BindEmitterMask(effect);
    BindParticleBuffers(effect, buffers);
    BindBlendState(context, effect, blendMode);
    return true;
}

} // namespace Tessarine::Fwd
