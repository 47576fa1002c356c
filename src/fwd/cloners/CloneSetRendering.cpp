/*
 * Carries a cloner through its two halves, drawing and generation, which meet only through the job
 * and the sets recorded in the clone helpers. BeginInvocation notes how many sets the helpers
 * hold, RenderInvocation queues the job and has RenderChildren add sets after that mark, and
 * FinishGeneration later walks the same sets from the mark to fill their matrices. Both halves
 * must therefore split the clones by spawn mode in the same way. The render context is shared with
 * the callers and with nested cloners, so its world matrix and clone-instance context are put back
 * after the children have used them.
 */
#include "fwd/cloners/CloneSetRendering.h"

#include "fwd/cloners/CloneHelpers.h"
#include "fwd/cloners/ClonerBaseNode.h"
#include "fwd/cloners/ClonerJobs.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/GpuMarker.h"
#include "core/system/LogMessage.h"
#include "fwd/render/RenderManager.h"
#include "platform/gpu/Context.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/Node.h"

#include <algorithm>

namespace Tessarine::Fwd::CloneSetRendering {

namespace {
using Cloner = Scenegraph::ClonerNode;
}

Invocation BeginInvocation(RenderContext* context, ClonerJobPool& jobs, const CloneHelpers& helpers,
                           const Core::Matrix44& world)
{
    Invocation invocation;
    // Copied before any child renders, because RenderChildren overwrites the context's clone
    // instances with each set it draws into.
    invocation.m_saved = context->m_cloneInstances;
    context->m_world = world;
    context->UpdateWorldMatrices();
    invocation.m_nested = invocation.m_saved.m_transformBuffer != nullptr;
    invocation.m_cloneTransform = invocation.m_nested ? invocation.m_saved.m_transform : context->m_world;
    ClonerRenderJob* job = jobs.Next();
    job->m_context = invocation.m_saved;
    job->m_context.m_transform = invocation.m_cloneTransform;
    // The index the first set of this invocation will get, so it must be read before
    // RenderChildren adds any. With 3 sets already held, a second rendering of the same cloner
    // starts at 3 and leaves sets 0 to 2 alone.
    job->m_firstRecord = helpers.GetNumContexts();
    job->m_world = world;
    invocation.m_job = job;
    return invocation;
}

void RenderInvocation(Scenegraph::Node& cloner, RenderContext* context, RenderManager* manager,
                      CloneHelpers& helpers, const Invocation& invocation, int32_t spawnMode, uint32_t capacity,
                      bool colours, const float uvDeltas[8], uint32_t uvDeltaStride, const Core::Matrix44& world,
                      const char* source)
{
    std::vector<Scenegraph::BaseNode*> children;
    if (Cloner::CollectCloneableChildren(cloner, children) == 0) {
        if (helpers.TakeNoChildrenReport())
            TESS_LOG(Core::LogLevel::Warning, source, "numCloneableChildren")
                << "\"" << cloner.GetName() << "\" has no children to clone: nothing drawn";
    } else {
        // Queued before the children render, so a cloner among them that also draws through here
        // queues its job after this one.
        manager->AddPreRenderOperation(invocation.m_job);
        Cloner::PushActiveCloner(&cloner);
        // The state is saved before the write and restored after the children, which gives an
        // enclosing cloner its own UV deltas and stride back.
        const Cloner::CloneDrawState drawState = Cloner::SaveCloneDrawState(*context);
        Cloner::WriteCloneDrawState(*context, uvDeltas, uvDeltaStride);
        RenderChildren(cloner, context, manager, helpers, children, spawnMode, capacity, colours,
                       invocation.m_cloneTransform, world);
        Cloner::RestoreCloneDrawState(*context, drawState);
        Cloner::PopActiveCloner();
    }
    context->m_cloneInstances = invocation.m_saved;
}

void FinishGeneration(Scenegraph::BaseNode& cloner, const Scenegraph::NodeInput& effectors, RenderContext* context,
                      RenderManager* manager, CloneHelpers& helpers, const ClonerRenderJob& job,
                      const CloneInstanceContext& saved, bool multiply, uint32_t children, int32_t spawnMode,
                      D3D11::StructuredBuffer*& records, D3D11::StructuredBuffer*& count, Core::Matrix44 world,
                      float startTime)
{
    // Generation runs from the job, outside the push made in RenderInvocation, so the cloner goes
    // on the active stack again for the effectors.
    Cloner::PushActiveCloner(&cloner);
    if (saved.m_transformBuffer && multiply) {
        // Goes before the effectors, so that they see one record per parent clone and own clone.
        // Both buffer references may name new buffers afterwards, and those are the ones the
        // caller has to give back.
        helpers.CloneClones(context, records, count, world, saved);
        context->m_cloneInstances.m_transform = saved.m_transform;
        world = saved.m_transform;
    }
    {
        GpuMarker marker("ClonerEffectors");
        Cloner::ApplyEffectors(effectors, context, helpers, records, count, world, startTime);
    }
    GpuMarker marker("ClonerTransforms");
    GenerateTransforms(context, manager, helpers, job, children, spawnMode, records, count);
    Cloner::PopActiveCloner();
}

bool KeepsPreviousTransforms(const RenderManager* manager)
{
    return manager && (manager->m_motionBlur || manager->m_secondColourTarget);
}

void RenderChildren(Scenegraph::BaseNode& cloner, RenderContext* context, RenderManager* manager,
                    CloneHelpers& helpers, const std::vector<Scenegraph::BaseNode*>& children, int32_t spawnMode,
                    uint32_t capacity, bool colours, const Core::Matrix44& cloneTransform,
                    const Core::Matrix44& world)
{
    auto renderInto = [&](Scenegraph::BaseNode* child, const CloneInstanceContext& instances) {
        context->m_cloneInstances = instances;
        child->RenderHierarchy(&cloner, context, manager);
        context->m_world = world;
        context->UpdateWorldMatrices();
    };
    auto borrowSet = [&](CloneInstanceContext& instances) {
        // The current count is the index the next set will take, so this asks whether the last
        // frame had a set there. With 3 previous and 2 current sets, index 2 has a predecessor;
        // with 3 and 3 it has none and no buffer is borrowed.
        const bool previous =
            KeepsPreviousTransforms(manager) && helpers.GetNumPreviousContexts() > helpers.GetNumContexts();
        if (!instances.AllocateBuffers(capacity, colours, previous) || !instances.m_transformBuffer) {
            // A partly borrowed set goes back rather than staying locked.
            instances.Release();
            return false;
        }
        // Must come before AddContext, which stores a copy: a transform set later would not reach
        // the recorded set.
        instances.m_transform = cloneTransform;
        helpers.AddContext(instances);
        return true;
    };
    // One set per child, added in child order, because GenerateTransforms finds a child's set by
    // its position after the first record.
    if (spawnMode == Cloner::kSpawnIterate || spawnMode == Cloner::kSpawnRandom) {
        for (Scenegraph::BaseNode* child : children) {
            CloneInstanceContext instances;
            if (borrowSet(instances)) renderInto(child, instances);
        }
        return;
    }
    CloneInstanceContext instances;
    if (!borrowSet(instances)) return;
    for (Scenegraph::BaseNode* child : children) renderInto(child, instances);
}

void GenerateTransforms(RenderContext* context, RenderManager* manager, CloneHelpers& helpers,
                        const ClonerRenderJob& job, uint32_t children, int32_t spawnMode,
                        D3D11::StructuredBuffer* cloneBuffer, D3D11::StructuredBuffer* countBuffer)
{
    const bool split = spawnMode == Cloner::kSpawnIterate || spawnMode == Cloner::kSpawnRandom;
    // With three children and a first record of 5, sets 5, 6 and 7 take offsets 0, 1 and 2 at
    // stride 3. Unsplit, set 5 alone takes every clone at offset 0 and stride 1.
    const uint32_t stride = split ? std::max(1u, children) : 1u;
    const uint32_t sets = split ? children : 1u;
    for (uint32_t i = 0; i < sets; ++i) {
        const uint32_t index = job.m_firstRecord + i;
        const CloneInstanceContext* held = helpers.GetContext(index);
        if (!held) continue;
        CloneInstanceContext record = *held;
        // GenerateCloneTransforms needs the cloner's world in the context, so it is set again
        // before each set.
        context->m_world = job.m_world;
        context->UpdateWorldMatrices();
        // Colours follow what the set actually borrowed while drawing, not the node's present
        // settings.
        helpers.GenerateCloneTransforms(context, record, cloneBuffer, split ? i : 0u, stride, countBuffer,
                                        record.m_colourBuffer != nullptr, spawnMode);
        if (KeepsPreviousTransforms(manager))
            if (const CloneInstanceContext* previous = helpers.GetPreviousContext(index))
                helpers.RemapToCurrentFrameIndices(context, record, *previous);
    }
}

uint32_t NestedCapacity(uint64_t cells, uint32_t parentInstances)
{
    // Limited while still 64 bits wide, so a huge cell count cannot wrap when narrowed. 100 cells
    // give 112, and under a parent with 1,024 instances 114,688.
    const uint64_t own = Cloner::RoundUpTo16(uint32_t(std::min<uint64_t>(cells, Cloner::kMaxClones)));
    if (parentInstances == 0) return uint32_t(own);
    return uint32_t(std::min<uint64_t>(own * parentInstances, Cloner::kMaxNestedRecords));
}

D3D11::StructuredBuffer* BorrowRecords(uint32_t count, bool counter)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!cache || count == 0) return nullptr;
    D3D11::StructuredBuffer* buffer = cache->GetStructuredBuffer(count, CloneHelpers::kCloneRecordSize, false, counter);
    // A buffer from the cache can carry the count of its last user, and appending would continue
    // from there.
    if (buffer && counter) buffer->ResetCounter();
    return buffer;
}

bool RunGroups(BaseShader* effect, const char* technique, uint32_t x, uint32_t y, uint32_t z,
               RenderContext* context)
{
    if (!effect || !context) return false;
    D3D11::ShaderTechnique* t = effect->GetTechnique(technique);
    if (!t || !effect->SetTechnique(t)) return false;
    // A zero dimension skips the dispatch but still counts as success: the result only tells
    // whether the technique could be selected.
    if (x && y && z) effect->DispatchAllPasses(*context, x, y, z);
    if (Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
        // Direct3D 11 does not let a resource be read by a shader while it is bound for unordered
        // writing, so the slots are emptied before later passes read the results.
        Platform::Gpu::UnorderedAccessView* none[8] = {};
        gpu->CSSetUnorderedAccessViews(0, 8, none, nullptr);
    }
    return true;
}

} // namespace Tessarine::Fwd::CloneSetRendering
