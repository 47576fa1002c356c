// The particle renderer base on the CPU: the emitter mask, the single
// emitter and the count estimate as tables; the particle system handing its
// buffer set to the renderers in range, raising their pre-render priority
// and naming their parent emitter; Render queueing the jobs once a frame and
// one element per call, into the lists of the passes the frame has; the
// record of a renderer without jobs; the element order of equal sort keys.
#include "ParticleTestNodes.h"

#include "core/system/Ref.h"
#include "fwd/familybase/GPUParticleRenderElement.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUNode.h"
#include "fwd/particles/ParticleGPURenderNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Tessarine;
using TessTest::CallLog;
using TessTest::TestEmitter;

namespace {

// A renderer that records the family's calls made on it.
class RecordingRenderer : public Fwd::ParticleGPURenderNode {
public:
    // 1000000 lies far beyond the times used here: times are in hundredths of a second, as 500
    // stands for 5 s below, so it means 10,000 s. A null log is allowed and turns recording off.
    RecordingRenderer(const char* name, CallLog* log, bool withJobs = true) : m_log(log)
    {
        SetName(name);
        SetEndTime(1000000);
        // Without jobs the renderer stays usable, but its Render queues nothing and writes a
        // record, which ARendererWithoutJobsOrEffectQueuesNothing relies on.
        if (withJobs)
            SetJobs(new Fwd::ParticleGPURenderJob(this, Fwd::ParticleGPURenderJob::kPreRender),
                    new Fwd::ParticleGPURenderJob(this, Fwd::ParticleGPURenderJob::kPostLighting),
                    new Fwd::ParticleGPURenderJob(this, Fwd::ParticleGPURenderJob::kPostRender));
    }
    // Records first and then calls the base, so the node really takes the set and
    // GetParticleBuffers can be checked afterwards. The overrides for the post-render call and the
    // pre-render job only record.
    void SetParticleBuffers(Fwd::RenderContext* c, Fwd::ParticleGPUBufferSet* b) override
    {
        Record("Set");
        ParticleGPURenderNode::SetParticleBuffers(c, b);
    }
    void SetParticleBuffersLate(Fwd::RenderContext* c, Fwd::ParticleGPUBufferSet* b) override
    {
        Record("Late");
        ParticleGPURenderNode::SetParticleBuffersLate(c, b);
    }
    void OnParticlePostRender(Fwd::RenderContext*) override { Record("PostRender"); }
    void ExecutePreRender(Fwd::RenderContext*, Fwd::RenderManager*) override { Record("PreRenderJob"); }

    // Null by default, and a renderer whose own shader is null queues nothing. Tests that expect
    // jobs or elements must assign it before Render. The pointer is borrowed: the queue fixture's
    // Ref keeps the shader alive.
    Fwd::BaseShader* m_ownEffect = nullptr;

protected:
    Fwd::BaseShader* GetOwnShader() override { return m_ownEffect; }
    const char* GetLogSource() const override { return "RecordingRenderer"; }

private:
    // Entries read like "below.Set", so one log shared by several renderers gives the order of
    // calls across all of them.
    void Record(const char* what)
    {
        if (m_log) m_log->push_back(GetName() + "." + what);
    }
    CallLog* m_log;
};

// Bit i of the mask stands for the emitter with material index i, and a mask that would end up
// empty becomes all ones. The single emitter is found by counting emitters, not bits, so index 64
// alone gives the full mask and still counts as the single one.
TEST(ParticleRenderNodeTest, EmitterMaskAndSingleEmitterFollowLinksAndParent)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> linked; // emitter indices linked to "Rendered Emitters"
        int parent;                   // the parent emitter's index, or -1
        uint64_t mask;
        int single; // the single emitter's index, or -1
    };
    // Third case: parent 3 and link 5 give 8 | 32 = 40, and with two emitters there is no single
    // one. Last case: 64 adds no bit, but 2 does, so the mask is 4 and the fallback to all ones
    // does not apply.
    const Case cases[] = {
        {"no link, no parent: every emitter", {}, -1, ~uint64_t(0), -1},
        {"below an emitter", {}, 3, uint64_t(1) << 3, 3},
        {"below an emitter, another linked", {5}, 3, (uint64_t(1) << 3) | (uint64_t(1) << 5), -1},
        {"one link", {63}, -1, uint64_t(1) << 63, 63},
        {"index 64 sets no bit", {64}, -1, ~uint64_t(0), 64},
        {"index 64 beside another", {64, 2}, -1, uint64_t(1) << 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingRenderer renderer("r", nullptr);
        // Held by pointer because the renderer's links name the emitters by address: the vector
        // may move its elements as it grows, the emitters themselves stay put.
        std::vector<std::unique_ptr<TestEmitter>> emitters;
        for (uint32_t index : c.linked) {
            emitters.push_back(std::make_unique<TestEmitter>("linked"));
            emitters.back()->m_materialIndex = index;
            renderer.m_renderedEmitters.AddLink(emitters.back().get());
        }
        TestEmitter parent("parent");
        if (c.parent >= 0) {
            parent.m_materialIndex = uint32_t(c.parent);
            renderer.SetParentEmitter(&parent);
        }
        EXPECT_EQ(renderer.GetRenderedEmitterMask(), c.mask);
        Fwd::ParticleGPUEmitterNode* single = renderer.GetSingleRenderedEmitter();
        EXPECT_EQ(single ? int(single->GetMaterialIndex()) : -1, c.single);
        // The emitters are declared after the renderer and so are destroyed before it. Clearing
        // the links first keeps the renderer from listing emitters that are gone.
        renderer.m_renderedEmitters.ClearLinks();
    }
}

