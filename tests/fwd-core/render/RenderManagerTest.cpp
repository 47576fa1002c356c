// The render manager's frame order without a GPU: pass priorities and
// execution order, job order within a pass and across the frame, the pass
// bound, the missing camera, and what a frame reset gives back.

#include "core/system/Ref.h"
#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderJob.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "scenegraph/cameras/BaseCameraNode.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tessarine;
using TessTest::LogCapture;

// Records "<name>" into a shared log when it runs.
class RecordingJob : public Fwd::RenderJob {
public:
    // Keeps a reference to the log, not a copy, so the vector has to outlive the job.
    RecordingJob(std::vector<std::string>& log, std::string name, int32_t priority)
        : m_log(log), m_name(std::move(name)), m_priority(priority)
    {
    }
    void Execute(Fwd::RenderContext* context, Fwd::RenderManager*) override
    {
        m_log.push_back(m_name);
        context->m_time += 100.0f; // passes must put the time back
    }
    int32_t GetPriority() override { return m_priority; }

    std::vector<std::string>& m_log;
    std::string m_name;
    int32_t m_priority;
};

// Holds the shared manager and a context with a camera, which is enough to run frames without a
// device. Tests register jobs that write their names into m_log, call RunPasses and compare the
// log with the expected order. m_log is declared before m_jobs and so is destroyed after it, which
// keeps the reference inside each job valid.
class RenderManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_manager = Fwd::RenderManager::Acquire();
        m_context.m_renderManager = m_manager;
        // Without a camera a pass logs an error and runs none of its jobs.
        m_context.m_camera = &m_camera;
    }
    void TearDown() override
    {
        // The manager counts a usage on each job registered with it, so it has to let go before
        // the references in m_jobs are dropped.
        m_manager->ResetFrame();
        m_jobs.clear();
        m_manager->Release();
    }
    // The returned pointer is borrowed: m_jobs owns the job until TearDown. Growth of the vector
    // moves the references, not the jobs, so earlier pointers stay valid.
    RecordingJob* Job(const std::string& name, int32_t priority)
    {
        m_jobs.emplace_back(new RecordingJob(m_log, name, priority));
        return m_jobs.back().Get();
    }
    // Follows the order of a real frame: preparation, operations before the passes, the passes,
    // operations after them. ResetFrame is left to the caller, so tests can inspect or rerun the
    // passes.
    void RunPasses()
    {
        m_manager->PrepareFrame(&m_context);
        m_manager->RenderPreRenderOperations(&m_context);
        m_manager->ExecuteRenderPasses(&m_context);
        m_manager->RenderPostRenderOperations(&m_context);
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    Scenegraph::BaseCameraNode m_camera;
    std::vector<std::string> m_log;
    std::vector<Core::Ref<RecordingJob>> m_jobs;
};

TEST_F(RenderManagerTest, PriorityTable)
{
    // Several rows follow a pattern. Types 3, 4 and 7 give the type minus 3, while 16 and 40 give
    // the type plus 1001, so 16 becomes 1017. Types 2 and -100 give 100, the same value as -5 and
    // -23, so such passes are ordered by creation alone.
    struct Case {
        int32_t type, priority;
    } cases[] = {{-26, 100}, {-25, 1010}, {-23, 100}, {-22, -25}, {-19, 1}, {-18, 10}, {-17, 102}, {-11, 60},
                 {-9, 30},   {-8, 99},    {-7, 103},  {-6, 101},  {-5, 100}, {-2, 10000}, {0, 1000}, {1, 1100},
                 {3, 0},     {4, 1},      {7, 4},     {16, 1017}, {40, 1041}, {2, 100},   {-100, 100}};
    for (const Case& c : cases) EXPECT_EQ(Fwd::RenderManager::GetPriority(c.type), c.priority) << c.type;
}

TEST_F(RenderManagerTest, PassesRunByPriorityWithEqualPrioritiesInCreationOrder)
{
    // In the first case the priorities are 1, 100, 1010, 100 and 1100 in creation order. Sorting
    // moves -23 ahead of -25 but leaves it behind -5, which has the same priority and was created
    // earlier.
    struct Case {
        std::vector<int32_t> created;
        std::vector<std::string> expected;
    } cases[] = {
        {{-19, -5, -25, -23, 1}, {"-19", "-5", "-23", "-25", "1"}},
        {{-23, -5}, {"-23", "-5"}}, // equal priority: creation order, every time
        {{0, -18, 1}, {"-18", "0", "1"}},
    };
    for (const Case& c : cases) {
        // Drops the passes of the previous case. Otherwise GetOrCreateRenderPass would find the
        // old ones, with their old jobs and creation order.
        m_manager->ResetFrame();
        m_log.clear();
        for (int32_t type : c.created) {
            Fwd::RenderPass* pass = m_manager->GetOrCreateRenderPass(type);
            ASSERT_NE(pass, nullptr);
            pass->m_allLayers = 1;
            pass->AddPreRenderJob(Job(std::to_string(type), 100));
        }
        EXPECT_EQ(m_manager->GetOrCreateRenderPass(c.created[0]), m_manager->GetRenderPass(c.created[0]));
        RunPasses();
        EXPECT_EQ(m_log, c.expected);
    }
}

