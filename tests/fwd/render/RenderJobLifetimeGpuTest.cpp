// Jobs queued for the frame outlive an owner destroyed before the frame's
// end: the lists hold a reference until they let the job go, the job is
// destroyed once, after the reset, and an orphaned job never calls into its
// gone owner. First with a counting job on the CPU, then with real owners
// (a post effect, the field root, a particle renderer) on the device.
#include "FwdTestSupport.h"

#include "core/system/Ref.h"
#include "fwd/fields/FieldNode.h"
#include "fwd/particles/ParticleGPUSortedPointRenderNode.h"
#include "fwd/postfx/FogScatteringPostProcess.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderJob.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "scenegraph/cameras/BaseCameraNode.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Tessarine;

namespace {

// What the counting jobs and their owners did.
struct JobLifetimeTally {
    int ownerRuns = 0;   // a job reached its owner
    int orphanRuns = 0;  // a job ran with its owner gone
    int destroyed = 0;   // jobs destroyed
};

class JobLifetimeOwner;

// Runs its owner's code while the owner is there; counts its destruction.
class JobLifetimeCountingJob : public Fwd::LightingRenderJob {
public:
    JobLifetimeCountingJob(JobLifetimeOwner* owner, JobLifetimeTally& tally) : m_owner(owner), m_tally(tally) {}
    // The tally is held by reference, so it must outlive the job. The tests declare it before the
    // owner and let the lists go before it leaves scope.
    ~JobLifetimeCountingJob() override { ++m_tally.destroyed; }
    // Defined below JobLifetimeOwner, because its body calls Run and so needs the complete owner
    // type.
    void Execute(Fwd::RenderContext*, Fwd::RenderManager*) override;

    JobLifetimeOwner* m_owner; // cut by the owner's destructor
    JobLifetimeTally& m_tally;
};

// Owns one job the way the engine's nodes do: one reference, the link to
// itself cut before the reference goes.
class JobLifetimeOwner {
public:
    // The job is born with one reference, which belongs to this owner. Passing this from the
    // initialiser list is fine because the job just stores the pointer and does not call through
    // it yet.
    explicit JobLifetimeOwner(JobLifetimeTally& tally) : m_tally(tally), m_job(new JobLifetimeCountingJob(this, tally))
    {
    }
    ~JobLifetimeOwner()
    {
        // The link must be cut before Release: if this was the last reference the job is gone
        // afterwards, and the write would land in freed memory. If a list still holds the job, the
        // null pointer is what its later Execute sees.
        m_job->m_owner = nullptr;
        m_job->Release();
    }
    void Run() { ++m_tally.ownerRuns; }

    JobLifetimeTally& m_tally;
    JobLifetimeCountingJob* m_job;
};

void JobLifetimeCountingJob::Execute(Fwd::RenderContext*, Fwd::RenderManager*)
{
    // The null test is the whole protection of an orphaned job. It takes the other branch and
    // touches the tally alone, which is still alive.
    if (m_owner) m_owner->Run();
    else ++m_tally.orphanRuns;
}

class RenderJobLifetimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_manager = Fwd::RenderManager::Acquire();
        m_context.m_renderManager = m_manager;
        m_context.m_camera = &m_camera;
        // Starts from empty lists, so that the reference counts checked below come from this
        // test's own jobs.
        m_manager->ResetFrame();
    }
    void TearDown() override
    {
        // The reset comes before the manager is released, so that jobs still queued are let go
        // while the manager is certainly there.
        m_manager->ResetFrame();
        m_manager->Release();
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    Scenegraph::BaseCameraNode m_camera;
};

