/*
 * Gathers the particle nodes below one system into six lists, queues the system's jobs each frame
 * and drives the listed nodes when those jobs call back. SetParticleCount has to come first,
 * because it makes the jobs; until then Render queues nothing. Render copies the frame's settings
 * into the pre-render job, and the jobs reach the node again through their m_system pointer. The
 * runners hand the listed nodes the job's buffer set and share one render context, whose world
 * matrix and local time they set for the node being called. The lists hold plain pointers filled
 * by CollectNodes, so a changed hierarchy needs a new walk before the next runner uses them.
 */
#include "fwd/particles/ParticleGPUNode.h"

#include "d3d11/BitmapText.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/fields/BaseObjectDeformerNode.h"
#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particles/ParticleGPUAffectorNode.h"
#include "fwd/particles/ParticleGPUDisplacementNode.h"
#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "fwd/particles/ParticleGPUEventNode.h"
#include "fwd/particles/ParticleGPUJobs.h"
#include "fwd/particles/ParticleGPUPointAffectorNode.h"
#include "fwd/particles/ParticleGPURenderNode.h"
#include "fwd/particles/ParticleGPUShadingNode.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "scenegraph/BaseRenderManager.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUNode", kParticleGPUNodeParameters);

} // namespace

namespace {

// Render hangs the post-lighting job on the first of these two passes that the manager has: after
// the rendering of this one, or before the rendering of the fallback.
constexpr int32_t kPostLightingPass = -5;
constexpr int32_t kFallbackPass = 1;
constexpr float kMetricColour[4] = {0.6f, 1.0f, 0.6f, 1.0f};

bool Contains(const DynamicArray<Scenegraph::BaseNode*>& list, const Scenegraph::BaseNode* node)
{
    for (int32_t i = 0; i < list.GetCount(); ++i)
        if (list[i] == node) return true;
    return false;
}

// False when the node is listed already (reached by a second path): what
// it recorded on the first path stays.
bool AddOnce(DynamicArray<Scenegraph::BaseNode*>& list, Scenegraph::BaseNode* node)
{
    // The first path wins: callers record the owning emitter only when this returns true, so a
    // node reachable twice keeps its first owner.
    if (Contains(list, node)) return false;
    list.PushBack(node);
    return true;
}

// Null goes in and comes out as null, which lets CollectNodes pass a missing nearest emitter
// straight through. The loops over m_emitters use the result unchecked, because CollectNodes adds
// only nodes of this kind to that list.
ParticleGPUEmitterNode* AsEmitter(Scenegraph::BaseNode* node)
{
    return node && node->IsKindOf(ParticleGPUKind::kEmitter) ? static_cast<ParticleGPUEmitterNode*>(node) : nullptr;
}

ParticleGPURenderNode* AsRenderer(Scenegraph::BaseNode* node)
{
    return node && node->IsKindOf(ParticleGPUKind::kRender) ? static_cast<ParticleGPURenderNode*>(node) : nullptr;
}

ParticleGPUAffectorNode* AsAffector(Scenegraph::BaseNode* node)
{
    return node && node->IsKindOf(ParticleGPUKind::kAffector) ? static_cast<ParticleGPUAffectorNode*>(node)
                                                              : nullptr;
}

template <class Job>
void ReleaseJob(Job*& job)
{
    if (job) {
        job->m_system = nullptr; // a queued job may outlive the system
        // Comes after the write above, since this may drop the last reference and end the job.
        job->Release();
    }
    job = nullptr;
}

} // namespace

// One text object serves all systems that draw metrics. The count beside it is the number of nodes
// holding it, not the object's own reference count; DrawMetrics raises it and the destructor
// lowers it.
D3D11::BitmapText* ParticleGPUNode::m_overlayText = nullptr;
int32_t ParticleGPUNode::m_overlayTextReferences = 0;

ParticleGPUNode::ParticleGPUNode() { Scenegraph::NameParameters(*this, kParticleGPUNodeParameters); }

ParticleGPUNode::~ParticleGPUNode()
{
    ReleaseJob(m_preRender);
    ReleaseJob(m_postRender);
    ReleaseJob(m_metricsRender);
    ReleaseJob(m_preLighting);
    ReleaseJob(m_postLighting);
    if (m_defaultUpdateShader) ReleaseObjectEffect(ObjectEffect::kParticleUpdate);
    // The holder flag is tested first, so a node that never drew metrics leaves the count alone.
    // The last holder releases the text and clears the pointer, and a later system can then create
    // it anew.
    if (m_holdsOverlayText && --m_overlayTextReferences == 0 && m_overlayText) {
        m_overlayText->Release();
        m_overlayText = nullptr;
    }
}

void ParticleGPUNode::Initialise(Scenegraph::BaseNode* parent)
{
    Node::Initialise(parent);
    CollectNodes();
}

