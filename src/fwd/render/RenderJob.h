#pragma once
// A unit of GPU work that runs inside the frame: a frame-wide pre- or
// post-render operation, a pre or post job of a render pass, or a lighting
// job. Lists of jobs run sorted by (priority, list index), stably.

#include "core/system/DynamicArray.h"
#include "scenegraph/RenderJob.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class RawBuffer;
class StructuredBuffer;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class RenderContext;
class RenderLayer;
class RenderManager;

class RenderJob : public Scenegraph::RenderJob {
public:
    virtual void Execute(RenderContext* context, RenderManager* manager) = 0;
    // True for a job that never writes a layer's G-buffer or depth (it may
    // read them): a frame whose jobs all say so may keep a layer's G-buffer.
    virtual bool LeavesGBuffer() const { return false; }
};

// Jobs the deferred renderer's light loop reads; the manager keeps each once.
// After a layer's lights the loop calls EvaluateLayer of every job whose
// layer list is empty or holds the layer; after a buffer of points' lights,
// EvaluateLightingBuffer of every job.
class LightingRenderJob : public RenderJob {
public:
    void Execute(RenderContext*, RenderManager*) override {}
    virtual void EvaluateLayer(RenderContext*, RenderManager*, RenderLayer*) {}
    virtual void EvaluateLightingBuffer(D3D11::StructuredBuffer* /*output*/, RenderContext*, RenderManager*,
                                        D3D11::StructuredBuffer* /*points*/, D3D11::RawBuffer* /*pointCount*/,
                                        RenderLayer*, int32_t /*mode*/)
    {
    }
    bool AppliesTo(const RenderLayer* layer) const;

    DynamicArray<RenderLayer*> m_layers;
    void* m_lightLoopSlot = nullptr; // cleared when the frame resets
};

using RenderJobList = DynamicArray<RenderJob*>;

// Orders two jobs by (priority, list index); true when a runs first.
bool CompareRenderJobs(Scenegraph::RenderJob* a, Scenegraph::RenderJob* b);
// Stores the job's position as its list index, appends it, takes a usage and
// a reference: a job released by its owner while queued lives until the list
// lets it go.
void AppendRenderJob(RenderJobList& list, RenderJob* job);
// Gives back every job's usage and reference and empties the list.
void ReleaseRenderJobs(RenderJobList& list);
// Stable sort by (priority, list index): equal keys keep their order.
void SortRenderJobs(RenderJobList& list);
// Runs every job of the list that is not null, in list order.
void ExecuteRenderJobs(RenderJobList& list, RenderContext* context, RenderManager* manager);

} // namespace Tessarine::Fwd