// Each budget counts at least 0 and the total at most the capacity, so 600 + 600 = 1200 gives
// 1000, and -50 beside 100 gives 100, not 50. A total of 0 gives the capacity, just as having no
// emitters does.
TEST(ParticleRenderNodeTest, TheCountEstimateSumsTheEmittersBudgetsWithinTheCapacity)
{
    struct Case {
        const char* name;
        std::vector<float> linked; // "Max Particle Count" of each linked emitter
        float parent;              // of the parent emitter; NAN for none
        uint32_t expected;
    };
    // NAN marks "no parent" because 0 is a real budget, used by the last case. It has to be tested
    // with isnan, since NAN compares unequal even to itself.
    const float none = std::nanf("");
    const Case cases[] = {
        {"no emitters: the capacity", {}, none, 1000},
        {"one emitter", {300}, none, 300},
        {"linked and parent", {300}, 200.7f, 500},
        {"each at most the capacity", {5000}, none, 1000},
        {"the sum at most the capacity", {600, 600}, none, 1000},
        {"negative budgets count 0", {-50, 100}, none, 100},
        {"all zero: the capacity", {0}, 0.0f, 1000},
    };
    Fwd::ParticleGPUBufferSet buffers;
    // Only the count is filled in: it is the capacity that both the upper limit and the fallback
    // come from.
    buffers.m_particleCount = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingRenderer renderer("r", nullptr);
        std::vector<std::unique_ptr<TestEmitter>> emitters;
        for (float budget : c.linked) {
            emitters.push_back(std::make_unique<TestEmitter>("linked"));
            emitters.back()->m_maxParticleCount.SetValue(budget);
            renderer.m_renderedEmitters.AddLink(emitters.back().get());
        }
        TestEmitter parent("parent");
        if (!std::isnan(c.parent)) {
            parent.m_maxParticleCount.SetValue(c.parent);
            renderer.SetParentEmitter(&parent);
        }
        EXPECT_EQ(renderer.EstimateRenderedParticleCount(&buffers), c.expected);
        renderer.m_renderedEmitters.ClearLinks();
    }
}

