#pragma once
// A unit of GPU work that runs inside the frame: a frame-wide pre- or
// post-render operation, a pre or post job of a render pass, or a lighting
// job. Lists of jobs run sorted by (priority, list index), stably.

#include "core/system/DynamicArray.h"
#include "scenegraph/RenderJob.h"

namespace Tessarine::Fwd {

class RenderContext;
class RenderManager;

class RenderJob : public Scenegraph::RenderJob {
public:
    virtual void Execute(RenderContext* context, RenderManager* manager) = 0;
};

// Jobs the deferred renderer's light loop reads; the manager keeps each once.
class LightingRenderJob : public RenderJob {
public:
    void* m_lightLoopSlot = nullptr; // cleared when the frame resets
};

using RenderJobList = DynamicArray<RenderJob*>;

// Orders two jobs by (priority, list index); true when a runs first.
bool CompareRenderJobs(Scenegraph::RenderJob* a, Scenegraph::RenderJob* b);
// Stores the job's position as its list index, appends it, takes a usage.
void AppendRenderJob(RenderJobList& list, RenderJob* job);
// Gives back every job's usage and empties the list.
void ReleaseRenderJobs(RenderJobList& list);
// Stable sort by (priority, list index): equal keys keep their order.
void SortRenderJobs(RenderJobList& list);
// Runs every job of the list that is not null, in list order.
void ExecuteRenderJobs(RenderJobList& list, RenderContext* context, RenderManager* manager);

} // namespace Tessarine::Fwd