TEST_F(RenderManagerTest, JobsRunByPriorityThenIndexAndAListIndexNeverJumpsAPriority)
{
    Fwd::RenderPass* pass = m_manager->GetOrCreateRenderPass(0);
    pass->AddPreRenderJob(Job("101-first", 101));
    // Adds 149 jobs after the first one, so the next job gets index 150, large enough to spill
    // over into the priority part of a key that leaves only 100 places for the index.
    for (int i = 1; i < 150; ++i) pass->AddPreRenderJob(Job("filler", 200));
    pass->AddPreRenderJob(Job("100-at-150", 100)); // a key of 100 x 100 + 150 would sort after 101 x 100 + 0
    pass->AddPostRenderJob(Job("post-b", 5));
    pass->AddPostRenderJob(Job("post-a", 5));
    m_manager->AddPreRenderOperation(Job("pre-op", 100));
    // A null operation is ignored and takes no place in the log.
    m_manager->AddPreRenderOperation(nullptr);
    m_manager->AddPostRenderOperation(Job("post-op", 100));
    m_context.m_time = 3.0f;
    RunPasses();
    // One operation before, 151 jobs before rendering (1 + 149 + 1), two after it and one closing
    // operation make 155.
    ASSERT_EQ(m_log.size(), 155u);
    EXPECT_EQ(m_log[0], "pre-op");
    EXPECT_EQ(m_log[1], "100-at-150");
    EXPECT_EQ(m_log[2], "101-first");
    EXPECT_EQ(m_log[152], "post-b"); // equal keys keep their order
    EXPECT_EQ(m_log[153], "post-a");
    EXPECT_EQ(m_log[154], "post-op");
    // Each of the 155 jobs adds 100 to the time, so without restoring it the value would end at
    // 15503.
    EXPECT_EQ(m_context.m_time, 3.0f);
}

TEST_F(RenderManagerTest, AFrameResetGivesBackEveryUsage)
{
    RecordingJob* lighting = nullptr;
    class Lighting : public Fwd::LightingRenderJob {
    public:
        void Execute(Fwd::RenderContext*, Fwd::RenderManager*) override {}
    };
    // This reference keeps the job alive after the manager drops its usage, so its fields can
    // still be read after the reset.
    Core::Ref<Lighting> held(new Lighting());
    Lighting& lightingJob = *held;
    // Any non-null pointer would do here. The reset has to clear it.
    lightingJob.m_lightLoopSlot = &lightingJob;
    m_manager->AddLightingJob(&lightingJob);
    // Adding the same lighting job twice, or adding null, leaves the count at 1.
    m_manager->AddLightingJob(&lightingJob);
    m_manager->AddLightingJob(nullptr);
    EXPECT_EQ(m_manager->GetLightingJobCount(), 1);
    lighting = Job("pre", 1);
    m_manager->GetOrCreateRenderPass(-5)->AddPostRenderJob(lighting);
    m_manager->AddPostRenderOperation(lighting);
    // Unlike lighting jobs, an ordinary job may be registered in several places. Each registration
    // counts one usage, and the reset must give back both.
    EXPECT_EQ(lighting->GetUsageCount(), 2u);
    Fwd::RenderLayer layer;
    m_manager->AddRenderLayer(&layer);
    EXPECT_EQ(layer.m_usageRefCount, 1);

    m_manager->ResetFrame();
    EXPECT_EQ(lighting->GetUsageCount(), 0u);
    EXPECT_EQ(lightingJob.GetUsageCount(), 0u);
    EXPECT_EQ(lightingJob.m_lightLoopSlot, nullptr);
    EXPECT_EQ(layer.m_usageRefCount, 0);
    EXPECT_EQ(m_manager->GetRenderPassCount(), 0);
    EXPECT_EQ(m_manager->GetRenderLayerCount(), 0);
    // The batch list is not emptied completely: one batch remains after a reset, with luminosity
    // 1.
    EXPECT_EQ(m_manager->GetDrawCallBatchCount(), 1);
    EXPECT_FLOAT_EQ(m_manager->GetDrawCallBatch(0).m_luminosity, 1.0f);
}

