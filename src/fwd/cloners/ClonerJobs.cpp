/*
 * Carries a cloner's work from the scene walk to the two points where the manager runs it. Render
 * jobs are handed out by index from a growing pool, and a single clean-up job calls back to the
 * owner, which rewinds that index.
 */
#include "fwd/cloners/ClonerJobs.h"

#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"

namespace Tessarine::Fwd {

void ClonerRenderJob::Execute(RenderContext* context, RenderManager* manager)
{
    if (!m_owner || !context) return;
    context->m_cloneInstances = m_context;
    m_owner->GenerateClones(context, manager, *this);
    context->m_cloneInstances.Reset();
}

void ClonerCleanupJob::Execute(RenderContext*, RenderManager*)
{
    if (m_owner) m_owner->EndClonerFrame();
}

ClonerJobPool::ClonerJobPool(ClonerJobOwner* owner) : m_owner(owner), m_cleanup(new ClonerCleanupJob(owner)) {}

ClonerJobPool::~ClonerJobPool()
{
    // Jobs still queued run after the owner has gone: they then do nothing.
    for (Core::Ref<ClonerRenderJob>& job : m_jobs) job->m_owner = nullptr;
    m_cleanup->m_owner = nullptr;
}

ClonerRenderJob* ClonerJobPool::Next()
{
    if (m_next == m_jobs.size()) {
        // Capacity goes 16, 32, 64 and so on. The jobs are separate heap objects, so a pointer
        // handed out earlier stays valid when the vector reallocates.
        if (m_jobs.capacity() == m_jobs.size()) m_jobs.reserve(m_jobs.empty() ? 16 : m_jobs.size() * 2);
        m_jobs.emplace_back(new ClonerRenderJob(m_owner));
    }
    ClonerRenderJob* job = m_jobs[m_next].Get();
    job->m_jobIndex = m_next++;
    return job;
}

void ClonerJobPool::QueueCleanup(RenderManager* manager)
{
    if (manager && m_cleanup->GetUsageCount() == 0) manager->AddPostRenderOperation(m_cleanup.Get());
}

} // namespace Tessarine::Fwd