TEST_F(RenderJobLifetimeTest, AJobReleasedWhileQueuedDiesOnceAfterTheResetAndNeverReachesItsOwner)
{
    using Queue = std::function<void(Fwd::RenderManager*, Fwd::RenderJob*)>;
    // Each row queues the same job in a different way and says how many references that adds. The
    // last row puts one job on five lists, which shows that references are counted per entry and
    // not per job.
    const struct {
        const char* name;
        Queue queue;
        int entries; // list entries the job takes
    } cases[] = {
        {"pre-render operation", [](Fwd::RenderManager* m, Fwd::RenderJob* j) { m->AddPreRenderOperation(j); }, 1},
        {"post-render operation", [](Fwd::RenderManager* m, Fwd::RenderJob* j) { m->AddPostRenderOperation(j); }, 1},
        {"pass pre job",
         [](Fwd::RenderManager* m, Fwd::RenderJob* j) { m->GetOrCreateRenderPass(1)->AddPreRenderJob(j); }, 1},
        {"pass post job",
         [](Fwd::RenderManager* m, Fwd::RenderJob* j) { m->GetOrCreateRenderPass(1)->AddPostRenderJob(j); }, 1},
        {"lighting job",
         [](Fwd::RenderManager* m, Fwd::RenderJob* j) {
             // The cast down is valid because the jobs passed in are JobLifetimeCountingJob
             // objects, which derive from LightingRenderJob.
             m->AddLightingJob(static_cast<Fwd::LightingRenderJob*>(j));
         },
         1},
        {"every list at once",
         [](Fwd::RenderManager* m, Fwd::RenderJob* j) {
             m->AddPreRenderOperation(j);
             m->AddPostRenderOperation(j);
             m->GetOrCreateRenderPass(1)->AddPreRenderJob(j);
             m->GetOrCreateRenderPass(1)->AddPostRenderJob(j);
             m->AddLightingJob(static_cast<Fwd::LightingRenderJob*>(j));
         },
         5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_manager->ResetFrame();
        JobLifetimeTally tally;
        auto owner = std::make_unique<JobLifetimeOwner>(tally);
        // A plain pointer without a reference of its own. After the owner is destroyed it stays
        // valid through the lists' references alone, so it must not be used once ResetFrame has
        // run.
        JobLifetimeCountingJob* job = owner->m_job;
        c.queue(m_manager, job);
        // The extra one is the owner's reference: 2 for a single list, 6 when the job is on all
        // five.
        EXPECT_EQ(job->GetRefCount(), 1 + c.entries) << "each list entry holds a reference";
        // The usage count follows the list entries without the owner's reference, so it is one
        // lower than the reference count here.
        EXPECT_EQ(job->GetUsageCount(), uint32_t(c.entries));

        // Destroys the owner while the job is queued. Its destructor cuts the link and drops one
        // reference, so the last case goes from 6 to 5.
        owner.reset();
        EXPECT_EQ(tally.destroyed, 0) << "the lists keep the job alive";
        EXPECT_EQ(job->GetRefCount(), c.entries);

        // The frame runs after the owner's death, which is when a stale owner pointer would be
        // followed. Running the lists does not empty them: the job is still alive afterwards.
        m_manager->PrepareFrame(&m_context);
        m_manager->RenderPreRenderOperations(&m_context);
        m_manager->ExecuteRenderPasses(&m_context);
        m_manager->RenderPostRenderOperations(&m_context);
        EXPECT_EQ(tally.ownerRuns, 0) << "a gone owner is never called";
        EXPECT_EQ(tally.destroyed, 0);

        m_manager->ResetFrame();
        EXPECT_EQ(tally.destroyed, 1) << "the reset lets the job go";
        // A second reset finds nothing left to release. If the first had kept a stale entry, this
        // one would release the job twice.
        m_manager->ResetFrame();
        EXPECT_EQ(tally.destroyed, 1) << "and only once";
    }
}

TEST_F(RenderJobLifetimeTest, AJobWithItsOwnerRunsTheOwnerAndStaysWithTheOwnerAfterTheReset)
{
    JobLifetimeTally tally;
    {
        JobLifetimeOwner owner(tally);
        m_manager->AddPreRenderOperation(owner.m_job);
        m_manager->RenderPreRenderOperations(&m_context);
        EXPECT_EQ(tally.ownerRuns, 1);
        // The job had two references, the owner's and the list's. The reset takes the list's, so
        // one remains and the usage count falls to zero.
        m_manager->ResetFrame();
        EXPECT_EQ(tally.destroyed, 0) << "the owner's reference remains";
        EXPECT_EQ(owner.m_job->GetRefCount(), 1);
        EXPECT_EQ(owner.m_job->GetUsageCount(), 0u);
    }
    // The owner's destructor at the end of the block dropped the last reference, with no list left
    // to delay the destruction.
    EXPECT_EQ(tally.destroyed, 1);
    EXPECT_EQ(tally.orphanRuns, 0);
}

TEST_F(RenderJobLifetimeTest, APassDestroyedWithQueuedJobsLetsThemGo)
{
    JobLifetimeTally tally;
    {
        // Declared before the owners, so it is destroyed after them. When the block ends both
        // owners release first, the pass holds the last reference to each job, and its destructor
        // has to drop them.
        Fwd::RenderPass pass;
        JobLifetimeOwner first(tally), second(tally);
        pass.AddPreRenderJob(first.m_job);
        pass.AddPostRenderJob(second.m_job);
    }
    EXPECT_EQ(tally.destroyed, 2);
}

// ---- real owners on the device

class RenderJobLifetimeGpuTest : public TessTest::FwdGpuFixture {
protected:
    // Every job the frame's lists hold now, each with a reference of ours.
    std::vector<Core::Ref<Fwd::RenderJob>> QueuedJobs()
    {
        std::vector<Core::Ref<Fwd::RenderJob>> jobs;
        // Adds a job once even if several lists hold it. The final check expects a count of
        // exactly 1, which a second reference held here would spoil.
        auto add = [&jobs](Fwd::RenderJob* job) {
            for (const auto& held : jobs)
                if (held.Get() == job) return;
            if (job) jobs.push_back(Core::Ref<Fwd::RenderJob>::Share(job));
        };
        auto take = [&add](const Fwd::RenderJobList& list) {
            for (Fwd::RenderJob* job : list) add(job);
        };
        take(m_manager->GetPreRenderOperations());
        take(m_manager->GetPostRenderOperations());
        // The same pass types that the test gives to BeginFrame. A type without a pass yields null
        // and is skipped.
        for (int32_t type : {0, 1})
            if (Fwd::RenderPass* pass = m_manager->GetRenderPass(type)) {
                take(pass->m_preJobs);
                take(pass->m_postJobs);
            }
        for (int32_t i = 0; i < m_manager->GetLightingJobCount(); ++i)
            add(m_manager->GetLightingJob(i));
        return jobs;
    }

    // The frame's job lists run in frame order; the elements are not drawn.
    void RunQueuedJobs()
    {
        m_manager->RenderPreRenderOperations(m_context.get());
        for (int32_t type : {0, 1})
            if (Fwd::RenderPass* pass = m_manager->GetRenderPass(type)) {
                Fwd::ExecuteRenderJobs(pass->m_preJobs, m_context.get(), m_manager);
                Fwd::ExecuteRenderJobs(pass->m_postJobs, m_context.get(), m_manager);
            }
        m_manager->RenderPostRenderOperations(m_context.get());
    }
};

TEST_F(RenderJobLifetimeGpuTest, RealOwnersDestroyedMidFrameLeaveTheirJobsToTheReset)
{
    const struct {
        const char* name;
        std::function<std::unique_ptr<Scenegraph::BaseNode>()> make;
    } cases[] = {
        {"fog post effect",
         [] {
             auto node = std::make_unique<Fwd::FogScatteringPostProcess>();
             node->m_endTime = 1000;
             return std::unique_ptr<Scenegraph::BaseNode>(std::move(node));
         }},
        {"field root",
         [] {
             auto node = std::make_unique<Fwd::FieldNode>();
             node->m_endTime = 100000;
             node->m_width = node->m_height = 8;
             node->m_visualise = 1;
             return std::unique_ptr<Scenegraph::BaseNode>(std::move(node));
         }},
        {"sorted point particle renderer",
         [] {
             auto node = std::make_unique<Fwd::ParticleGPUSortedPointRenderNode>();
             node->SetEndTime(1000000);
             return std::unique_ptr<Scenegraph::BaseNode>(std::move(node));
         }},
    };
    const float black[4] = {0, 0, 0, 1};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BeginFrame({0, 1}, black);
        m_context->m_deltaTime = 0.04f;
        std::unique_ptr<Scenegraph::BaseNode> node = c.make();
        node->Render(m_context.get(), m_manager);
        std::vector<Core::Ref<Fwd::RenderJob>> jobs = QueuedJobs();
        // Without this the loops below would run over nothing and the case would pass without
        // testing anything.
        ASSERT_FALSE(jobs.empty()) << "the owner queued nothing";

        node.reset();
        // One reference is the test's own, so a count above 1 after the owner's death must come
        // from elsewhere, here the frame's lists.
        for (const auto& job : jobs) EXPECT_GT(job->GetRefCount(), 1) << "a list still holds the job";

        {
            // The capture lasts for this block alone, so messages from the reset and from later
            // cases are not swallowed.
            TessTest::LogCapture log(true); // an orphaned post operation reports its missing effect
            RunQueuedJobs();
        }
        m_manager->ResetFrame();
        // The test's references keep the jobs readable after the reset. A count of 1 shows that
        // the owner and the lists have both let go, so clearing the vector destroys the jobs.
        for (const auto& job : jobs) {
            EXPECT_EQ(job->GetRefCount(), 1) << "only the test's reference is left";
            EXPECT_EQ(job->GetUsageCount(), 0u);
        }
    }
}

} // namespace