void ParticleGPUNode::RenderChildren(Scenegraph::BaseNode*, Scenegraph::RenderContext* context,
                                     Scenegraph::BaseRenderManager* manager)
{
    // Push and pop have to stay paired, so the loop skips unwanted children with continue and has
    // no early return.
    context->PushNode(this);
    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = GetChild(i);
        if (!CheckChild(child) || child->IsKindOf(BasePostProcessNode::kTypeId)) continue;
        child->RenderHierarchy(this, context, manager);
    }
    context->PopNode();
}

void ParticleGPUNode::Render(Scenegraph::RenderContext* sceneContext, Scenegraph::BaseRenderManager* baseManager)
{
    // The five jobs are made together in SetParticleCount, so testing the pre-render job covers
    // the other four used below.
    if (!m_enabled || !m_preRender || !sceneContext) return;
    auto* context = static_cast<RenderContext*>(sceneContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    // Tried again each frame until a device exists and the effect is acquired. The pointer also
    // records that a reference is held, which the destructor gives back.
    if (!m_defaultUpdateShader && D3D11::RenderDevice::GetInstance())
        m_defaultUpdateShader = AcquireObjectEffect(ObjectEffect::kParticleUpdate);
    // The replacement effect wins over the shared one. The result may still be null;
    // ReadBackEmitterCounts checks for that before it touches the counts.
    BaseShader* shader = m_updateShader ? m_updateShader : m_defaultUpdateShader;

    for (int32_t i = 0; i < m_renderNodes.GetCount(); ++i)
        AsRenderer(m_renderNodes[i])->m_preRenderPriority = ParticleGPURenderNode::kSystemPreRenderPriority;
    m_preRender->m_system = this;
    m_preLighting->m_system = this;
    m_postLighting->m_system = this;
    // Absolute time, the clock ResetIfTimeJumped compares against; the job's m_localTime below is
    // the context's local time instead.
    m_lastRenderTime = context->m_absoluteTime;
    m_preRender->m_currentTransform = m_worldMatrix;

    // The settings are sampled here, while the system's local time is current, and the job carries
    // the values until it runs.
    m_preRender->m_localTime = context->m_time;
    m_preRender->m_prerollTime = m_prerollTime.GetValue();
    m_preRender->m_updateShader = shader;
    m_preRender->m_velocityDampening = m_physicsVelocityDampening.GetValue();
    m_preRender->m_fixedUpdate = m_fixedUpdateEnabled;
    m_preRender->m_fixedUpdateRate = m_fixedUpdateRate.GetValue();
    m_preRender->m_fixedUpdateMode = m_fixedUpdateMode;
    m_preRender->m_deterministic = m_deterministic;

    // While the pre-render job is still in use, another Render call refreshes the fields above but
    // queues nothing again. This one count also guards the two lighting jobs, which are queued
    // together with it.
    if (manager && m_preRender->GetUsageCount() == 0) {
        manager->AddPreRenderOperation(m_preRender);
        manager->AddPreRenderOperation(m_preLighting);
        // With neither pass present the post-lighting job is simply not queued this frame.
        if (RenderPass* pass = manager->GetRenderPass(kPostLightingPass)) pass->AddPostRenderJob(m_postLighting);
        else if (RenderPass* fallback = manager->GetRenderPass(kFallbackPass))
            fallback->AddPreRenderJob(m_postLighting);
    }
    m_postRender->m_system = this;
    if (manager && m_postRender->GetUsageCount() == 0) manager->AddPostRenderOperation(m_postRender);
    m_metricsRender->m_system = this;
    if (manager && m_showMetrics && m_metricsRender->GetUsageCount() == 0)
        manager->AddPostRenderOperation(m_metricsRender);
    m_preRender->m_priority = ParticleGPUPreRender::kDefaultPriority + SourceStepDepth(0);
}

// Returns the length of the longest chain of source systems, found by recursion. If A reads B and
// B reads C, then C gives 0, B gives 1 and A gives 2, so A's job gets its default priority plus 2.
// The argument counts recursion levels and starts at 0; the result lies between 0 and
// kMaxSourceStepDepth. Two systems that read each other both reach the bound and return 8, which
// leaves their priorities equal.
int32_t ParticleGPUNode::SourceStepDepth(int32_t depth) const
{
    // A loop of sources ends at the bound: those systems keep the order the
    // scene gives them.
    if (depth >= kMaxSourceStepDepth) return 0;
    int32_t deepest = 0;
    for (int32_t i = 0; i < m_affectors.GetCount(); ++i) {
        // Only point affectors can name a source system, and just the first node of the source is
        // looked at. The affector's enabled flag and time range are not considered, so the order
        // stays the same while an affector is switched on and off.
        const auto* affector = dynamic_cast<const ParticleGPUPointAffectorNode*>(m_affectors[i]);
        Scenegraph::BaseNode* source = affector && affector->HasSource() ? affector->m_pointSource.GetNode(0) : nullptr;
        // A system reading its own particles needs no earlier step, and a source that is not a
        // particle system has none.
        if (!source || source == this || !source->IsKindOf(kTypeId)) continue;
        deepest = std::max(deepest, 1 + static_cast<const ParticleGPUNode*>(source)->SourceStepDepth(depth + 1));
    }
    return deepest;
}

void ParticleGPUNode::SetParticleCount(uint32_t count)
{
    if (!m_preRender) {
        m_preRender = new ParticleGPUPreRender();
        m_postRender = new ParticleGPUPostRender();
        m_metricsRender = new ParticleGPUMetricsRender();
        m_preLighting = new ParticleGPUPreLightingRender();
        m_postLighting = new ParticleGPUPostLightingRender();
    }
    // Nothing is allocated here. The old buffers and the nodes' frame resources go first, then the
    // new count and the restart flag are left on the job. The nodes reached are those of the last
    // CollectNodes.
    m_preRender->m_buffers.Release();
    ReleaseCollectedFrameResources();
    m_preRender->m_requestedCount = count;
    m_preRender->m_system = this;
    m_preRender->m_reset = 1;
}

void ParticleGPUNode::ResetSimulation()
{
    if (m_preRender) m_preRender->m_reset = 1;
    ReleaseSimulationBuffers();
}

void ParticleGPUNode::ReleaseSimulationBuffers()
{
    if (m_preRender) m_preRender->m_buffers.Release();
    ReleaseCollectedFrameResources();
}

void ParticleGPUNode::ResetIfTimeJumped(double time)
{
    // Both limits are exclusive. With a last render time of 100 s, a time of 70 gives -30 and
    // keeps the simulation, 65 gives -35 and resets it, and 151 gives 51 and resets it. The last
    // render time is 0 until the first frame renders, so a first call with 60 resets as well. The
    // caller has to pass absolute time.
    const double jump = time - m_lastRenderTime;
    if (jump < kMaxBackwardJump || jump > kMaxForwardJump) ResetSimulation();
}

bool ParticleGPUNode::CaptureCacheFrame(ParticleCacheRecorder*)
{
    // The recorder reads the buffer set itself; the system only vouches
    // that there is one.
    return m_preRender != nullptr;
}

// ---- gathering

void ParticleGPUNode::CollectNodes()
{
    DynamicArray<Scenegraph::BaseNode*>* lists[] = {&m_emitters,     &m_affectors,         &m_eventNodes,
                                                    &m_shadingNodes, &m_displacementNodes, &m_renderNodes};
    // Emptied before the walk, because AddOnce would otherwise take nodes of the previous walk as
    // already listed and leave their owners unrecorded.
    for (auto* list : lists) list->SetCount(0);
    for (uint32_t i = 0; i < GetNumChildren(); ++i)
        if (Scenegraph::BaseNode* child = GetChild(i)) CollectNodes(child, this, nullptr, nullptr);
}

// Walks depth first and passes down the nearest emitter and the nearest event node. For emitter E1
// above event V above emitter E2, E2 is collected with E1 as its parent emitter and V as its event
// node. Another listed particle node between V and E2, such as an affector, breaks the link to V,
// while a plain grouping node or a disabled node passes both on unchanged.
void ParticleGPUNode::CollectNodes(Scenegraph::BaseNode* node, Scenegraph::BaseNode* parent,
                                   Scenegraph::BaseNode* nearestEmitter, Scenegraph::BaseNode* nearestEvent)
{
    // A field node ends the walk for its whole subtree, enabled or not.
    if (node->IsKindOf(ParticleGPUKind::kField)) return;
    Scenegraph::BaseNode* emitterBelow = nearestEmitter;
    Scenegraph::BaseNode* eventBelow = nearestEvent;
    // A disabled node is left out of the lists but its children are still visited, except below a
    // renderer. Enabling it later has no effect on the lists until CollectNodes runs again.
    if (node->m_enabled) {
        if (ParticleGPUEmitterNode* emitter = AsEmitter(node)) {
            if (AddOnce(m_emitters, node)) emitter->SetCollected(this, AsEmitter(nearestEmitter), nearestEvent);
            // Set even when the emitter was listed before, so nodes below it on this path still
            // get it as their nearest emitter.
            emitterBelow = node;
            eventBelow = nullptr;
        } else if (ParticleGPUAffectorNode* affector = AsAffector(node)) {
            if (AddOnce(m_affectors, node)) affector->SetCollected(this, AsEmitter(nearestEmitter));
            eventBelow = nullptr;
        } else if (node->IsKindOf(ParticleGPUKind::kShading)) {
            if (AddOnce(m_shadingNodes, node) && node->IsKindOf(ParticleGPUShadingNode::kTypeId))
                static_cast<ParticleGPUShadingNode*>(node)->SetOwnerEmitter(AsEmitter(nearestEmitter));
            eventBelow = nullptr;
        } else if (node->IsKindOf(ParticleGPUDisplacementNode::kTypeId)) {
            if (AddOnce(m_displacementNodes, node))
                static_cast<ParticleGPUDisplacementNode*>(node)->SetOwnerEmitter(AsEmitter(nearestEmitter));
            eventBelow = nullptr;
        } else if (node->IsKindOf(ParticleGPUKind::kDisplacement) ||
                   (node->IsKindOf(BaseObjectDeformerNode::kTypeId) && parent == this)) {
            // Listed without an owner emitter. An object deformer counts only as a direct child of
            // the system, where it deforms the particles as a whole; one placed deeper is not
            // listed by this branch.
            AddOnce(m_displacementNodes, node);
            eventBelow = nullptr;
        } else if (node->IsKindOf(ParticleGPUKind::kRender)) {
            if (AddOnce(m_renderNodes, node)) AsRenderer(node)->SetParentEmitter(AsEmitter(nearestEmitter));
            eventBelow = nullptr;
        } else if (node->IsKindOf(ParticleGPUKind::kEvent)) {
            if (AddOnce(m_eventNodes, node) && node->IsKindOf(ParticleGPUEventNode::kTypeId))
                static_cast<ParticleGPUEventNode*>(node)->SetParentEmitter(AsEmitter(nearestEmitter));
            // Any event kind becomes the event for the emitters below, though only a
            // ParticleGPUEventNode is told its parent emitter.
            eventBelow = node;
        }
    }
    // A renderer's own children belong to the renderer.
    if (node->IsKindOf(ParticleGPUKind::kRender)) return;
    for (uint32_t i = 0; i < node->GetNumChildren(); ++i)
        if (Scenegraph::BaseNode* child = node->GetChild(i)) CollectNodes(child, node, emitterBelow, eventBelow);
}

void ParticleGPUNode::ReleaseCollectedFrameResources()
{
    // Event and displacement nodes are not asked to release anything.
    for (auto* list : {&m_emitters, &m_affectors, &m_shadingNodes, &m_renderNodes})
        for (int32_t i = 0; i < list->GetCount(); ++i) (*list)[i]->ReleaseFrameResources();
}

// ---- list runners

bool ParticleGPUNode::IsNodeActive(const RenderContext* context, const Scenegraph::BaseRenderManager* manager,
                                   const Scenegraph::BaseNode* node) const
{
    // The manager's override lets nodes outside their time range run; without a manager the range
    // alone decides. The test uses absolute time, so it does not depend on the shift made by
    // AtLocalTime. It ignores m_enabled, which callers test themselves where it matters.
    return (manager && manager->m_renderOutOfRange) || node->IsInRangeAt(context->m_absoluteTime);
}

template <class Call>
void ParticleGPUNode::AtLocalTime(RenderContext* context, Scenegraph::BaseNode* node, Call call)
{
    const float saved = context->m_time;
    // Start times count hundredths of the context's time unit. With the system starting at 500,
    // the node at 300 and a local time of 12, the node sees 12 + 200 * 0.01 = 14, because it
    // started 2 earlier.
    context->m_time = saved + float(m_startTime - node->m_startTime) * 0.01f;
    call();
    // Restored from the saved value rather than by subtracting the shift, so no rounding error
    // builds up over many nodes.
    context->m_time = saved;
}

void ParticleGPUNode::RunEmitters(RenderContext* context, Scenegraph::BaseRenderManager* manager,
                                  ParticleGPUBufferSet* buffers)
{
    if (!context || !buffers) return;
    // Frame queries are opened and closed for each enabled emitter, including those that turn out
    // not to emit below.
    for (int32_t i = 0; i < m_emitters.GetCount(); ++i) {
        ParticleGPUEmitterNode* emitter = AsEmitter(m_emitters[i]);
        if (!emitter->m_enabled) continue;
        emitter->BeginFrameQuery(context);
        emitter->EndFrameQuery(context);
    }
    // The affectors for freshly emitted particles are picked before emission but run at the very
    // end, in the order they were gathered.
    DynamicArray<ParticleGPUAffectorNode*> emittedPass;
    for (int32_t i = 0; i < m_affectors.GetCount(); ++i) {
        ParticleGPUAffectorNode* affector = AsAffector(m_affectors[i]);
        if (!affector->m_enabled) continue;
        affector->NeedsPostPass();
        if (IsNodeActive(context, manager, affector) && affector->RunsInStage(kPassEmitted))
            emittedPass.PushBack(affector);
    }
    buffers->m_systemTransform = m_worldMatrix;
    // Emitters work in the system's space, so the context has to carry its matrix before the first
    // one is called.
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();

    // Each enabled emitter takes the next material record; past the table's
    // last record an emitter has none and does not emit this frame.
    DynamicArray<ParticleGPUEmitterNode*> registered;
    // The time range is not tested here: an enabled emitter outside its range still takes a record
    // and is only kept from emitting further down.
    for (int32_t i = 0; i < m_emitters.GetCount(); ++i) {
        ParticleGPUEmitterNode* emitter = AsEmitter(m_emitters[i]);
        if (!emitter->m_enabled || buffers->m_materialCount >= ParticleGPUBufferSet::kMaxMaterials) continue;
        emitter->RegisterMaterial(buffers);
        registered.PushBack(emitter);
    }
    DynamicArray<ParticleGPUEmitterNode*> kept;
    DynamicArray<uint32_t> counts;
    for (int32_t i = 0; i < m_emitters.GetCount(); ++i) {
        ParticleGPUEmitterNode* emitter = AsEmitter(m_emitters[i]);
        bool isRegistered = false;
        for (int32_t r = 0; r < registered.GetCount() && !isRegistered; ++r) isRegistered = registered[r] == emitter;
        // The animated maximum is compared with 0.5, so values such as 0.4 count as no particles.
        // The loop covers the whole list, so disabled and unregistered emitters reach the else
        // branch too and give up their emission counter.
        if (isRegistered && IsNodeActive(context, manager, emitter) && emitter->IsReady(context) &&
            emitter->m_maxParticleCount.GetValue() > 0.5f) {
            kept.PushBack(emitter);
            counts.PushBack(emitter->GetParticleCount(buffers));
        } else {
            emitter->ReleaseEmissionCounter();
        }
    }
    // Smallest budget first: an entry is exchanged with a later, smaller one.
    for (int32_t i = 0; i < kept.GetCount(); ++i)
        for (int32_t j = i + 1; j < kept.GetCount(); ++j)
            if (counts[j] < counts[i]) {
                std::swap(kept[i], kept[j]);
                std::swap(counts[i], counts[j]);
            }
    // A separate loop, so sort keys and counters are in place for all kept emitters before the
    // first one emits. Emitters triggered by an event are prepared here as well, although the next
    // loop skips them.
    for (int32_t i = 0; i < kept.GetCount(); ++i) {
        kept[i]->UpdateSortKey(context, buffers);
        kept[i]->EnsureEmissionCounter();
    }
    for (int32_t i = 0; i < kept.GetCount(); ++i) {
        ParticleGPUEmitterNode* emitter = kept[i];
        if (emitter->GetEventNode()) continue; // its event node triggers it
        AtLocalTime(context, emitter, [&] { emitter->Emit(context, buffers); });
    }
    for (int32_t i = 0; i < emittedPass.GetCount(); ++i) {
        ParticleGPUAffectorNode* affector = emittedPass[i];
        AtLocalTime(context, affector, [&] { affector->ApplyToEmittedParticles(context, buffers); });
    }
}

void ParticleGPUNode::RunAffectorPass(RenderContext* context, Scenegraph::BaseRenderManager* manager,
                                      ParticleGPUBufferSet* buffers, int32_t passType)
{
    if (!context || !buffers) return;
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    DynamicArray<ParticleGPUAffectorNode*> pass;
    DynamicArray<int32_t> orders;
    // One affector asking for a post pass turns it on for the whole pass.
    bool secondPhase = false;
    for (int32_t i = 0; i < m_affectors.GetCount(); ++i) {
        ParticleGPUAffectorNode* affector = AsAffector(m_affectors[i]);
        if (!affector->m_enabled || !IsNodeActive(context, manager, affector)) continue;
        if (!affector->RunsInStage(passType) || !affector->IsAffectorActive(context)) continue;
        pass.PushBack(affector);
        // Read once per affector and kept beside it, so the sort compares fixed values and does
        // not ask the nodes again.
        orders.PushBack(affector->GetAffectorOrder());
        if (affector->NeedsPostPass()) secondPhase = true;
    }
    // Selection by order, smallest first.
    for (int32_t i = 0; i < pass.GetCount(); ++i)
        for (int32_t j = i + 1; j < pass.GetCount(); ++j)
            if (orders[j] < orders[i]) {
                std::swap(pass[i], pass[j]);
                std::swap(orders[i], orders[j]);
            }
    // All affectors begin before anything acts and end only after everything has acted, so a begin
    // or end call never falls between two affectors' work.
    for (int32_t i = 0; i < pass.GetCount(); ++i) pass[i]->BeginAffectorPass(context, buffers);
    // Emitters that act in this pass go before the affectors. The animated switch counts as on
    // above 0.5, the same threshold GetAffectorWithUpdate uses; the two have to agree.
    if (m_emitters.GetCount() > 0 && m_emissionUpdateActive.GetValue() > 0.5f) {
        for (int32_t i = 0; i < m_emitters.GetCount(); ++i) {
            ParticleGPUEmitterNode* emitter = AsEmitter(m_emitters[i]);
            if (!emitter->m_enabled || !IsNodeActive(context, manager, emitter) || !emitter->IsReady(context) ||
                !emitter->TakesAffectorPass(passType))
                continue;
            AtLocalTime(context, emitter, [&] { emitter->ApplyAffector(context, buffers); });
        }
    }
    for (int32_t i = 0; i < pass.GetCount(); ++i) {
        ParticleGPUAffectorNode* affector = pass[i];
        AtLocalTime(context, affector, [&] {
            if (passType == kPassCollision) affector->ApplyCollision(context, buffers);
            else affector->ApplyAffector(context, buffers);
        });
    }
    // The second phase starts once all affectors have finished the first, and only in the pass
    // before the integration. It runs at the system's local time, not at each affector's.
    if (passType == kPassBeforeUpdate && secondPhase)
        for (int32_t i = 0; i < pass.GetCount(); ++i) pass[i]->ApplyAffectorPostPass(context, buffers);
    for (int32_t i = 0; i < pass.GetCount(); ++i) pass[i]->EndAffectorPass(context, buffers);
    // Event nodes act at the end of the collision pass.
    if (passType != kPassCollision) return;
    // Reached even when no affector took part in the collision pass, so events do not depend on
    // there being one.
    for (int32_t i = 0; i < m_eventNodes.GetCount(); ++i) {
        Scenegraph::BaseNode* node = m_eventNodes[i];
        if (!node->m_enabled || !IsNodeActive(context, manager, node) ||
            !node->IsKindOf(ParticleGPUEventNode::kTypeId))
            continue;
        auto* event = static_cast<ParticleGPUEventNode*>(node);
        AtLocalTime(context, event, [&] { event->ApplyEvent(context, buffers); });
    }
}

ParticleGPUAffectorNode* ParticleGPUNode::GetAffectorWithUpdate(RenderContext* context,
                                                                const Scenegraph::BaseRenderManager* manager)
{
    if (!context) return nullptr;
    ParticleGPUAffectorNode* found = nullptr;
    for (int32_t i = 0; i < m_affectors.GetCount(); ++i) {
        ParticleGPUAffectorNode* affector = AsAffector(m_affectors[i]);
        if (!affector->m_enabled || !IsNodeActive(context, manager, affector)) continue;
        // Tested before IsAffectorActive, so an enabled affector in range that belongs to another
        // stage rules the combined step out even if it is inactive at the moment.
        for (int32_t stage : {kPassEmitted, kPassAfterUpdate, kPassCollision})
            if (affector->RunsInStage(stage)) return nullptr;
        // Inactive affectors of the stage before the update are passed over and do not count: one
        // active and two inactive ones still give a result, two active ones give null.
        if (!affector->RunsInStage(kPassBeforeUpdate) || !affector->IsAffectorActive(context)) continue;
        if (found) return nullptr;
        found = affector;
    }
    // Asked last, once it is certain that a single candidate is left.
    if (!found || found->NeedsPostPass() || !found->CanApplyWithUpdate()) return nullptr;
    for (int32_t i = 0; i < m_eventNodes.GetCount(); ++i)
        if (m_eventNodes[i]->m_enabled && IsNodeActive(context, manager, m_eventNodes[i])) return nullptr;
    // With the emission update switched off, RunAffectorPass calls no emitters, so they cannot
    // stand in the way here.
    if (m_emissionUpdateActive.GetValue() > 0.5f)
        for (int32_t i = 0; i < m_emitters.GetCount(); ++i) {
            ParticleGPUEmitterNode* emitter = AsEmitter(m_emitters[i]);
            if (!emitter->m_enabled || !IsNodeActive(context, manager, emitter)) continue;
            for (int32_t pass : {kPassBeforeUpdate, kPassAfterUpdate, kPassCollision})
                if (emitter->ActsInAffectorPass(pass)) return nullptr;
        }
    return found;
}

bool ParticleGPUNode::ApplyAffectorWithUpdate(RenderContext* context, ParticleGPUBufferSet* buffers,
                                              ParticleGPUAffectorNode* affector, const ParticleUpdateBinding& binding)
{
    if (!context || !buffers || !affector) return false;
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    // The same begin and end bracket as in RunAffectorPass; the end call is made even when the
    // affector reports that it did not run.
    affector->BeginAffectorPass(context, buffers);
    bool ran = false;
    AtLocalTime(context, affector, [&] { ran = affector->ApplyAffectorWithUpdate(context, buffers, binding); });
    affector->EndAffectorPass(context, buffers);
    return ran;
}

void ParticleGPUNode::RunShadingNodes(RenderContext* context, Scenegraph::BaseRenderManager* manager,
                                      ParticleGPUBufferSet* buffers, int32_t phase)
{
    if (!context || !buffers) return;
    // Walk order: each node acts on what the ones before it left.
    for (int32_t i = 0; i < m_shadingNodes.GetCount(); ++i) {
        Scenegraph::BaseNode* node = m_shadingNodes[i];
        if (!node->m_enabled || !IsNodeActive(context, manager, node) ||
            !node->IsKindOf(ParticleGPUShadingNode::kTypeId))
            continue;
        auto* shading = static_cast<ParticleGPUShadingNode*>(node);
        // Set again for each node, so a matrix one shading node leaves in the context does not
        // reach the next. The lines after the loop do the same for whatever uses the context
        // afterwards.
        context->m_world = m_worldMatrix;
        context->UpdateWorldMatrices();
        AtLocalTime(context, shading, [&] { shading->Apply(context, buffers, phase); });
    }
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
}

bool ParticleGPUNode::ShadingActsInPass(const RenderContext* context, const Scenegraph::BaseRenderManager* manager,
                                        int32_t phase) const
{
    // Applies the same filter as RunShadingNodes before asking about the phase. A change to one
    // filter has to be made in the other, or the answer no longer matches what runs.
    for (int32_t i = 0; i < m_shadingNodes.GetCount(); ++i) {
        const Scenegraph::BaseNode* node = m_shadingNodes[i];
        if (node->m_enabled && IsNodeActive(context, manager, node) && node->IsKindOf(ParticleGPUShadingNode::kTypeId) &&
            static_cast<const ParticleGPUShadingNode*>(node)->ActsInPass(phase))
            return true;
    }
    return false;
}

bool ParticleGPUNode::RunDisplacementNodes(RenderContext* context, Scenegraph::BaseRenderManager* manager,
                                           ParticleGPUBufferSet* buffers)
{
    if (!context || !buffers) return false;
    bool ran = false;
    // Nodes are called at the system's local time and with the world matrix the context already
    // holds. Listed nodes of neither type are passed over and do not make the result true.
    for (int32_t i = 0; i < m_displacementNodes.GetCount(); ++i) {
        Scenegraph::BaseNode* node = m_displacementNodes[i];
        if (!IsNodeActive(context, manager, node)) continue;
        if (node->IsKindOf(ParticleGPUDisplacementNode::kTypeId)) {
            static_cast<ParticleGPUDisplacementNode*>(node)->Displace(context, buffers);
            ran = true;
        } else if (node->IsKindOf(BaseObjectDeformerNode::kTypeId)) {
            static_cast<BaseObjectDeformerNode*>(node)->DeformParticles(context, buffers);
            ran = true;
        }
    }
    return ran;
}

void ParticleGPUNode::RenderNodesPreRender(RenderContext* context, Scenegraph::BaseRenderManager* manager,
                                           ParticleGPUBufferSet* buffers)
{
    if (!context || !buffers) return;
    buffers->m_systemTransform = m_worldMatrix;
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    // Every renderer has the set before any renderer's late call, and both
    // before any renderer job of the frame runs.
    DynamicArray<ParticleGPURenderNode*> active;
    // Picked once, so both calls below go to the same renderers.
    for (int32_t i = 0; i < m_renderNodes.GetCount(); ++i)
        if (IsNodeActive(context, manager, m_renderNodes[i])) active.PushBack(AsRenderer(m_renderNodes[i]));
    for (int32_t i = 0; i < active.GetCount(); ++i) active[i]->SetParticleBuffers(context, buffers);
    for (int32_t i = 0; i < active.GetCount(); ++i) active[i]->SetParticleBuffersLate(context, buffers);
}

void ParticleGPUNode::RenderNodesPostRender(RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    if (!context) return;
    for (int32_t i = 0; i < m_renderNodes.GetCount(); ++i)
        if (IsNodeActive(context, manager, m_renderNodes[i]))
            AsRenderer(m_renderNodes[i])->OnParticlePostRender(context);
}

// ---- metrics

void ParticleGPUNode::ReadBackEmitterCounts(ParticleGPUBufferSet* buffers)
{
    // Counts are copied when metrics are shown or when at least one emitter asks for them.
    // Otherwise the method returns before touching the ring, and its counters stand still.
    bool wanted = m_showMetrics != 0;
    for (int32_t i = 0; i < m_emitters.GetCount() && !wanted; ++i) wanted = AsEmitter(m_emitters[i])->WantsEmitterCounts();
    ParticleGPUPreRender* job = m_preRender;
    if (!wanted || !buffers || !buffers->m_emitterParticleCounts || !job || !job->m_updateShader) return;

    // The mask works as a remainder because the ring size is a power of two; kMetricHistory relies
    // on the same rule.
    const uint32_t slot = m_readbackFrameCounter & (kReadbackRing - 1);
    // Staging buffers are made on first use of a slot. If creation fails the slot stays empty and
    // is tried again when the ring comes back to it.
    if (!m_readbackBuffers[slot]) {
        Core::Ref<D3D11::StructuredBuffer> staging(new D3D11::StructuredBuffer());
        if (staging->CreateStaging(buffers->m_emitterParticleCounts->GetElementCount(), 4))
            m_readbackBuffers[slot] = staging;
    }
    if (m_readbackBuffers[slot]) ObjectCompute::Copy(m_readbackBuffers[slot], buffers->m_emitterParticleCounts);

    // Reads the oldest slot, so the GPU has had time to finish the copy. At counter 5 the copy
    // goes to slot 1 and slot 2 is read, which was filled at counter 2: the figures are three
    // calls old.
    if (m_readbackFrameCounter >= kReadbackRing) {
        D3D11::StructuredBuffer* due = m_readbackBuffers[(m_readbackFrameCounter + 1) & (kReadbackRing - 1)];
        const auto* counts = due ? static_cast<const uint32_t*>(due->LockRead(false)) : nullptr;
        // If the buffer cannot be locked, the previous figures and the sample counter stay as they
        // are.
        if (counts) {
            const uint32_t available = due->GetElementCount();
            const uint32_t column = m_readbackSampleCounter & (kMetricHistory - 1);
            // Averages only columns already written. At sample counter 2 the value goes to column
            // 2 and three samples count: 100, 200 and 250 give 550 / 3 = 183. From the 32nd sample
            // on the whole history counts, and new values replace the oldest.
            const uint32_t samples = std::min(m_readbackSampleCounter + 1, kMetricHistory);
            uint32_t lines = 0;
            for (int32_t i = 0; i < m_emitters.GetCount() && lines < kMaxMetricEmitters; ++i) {
                ParticleGPUEmitterNode* emitter = AsEmitter(m_emitters[i]);
                const uint32_t index = emitter->GetMaterialIndex();
                // The material index selects the emitter's entry in the counts, so it has to lie
                // within the buffer that was read. Emitters outside the limits get no row, and the
                // rows stay packed.
                if (index < 1 || index > 255 || index >= available) continue;
                EmitterMetrics& row = m_metrics[lines++];
                row.m_name = emitter->GetName();
                row.m_requested = emitter->GetParticleCount(buffers);
                row.m_active = counts[index];
                row.m_history[column] = row.m_active;
                // 64 bits wide, since 32 counts of 32 bits each could overflow a narrower sum.
                uint64_t sum = 0;
                for (uint32_t h = 0; h < samples; ++h) sum += row.m_history[h];
                row.m_average = uint32_t(sum / samples);
                emitter->m_numParticlesActive.SetDefault(float(row.m_active));
            }
            ++m_readbackSampleCounter;
            m_metricLineCount = lines;
            // The next call copies into this very slot, so it has to be unlocked by then. The
            // counts pointer is not used past this point.
            due->Unlock();
        }
    }
    ++m_readbackFrameCounter;
}

void ParticleGPUNode::DrawMetrics(RenderContext*)
{
    if (!m_showMetrics || m_metricLineCount == 0 || !D3D11::RenderDevice::GetInstance()) return;
    // A node takes its share of the text once and keeps it until it is destroyed, even if metrics
    // are switched off. If creation fails nothing is held, and the next draw tries again.
    if (!m_holdsOverlayText) {
        if (!m_overlayText) {
            auto* text = new D3D11::BitmapText();
            if (!text->Create("Courier New", 16)) {
                text->Release();
                return;
            }
            m_overlayText = text;
        }
        ++m_overlayTextReferences;
        m_holdsOverlayText = true;
    }
    // Places the block so that its last line lands at -0.85 whatever the number of lines. Three
    // lines start at 0.15 - 0.9 = -0.75 and go on at -0.80 and -0.85.
    float y = float(m_metricLineCount) * 0.05f - 0.9f;
    char line[512];
    for (uint32_t i = 0; i < m_metricLineCount; ++i, y -= 0.05f) {
        const EmitterMetrics& row = m_metrics[i];
        // An overlong emitter name is cut at the buffer's size, with the line still terminated.
        std::snprintf(line, sizeof(line), "%s : %7d req, %7d active (%7d avg)", row.m_name.c_str(),
                      int(row.m_requested), int(row.m_active), int(row.m_average));
        m_overlayText->AddText(line, -0.4f, y, kMetricColour, 1.0f);
    }
    m_overlayText->Render();
}

ParticleGPUBufferSet* ParticleGPUNode::GetBufferSet() const
{
    // The set belongs to the job, so the pointer must not be kept beyond the life of this node.
    return m_preRender ? &m_preRender->GetBufferSet() : nullptr;
}

} // namespace Tessarine::Fwd