// Follows one frame of the system: CollectNodes gathers the renderers and sets their parent
// emitters, Render raises the priorities, RenderNodesPreRender hands out the buffer set and
// RenderNodesPostRender closes. Gathering must come first, as the later calls work on the gathered
// renderers.
TEST(ParticleRenderNodeTest, TheSystemHandsItsBuffersToTheRenderersInRange)
{
    CallLog log;
    Fwd::ParticleGPUNode system;
    system.SetEndTime(1000000);
    TestEmitter emitter("emitter");
    emitter.SetEndTime(1000000);
    emitter.m_materialIndex = 4;
    RecordingRenderer below("below", &log), beside("beside", &log), late("late", &log);
    // The context's time below is 1 s, which is 100 in these units and so before 500: this
    // renderer is gathered but out of range.
    late.SetStartTime(500); // starts at 5 s
    TestEmitter underRenderer("under renderer");
    beside.AddChild(&underRenderer); // a renderer's children are its own
    system.AddChild(&emitter);
    emitter.AddChild(&below);
    system.AddChild(&beside);
    system.AddChild(&late);
    system.CollectNodes();
    // Three, with the late one included: gathering pays no heed to time ranges, which matter only
    // when the buffers are handed out.
    EXPECT_EQ(system.GetRenderNodes().GetCount(), 3);
    EXPECT_EQ(system.GetEmitters().GetCount(), 1) << "nothing below a renderer is gathered";
    EXPECT_EQ(below.GetParentEmitter(), &emitter);
    EXPECT_EQ(beside.GetParentEmitter(), nullptr);
    // The renderer has no links, so its mask comes from the parent that gathering found: index 4
    // gives 1 << 4 = 16.
    EXPECT_EQ(below.GetRenderedEmitterMask(), uint64_t(1) << 4);

    system.SetParticleCount(64);
    Fwd::RenderContext context;
    context.m_absoluteTime = 1.0f;
    EXPECT_EQ(below.m_preRenderPriority, Fwd::ParticleGPURenderNode::kDefaultPreRenderPriority);
    // The late renderer's priority is raised too, although it gets no buffers at this time.
    system.Render(&context, nullptr);
    for (RecordingRenderer* r : {&below, &beside, &late})
        EXPECT_EQ(r->m_preRenderPriority, Fwd::ParticleGPURenderNode::kSystemPreRenderPriority);
    // Written as plain numbers, so that a changed priority fails here even if the constants change
    // with it.
    EXPECT_EQ(below.GetPreRenderJob()->GetPriority(), 109);
    EXPECT_EQ(below.GetPostLightingJob()->GetPriority(), 102);
    EXPECT_EQ(below.GetPostRenderJob()->GetPriority(), 5000000);

    Fwd::ParticleGPUBufferSet buffers;
    system.RenderNodesPreRender(&context, nullptr, &buffers);
    // Two rounds: every renderer in range gets its set before the first late call is made, so a
    // late call may count on the others having theirs.
    EXPECT_EQ(log, (CallLog{"below.Set", "beside.Set", "below.Late", "beside.Late"}));
    EXPECT_EQ(below.GetParticleBuffers(), &buffers);
    EXPECT_EQ(late.GetParticleBuffers(), nullptr) << "outside its time range";
    log.clear();
    system.RenderNodesPostRender(&context, nullptr);
    EXPECT_EQ(log, (CallLog{"below.PostRender", "beside.PostRender"}));

    // Ignoring time ranges reaches every renderer.
    log.clear();
    Scenegraph::BaseRenderManager everything;
    everything.m_renderOutOfRange = 1;
    system.RenderNodesPreRender(&context, &everything, &buffers);
    // Three renderers with two calls each, the late one now among them.
    EXPECT_EQ(log.size(), 6u);
    // The nodes live on the stack and the system, declared before them, is destroyed after them.
    // The tree is taken apart first, and gathering once more over the empty tree drops the
    // renderers from the system's own lists.
    beside.ClearChildren();
    emitter.ClearChildren();
    system.ClearChildren();
    system.CollectNodes();
}

class ParticleRenderQueueTest : public ::testing::Test {
protected:
    // ResetFrame here and in TearDown keeps passes and jobs left by one test from being counted in
    // another, should the manager live on between them.
    void SetUp() override
    {
        m_manager = Fwd::RenderManager::Acquire();
        m_context.m_renderManager = m_manager;
        m_manager->ResetFrame();
    }
    void TearDown() override
    {
        m_manager->ResetFrame();
        m_manager->Release();
    }
    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    Core::Ref<Fwd::BaseShader> m_effect{new Fwd::BaseShader()};
};

// A job does its work for the whole frame, so a second Render must not queue it again, while each
// call needs its own element to be drawn. Two calls therefore leave a usage count of 1 for each
// job and two blended elements.
TEST_F(ParticleRenderQueueTest, JobsAreQueuedOnceAFrameAndAnElementPerCall)
{
    struct Case {
        const char* name;
        bool lightingPass;
    };
    for (const Case c : {Case{"with pass -5", true}, Case{"without pass -5", false}}) {
        SCOPED_TRACE(c.name);
        m_manager->ResetFrame();
        // The passes are made before Render, which puts the jobs into the lists of passes the
        // frame already has.
        Fwd::RenderPass* main = m_manager->GetOrCreateRenderPass(1);
        Fwd::RenderPass* lighting = c.lightingPass ? m_manager->GetOrCreateRenderPass(-5) : nullptr;
        RecordingRenderer renderer("r", nullptr);
        renderer.m_ownEffect = m_effect;
        Fwd::ParticleGPUBufferSet buffers;
        // Given a set beforehand so that the null expected after Render proves it was cleared and
        // not merely never set.
        renderer.SetParticleBuffers(&m_context, &buffers);
        renderer.Render(&m_context, m_manager); // two views, or two instances
        renderer.Render(&m_context, m_manager);
        EXPECT_EQ(renderer.GetParticleBuffers(), nullptr) << "Render forgets the last frame's set";
        EXPECT_EQ(renderer.GetActiveShader(), m_effect.Get());
        // With pass -5 the pre-render job is found in that pass's list. Without it the job still
        // counts one use, yet neither list of the main pass holds it, as the exact counts of 1
        // below show.
        EXPECT_EQ(renderer.GetPreRenderJob()->GetUsageCount(), 1u);
        EXPECT_EQ(renderer.GetPostLightingJob()->GetUsageCount(), 1u);
        EXPECT_EQ(renderer.GetPostRenderJob()->GetUsageCount(), 1u);
        ASSERT_EQ(main->m_preJobs.GetCount(), 1);
        EXPECT_EQ(main->m_preJobs[0], renderer.GetPostLightingJob());
        ASSERT_EQ(main->m_postJobs.GetCount(), 1);
        EXPECT_EQ(main->m_postJobs[0], renderer.GetPostRenderJob());
        if (lighting) {
            ASSERT_EQ(lighting->m_postJobs.GetCount(), 1);
            EXPECT_EQ(lighting->m_postJobs[0], renderer.GetPreRenderJob());
        }
        if (!lighting) { // (preparing a frame with pass -5 builds the lighting effects)
            m_manager->PrepareFrame(&m_context);
            EXPECT_EQ(m_manager->GetBlendedCount(), 2);
        }
        // The renderer ends with this iteration, so the manager must let go of its jobs and
        // elements here; TearDown would come too late.
        m_manager->ResetFrame();
    }
}

