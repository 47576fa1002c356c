#pragma once
// The frame jobs of a cloner. While the scene graph renders, a cloner
// prepares one render job per invocation (a pooled ClonerRenderJob holding
// the clone-instance context it was rendered with, the first record it
// fills in its clone helpers and its world matrix) and queues it as a
// pre-render operation: the job generates the clone records before the
// frame's passes. The clean-up job, queued once per frame as a post-render
// operation, ends the helpers' frame and rewinds the pool. Jobs outlive
// their owner while a list holds them; the owner's destructor detaches them.

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "fwd/familybase/CloneInstanceContext.h"
#include "fwd/render/RenderJob.h"

#include <cstdint>
#include <vector>

namespace Tessarine::Fwd {

class ClonerRenderJob;

// What the jobs call on their cloner.
class ClonerJobOwner {
public:
    // Runs the cloner's generation for the invocation the job recorded.
    virtual void GenerateClones(RenderContext* context, RenderManager* manager, const ClonerRenderJob& job) = 0;
    // Ends the frame: the helpers' EndFrame and the pool's Rewind.
    virtual void EndClonerFrame() = 0;

protected:
    ~ClonerJobOwner() = default;
};

class ClonerRenderJob : public RenderJob {
public:
    explicit ClonerRenderJob(ClonerJobOwner* owner) : m_owner(owner) {}
    // Installs the job's clone-instance context, runs the owner's
    // generation, then resets the context's clone-instance context.
    void Execute(RenderContext* context, RenderManager* manager) override;

    ClonerJobOwner* m_owner;
    CloneInstanceContext m_context; // the one in the render context, clone transform replaced
    uint32_t m_jobIndex = 0;
    uint32_t m_firstRecord = 0; // the helpers' record count when prepared
    Core::Matrix44 m_world;
};

class ClonerCleanupJob : public RenderJob {
public:
    explicit ClonerCleanupJob(ClonerJobOwner* owner) : m_owner(owner) {}
    void Execute(RenderContext* context, RenderManager* manager) override;

    ClonerJobOwner* m_owner;
};

// A cloner's render jobs, reused from frame to frame, and its clean-up job.
class ClonerJobPool {
public:
    explicit ClonerJobPool(ClonerJobOwner* owner);
    // Detaches every job from the owner.
    ~ClonerJobPool();
    ClonerJobPool(const ClonerJobPool&) = delete;
    ClonerJobPool& operator=(const ClonerJobPool&) = delete;

    // The next unused job of this frame (the pool grows when all are used).
    ClonerRenderJob* Next();
    // The next frame starts from the first job again.
    void Rewind() { m_next = 0; }
    uint32_t GetUsedCount() const { return m_next; }
    uint32_t GetPoolSize() const { return uint32_t(m_jobs.size()); }
    // Queues the clean-up job as a post-render operation of the manager
    // unless it is queued already.
    void QueueCleanup(RenderManager* manager);
    ClonerCleanupJob* GetCleanupJob() const { return m_cleanup.Get(); }

private:
    ClonerJobOwner* m_owner;
    std::vector<Core::Ref<ClonerRenderJob>> m_jobs;
    Core::Ref<ClonerCleanupJob> m_cleanup;
    uint32_t m_next = 0;
};

} // namespace Tessarine::Fwd
