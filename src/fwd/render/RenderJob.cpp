/*
 * Job lists for one frame: appending numbers a job and takes its usage and reference, sorting
 * orders by priority and then that number, execution walks the result, and releasing gives both
 * counts back.
 */
#include "fwd/render/RenderJob.h"

#include <algorithm>

namespace Tessarine::Fwd {

bool LightingRenderJob::AppliesTo(const RenderLayer* layer) const
{
    if (m_layers.GetCount() == 0) return true;
    for (const RenderLayer* own : m_layers)
        if (own == layer) return true;
    return false;
}

bool CompareRenderJobs(Scenegraph::RenderJob* a, Scenegraph::RenderJob* b)
{
    const int32_t pa = a->GetPriority(), pb = b->GetPriority();
    if (pa != pb) return pa < pb;
    return a->m_listIndex < b->m_listIndex;
}

void AppendRenderJob(RenderJobList& list, RenderJob* job)
{
    job->m_listIndex = list.GetCount();
    list.PushBack(job);
    job->AddUsage();
    job->AddRef(); // a queued job outlives an owner destroyed before the frame's reset
}

void ReleaseRenderJobs(RenderJobList& list)
{
    for (RenderJob* job : list)
        if (job) {
            job->ReleaseUsage();
            job->Release();
        }
    list.SetCount(0);
}

void SortRenderJobs(RenderJobList& list)
{
    // Null entries sort last; they are skipped when the list runs.
    std::stable_sort(list.begin(), list.end(), [](RenderJob* a, RenderJob* b) {
        // A set job goes before a null one, and two nulls compare false both ways. That keeps the
        // strict weak ordering stable_sort requires and keeps null pointers out of
        // CompareRenderJobs, which dereferences both.
        if (!a || !b) return a && !b;
        return CompareRenderJobs(a, b);
    });
}

void ExecuteRenderJobs(RenderJobList& list, RenderContext* context, RenderManager* manager)
{
    for (int32_t i = 0; i < list.GetCount(); ++i)
        if (RenderJob* job = list[i]) job->Execute(context, manager);
}

} // namespace Tessarine::Fwd