// Each of the three renderers lacks just one thing: the jobs, the effect or the enabled flag. Only
// the missing jobs are worth a record; the other two are ordinary states and stay silent.
TEST_F(ParticleRenderQueueTest, ARendererWithoutJobsOrEffectQueuesNothing)
{
    m_manager->GetOrCreateRenderPass(1);
    {
        // The inner block ends this capture before the next one starts, so the single record
        // expected here cannot spoil the check for none below.
        TessTest::LogCapture capture(true);
        RecordingRenderer renderer("no jobs", nullptr, false);
        renderer.m_ownEffect = m_effect;
        renderer.Render(&m_context, m_manager);
        ASSERT_EQ(capture.Records().size(), 1u);
        // The record carries the text of the failed condition, and in place of a file name the
        // string from GetLogSource.
        EXPECT_EQ(capture.Records()[0].condition, "m_preRender");
        EXPECT_EQ(capture.Records()[0].file, "RecordingRenderer");
    }
    TessTest::LogCapture capture(true);
    RecordingRenderer noEffect("no effect", nullptr), disabled("disabled", nullptr);
    disabled.m_ownEffect = m_effect;
    disabled.m_enabled = false;
    noEffect.Render(&m_context, m_manager);
    disabled.Render(&m_context, m_manager);
    EXPECT_EQ(noEffect.GetPreRenderJob()->GetUsageCount(), 0u);
    EXPECT_EQ(disabled.GetPreRenderJob()->GetUsageCount(), 0u);
    EXPECT_TRUE(capture.Records().empty());
    m_manager->PrepareFrame(&m_context);
    // The frame has not been reset since the first renderer, so the 0 covers all three.
    EXPECT_EQ(m_manager->GetBlendedCount(), 0);
    m_manager->ResetFrame();
}

// The raised renderer is added last and must still come first, which shows that the key outranks
// the order of adding. The other two keep their default key, so only a stable order puts them
// right.
TEST_F(ParticleRenderQueueTest, EqualSortKeysKeepTheOrderOfAdding)
{
    m_manager->GetOrCreateRenderPass(1);
    RecordingRenderer first("first", nullptr), second("second", nullptr), raised("raised", nullptr);
    for (RecordingRenderer* r : {&first, &second, &raised}) r->m_ownEffect = m_effect;
    raised.m_sortKey.SetValue(1.0f);
    first.Render(&m_context, m_manager);
    second.Render(&m_context, m_manager);
    raised.Render(&m_context, m_manager);
    m_manager->PrepareFrame(&m_context);
    ASSERT_EQ(m_manager->GetBlendedCount(), 3);
    // The downcast is unchecked and holds because only particle renderers have queued elements in
    // this frame. The expected pointers are cast to the type of m_particles, so that both sides
    // compare the same base address.
    auto rendererOf = [this](int32_t i) {
        return static_cast<Fwd::GPUParticleRenderElement*>(m_manager->GetBlended(i))->m_particles;
    };
    // Highest key first; the two equal keys in the order they were added.
    EXPECT_EQ(rendererOf(0), static_cast<Fwd::GPUParticleRenderNode*>(&raised));
    EXPECT_EQ(rendererOf(1), static_cast<Fwd::GPUParticleRenderNode*>(&first));
    EXPECT_EQ(rendererOf(2), static_cast<Fwd::GPUParticleRenderNode*>(&second));
    m_manager->ResetFrame(); // the lists let go of the jobs before the renderers go
}

} // namespace