TEST_F(RenderManagerTest, PassesAreBoundedAndAPassWithoutCameraRunsNothing)
{
    LogCapture log(true);
    // Distinct types are needed to fill the table, because a repeated type returns the existing
    // pass and takes no new place.
    for (int32_t i = 0; i < Fwd::RenderManager::kMaxPasses; ++i) ASSERT_NE(m_manager->GetOrCreateRenderPass(100 + i), nullptr);
    EXPECT_EQ(m_manager->GetOrCreateRenderPass(-1), nullptr);
    EXPECT_TRUE(log.Contains("Error: too many render passes."));
    EXPECT_NE(m_manager->GetOrCreateRenderPass(100), nullptr); // existing passes are still found

    m_manager->ResetFrame();
    m_manager->GetOrCreateRenderPass(0)->AddPreRenderJob(Job("never", 1));
    m_manager->GetOrCreateRenderPass(1)->AddPreRenderJob(Job("never", 1));
    m_context.m_camera = nullptr;
    // Clears the error from the pass limit, so only records from the run without a camera are
    // counted.
    log.Clear();
    RunPasses();
    EXPECT_TRUE(m_log.empty());
    size_t errors = 0;
    for (const auto& r : log.Records())
        errors += r.message == "Error: no camera" && r.condition == "renderContext->m_camera" && r.level == 2;
    // The error is reported once per pass, not once per frame, and two passes were created.
    EXPECT_EQ(errors, 2u);
}

// Records the layer it was applied to.
class RecordingPostProcess final : public Fwd::BasePostProcessNode {
public:
    // Stores the context's current layer at the moment of the call, which shows that the manager
    // set it before applying the effect.
    void ApplyPostProcess(Fwd::RenderContext* context, Fwd::RenderManager*) override
    {
        m_layers.push_back(context->m_currentRenderLayer);
    }
    std::vector<Fwd::RenderLayer*> m_layers;
};

TEST_F(RenderManagerTest, PostProcessesOfKeyOneRunInPassOneForTheirLayer)
{
    // Layers and nodes are locals, gone before TearDown runs, so the fixture's own reset would
    // come too late for them.
    Fwd::RenderLayer a, b;
    RecordingPostProcess onA, onB, temporal;
    m_manager->GetOrCreateRenderPass(0)->m_allLayers = 1;
    m_manager->GetOrCreateRenderPass(1)->m_allLayers = 1;
    m_manager->AddRenderLayer(&a);
    m_manager->AddRenderLayer(&b);
    a.m_enabled = b.m_enabled = false; // nothing to draw: only the post-processes matter
    struct Registration {
        RecordingPostProcess* node;
        Fwd::RenderLayer* layer;
        int32_t key;
    } registrations[] = {{&onA, &a, 1}, {&onB, &b, 1}, {&temporal, &a, 0}};
    for (const Registration& r : registrations) {
        // The manager hands back the registration to be filled in, so layer and key must be set
        // before the passes run.
        Fwd::PostProcessRegistration* registration = m_manager->AddPostProcess(r.node);
        registration->m_layer = r.layer;
        registration->m_key = r.key;
    }
    RunPasses();
    // Comparing whole vectors also checks the number of calls: exactly one, and none for the other
    // layer.
    EXPECT_EQ(onA.m_layers, std::vector<Fwd::RenderLayer*>{&a});
    EXPECT_EQ(onB.m_layers, std::vector<Fwd::RenderLayer*>{&b});
    // Key 0 runs once, for its layer, from the post-effect job after pass 1.
    EXPECT_EQ(temporal.m_layers, std::vector<Fwd::RenderLayer*>{&a});

    onA.m_layers.clear();
    m_manager->m_postProcessingEnabled = false;
    // No reset has happened, so passes and registrations are still in place and the switch alone
    // explains why nothing is applied.
    m_manager->ExecuteRenderPasses(&m_context);
    EXPECT_TRUE(onA.m_layers.empty());
    m_manager->ResetFrame(); // before the layers go
}

TEST_F(RenderManagerTest, SharedManagerLivesWhileAnyHolderDoes)
{
    Fwd::RenderManager* second = Fwd::RenderManager::Acquire();
    EXPECT_EQ(second, m_manager);
    // Gives back only the second hold. The fixture's hold remains, so the instance must still be
    // there, and TearDown releases that one.
    second->Release();
    EXPECT_EQ(Fwd::RenderManager::GetInstance(), m_manager);
}

} // namespace
