// The GPU particle system's CPU side: the clamps of the step delta, the
// fixed-rate modes, the folding of large dispatches, which nodes below a
// system it gathers, and the order in which its runners call emitters and
// affectors.
#include "ParticleTestNodes.h"

#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUEventNode.h"
#include "fwd/particles/ParticleGPUJobs.h"
#include "fwd/particles/ParticleGPUNode.h"
#include "core/system/Ref.h"
#include "fwd/render/RenderContext.h"
#include "scenegraph/BaseRenderManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Tessarine;
using TessTest::CallLog;
using TessTest::KindNode;
using TessTest::TestAffector;
using TessTest::TestEmitter;

namespace {

// The second argument acts as the play flag: a non-zero frame delta means playing, zero means
// paused. That is why the same elapsed 0.3 s gives 0.1 in one row and 0 in another.
TEST(ParticleStepDeltaTest, ClampsJumpsByWhetherTheDocumentPlays)
{
    constexpr float kPlaying = 1.0f / 60.0f, kPaused = 0.0f;
    struct Case {
        float elapsed, frameDelta, expected;
    } cases[] = {
        {0.016f, kPlaying, 0.016f}, // an ordinary frame
        {0.15f, kPlaying, 0.1f},    // forward jumps run 0.1 s while playing
        {0.15f, kPaused, 0.1f},     //   and while paused up to 0.2 s
        {0.3f, kPaused, 0.0f},      //   beyond that a paused document stands
        {0.3f, kPlaying, 0.1f},
        {-0.05f, kPlaying, -0.05f}, // small backward steps are kept
        {-0.3f, kPlaying, -0.1f},   // life grows back by 0.1 s at most
        {-0.3f, kPaused, 0.0f},
        {-0.15f, kPaused, -0.1f},
        {-0.6f, kPlaying, 0.0f},    // far backward: no step
        {0.0f, kPaused, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Fwd::ClampParticleStepDelta(c.elapsed, c.frameDelta), c.expected)
            << "elapsed " << c.elapsed << ", frame delta " << c.frameDelta;
}

TEST(ParticleStepDeltaTest, FixedRateModesStepByTheRate)
{
    // "Lock Update Delta": every forward frame runs exactly 1 / rate.
    struct Case {
        // The last row pins the division by the rate: a rate of 0 must still give a finite step,
        // here 1000 s, even though the frame itself lasted only 0.01 s. Zero and backward deltas
        // pass through unchanged instead of being replaced by 1 / rate.
        float rate, delta, expected;
    } locked[] = {{10, 1.0f / 60, 0.1f}, {10, 0.0f, 0.0f}, {10, -0.05f, -0.05f}, {0, 0.01f, 1000.0f}};
    for (const Case& c : locked) {
        // Passed by reference and used as the carry between frames. The locked mode keeps no
        // carry, so it has to come back as exactly 0.
        float accumulator = 0.0f;
        EXPECT_FLOAT_EQ(Fwd::FixedParticleStep(Fwd::ParticleGPUNode::kLockUpdateDelta, c.rate, c.delta, accumulator).delta,
                        c.expected);
        EXPECT_EQ(accumulator, 0.0f);
    }

    // "Interpolate" at 10 Hz over 60 Hz frames: one frame in six steps by
    // exactly 0.1 s with fraction 0, the others step by 0 and carry the
    // fraction of the way to the next step.
    float accumulator = 0.0f;
    int steps = 0;
    for (int frame = 0; frame < 60; ++frame) {
        // The accumulator lives outside the loop because each call continues from the remainder
        // the previous one left. Resetting it per frame would never reach a step, as 1/60 s is
        // below the 0.1 s interval.
        const Fwd::ParticleFixedStep step =
            Fwd::FixedParticleStep(Fwd::ParticleGPUNode::kInterpolate, 10.0f, 1.0f / 60.0f, accumulator);
        if (step.delta != 0.0f) {
            ++steps;
            EXPECT_FLOAT_EQ(step.delta, 0.1f);
            EXPECT_EQ(step.fraction, 0.0f);
        } else {
            // The accumulator is read after the call, so the fraction describes the remainder
            // already updated for this frame: 0.05 s carried at 10 Hz gives 0.5.
            EXPECT_NEAR(step.fraction, accumulator / 0.1f, 1e-6f);
            EXPECT_GE(step.fraction, 0.0f);
            EXPECT_LE(step.fraction, 1.0f);
        }
    }
    // Sixty frames of 1/60 s add up to 1 s, nominally ten steps, but the float sum can end just
    // short of the last 0.1 s boundary. Nine is therefore accepted as well.
    EXPECT_GE(steps, 9);
    EXPECT_LE(steps, 10);

    // A backward delta wraps the accumulator back into [0, g).
    accumulator = 0.02f;
    // 0.02 - 0.05 = -0.03, and adding one interval of 0.1 gives 0.07. The wrap itself runs no
    // step, so the delta stays 0 and the simulation does not move backward in this mode.
    const Fwd::ParticleFixedStep back = Fwd::FixedParticleStep(Fwd::ParticleGPUNode::kInterpolate, 10.0f, -0.05f, accumulator);
    EXPECT_EQ(back.delta, 0.0f);
    EXPECT_NEAR(accumulator, 0.07f, 1e-6f);
}

TEST(ParticleDispatchTest, LargeCountsFoldIntoRows)
{
    // A group holds 64 particles, so the group count is count / 64 rounded up: 65 needs 2.
    // Direct3D allows 65535 groups per dimension, so 65535 still fits one row while 65536 becomes
    // 32768 x 2. 16777216 particles make 262144 groups, which end as 32768 x 8. A count of 0 gives
    // x = 0 with y still 1.
    struct Case {
        uint32_t count, x, y;
    } cases[] = {
        {1, 1, 1},          {64, 1, 1},           {65, 2, 1},          {65535u * 64, 65535, 1},
        {65536u * 64, 32768, 2}, {16777216u, 32768, 8}, {0, 0, 1},
    };
    for (const Case& c : cases) {
        const Fwd::ParticleDispatchSize size = Fwd::FoldParticleDispatch(c.count);
        EXPECT_EQ(size.x, c.x) << c.count;
        EXPECT_EQ(size.y, c.y) << c.count;
        // Every particle has a thread: x * y * 64 covers the count.
        EXPECT_GE(uint64_t(size.x) * size.y * 64, c.count);
    }
}

// ---- gathering

class ParticleCollectionTest : public ::testing::Test {
protected:
    // Creates a node that the fixture owns and returns a plain pointer to it. The pointer stays
    // valid while m_nodes grows, since only the unique_ptr moves, not the node. End times count in
    // hundredths of a second, so 100000 is 1000 s, far beyond the times the runner tests use.
    template <class T, class... Args>
    T* Make(Args&&... args)
    {
        auto node = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = node.get();
        raw->SetEndTime(100000); // in range all along
        m_nodes.push_back(std::move(node));
        return raw;
    }
    // The order of Link calls is part of a test's setup: children are gathered in that order,
    // which decides both the recorded parents and the material indices.
    static void Link(Scenegraph::BaseNode* parent, Scenegraph::BaseNode* child) { parent->AddChild(child); }
    // Scans the whole list instead of stopping at the first match, so that a node gathered twice
    // fails the test. A duplicate also returns false.
    static bool Holds(const DynamicArray<Scenegraph::BaseNode*>& list, const Scenegraph::BaseNode* node)
    {
        int found = 0;
        for (int32_t i = 0; i < list.GetCount(); ++i) found += list[i] == node;
        EXPECT_LE(found, 1) << "listed twice";
        return found == 1;
    }

    // Members are destroyed in reverse order of declaration, so the nodes in m_nodes go before the
    // system they are linked to.
    Fwd::ParticleGPUNode m_system;
    std::vector<std::unique_ptr<Scenegraph::BaseNode>> m_nodes;
};

TEST_F(ParticleCollectionTest, EmittersRecordTheirParentEmitterAndEventNode)
{
    auto* top = Make<TestEmitter>("top");
    auto* nested = Make<TestEmitter>("nested");
    auto* disabledAffector = Make<TestAffector>("disabled");
    auto* hidden = Make<TestEmitter>("below the disabled affector");
    auto* event = Make<Fwd::ParticleGPUEventNode>();
    auto* triggered = Make<TestEmitter>("triggered");
    auto* affector = Make<TestAffector>("affector");
    Link(&m_system, top);
    Link(top, nested);
    Link(top, affector);
    Link(&m_system, disabledAffector);
    // Disabling takes the affector itself out of the list but does not cut off the walk, so the
    // emitter below it is still expected among the four.
    disabledAffector->m_enabled = 0;
    Link(disabledAffector, hidden);
    Link(&m_system, event);
    Link(event, triggered);
    // Reached twice (below the system and below the top emitter): listed once.
    Link(&m_system, nested);

    m_system.CollectNodes();
    for (auto* emitter : {top, nested, hidden, triggered}) EXPECT_TRUE(Holds(m_system.GetEmitters(), emitter));
    EXPECT_EQ(m_system.GetEmitters().GetCount(), 4);
    EXPECT_TRUE(Holds(m_system.GetAffectors(), affector));
    EXPECT_FALSE(Holds(m_system.GetAffectors(), disabledAffector));
    EXPECT_TRUE(Holds(m_system.GetEventNodes(), event));

    EXPECT_EQ(top->GetParentEmitter(), nullptr);
    // The walk has to go depth first for this to hold. A level-by-level walk would meet nested
    // directly below the system before reaching top's children, and would record no parent
    // emitter.
    EXPECT_EQ(nested->GetParentEmitter(), top);  // the first path found
    EXPECT_EQ(hidden->GetParentEmitter(), nullptr);
    EXPECT_EQ(triggered->GetEventNode(), event);
    EXPECT_EQ(top->GetEventNode(), nullptr);
    EXPECT_EQ(affector->GetOwnerEmitter(), top);
    for (auto* emitter : {top, nested, hidden, triggered}) EXPECT_EQ(emitter->GetSystem(), &m_system);

    // Gathering again starts from empty lists.
    top->m_enabled = 0;
    m_system.CollectNodes();
    EXPECT_FALSE(Holds(m_system.GetEmitters(), top));
    EXPECT_TRUE(Holds(m_system.GetEmitters(), nested)); // its children are still walked
    EXPECT_EQ(m_system.GetEmitters().GetCount(), 3);
}

// Three rules meet here. An object deformer counts only as a direct child of the system, while
// displacement and shading nodes are also found below a plain group. Renderers and fields end the
// walk, so emitters beneath them are not gathered.
TEST_F(ParticleCollectionTest, KindsAndPlacesDecideTheList)
{
    auto* group = Make<Scenegraph::Node>();
    auto* directDeformer = Make<TessTest::TestObjectDeformer>();
    auto* deepDeformer = Make<TessTest::TestObjectDeformer>();
    auto* deepDisplacement = Make<TessTest::TestDisplacement>();
    auto* shading = Make<TessTest::TestShading>();
    auto* renderer = Make<TessTest::TestRenderer>();
    auto* rendererChild = Make<TestEmitter>("below the renderer");
    auto* field = Make<KindNode>(Fwd::ParticleGPUKind::kField);
    auto* fieldChild = Make<TestEmitter>("below the field");
    Link(&m_system, group);
    Link(&m_system, directDeformer);
    Link(group, deepDeformer);
    Link(group, deepDisplacement);
    Link(group, shading);
    Link(&m_system, renderer);
    Link(renderer, rendererChild);
    Link(&m_system, field);
    Link(field, fieldChild);

    m_system.CollectNodes();
    EXPECT_TRUE(Holds(m_system.GetDisplacementNodes(), directDeformer));
    EXPECT_FALSE(Holds(m_system.GetDisplacementNodes(), deepDeformer));
    EXPECT_TRUE(Holds(m_system.GetDisplacementNodes(), deepDisplacement));
    EXPECT_TRUE(Holds(m_system.GetShadingNodes(), shading));
    EXPECT_TRUE(Holds(m_system.GetRenderNodes(), renderer));
    EXPECT_EQ(m_system.GetEmitters().GetCount(), 0); // neither below the renderer nor below the field

    // A disabled renderer is listed nowhere and still keeps its children.
    renderer->m_enabled = 0;
    // Lists are built only by CollectNodes, so a changed enabled flag shows up after gathering
    // again.
    m_system.CollectNodes();
    EXPECT_EQ(m_system.GetRenderNodes().GetCount(), 0);
    EXPECT_EQ(m_system.GetEmitters().GetCount(), 0);
}

// ---- runners

class ParticleRunnerTest : public ParticleCollectionTest {
protected:
    void SetUp() override
    {
        m_buffers.m_particleCount = 1000;
        // One second lies inside the 1000 s range that Make gives the nodes, and past the 0.5 s
        // end that the affector test sets to push one node out of range.
        m_context.m_absoluteTime = 1.0f;
    }
    Fwd::RenderContext m_context;
    // The holder must be declared before the reference below it, because members are initialized
    // in declaration order and m_manager binds to the object the holder owns.
    Core::Ref<Scenegraph::BaseRenderManager> m_managerHolder{new Scenegraph::BaseRenderManager()};
    Scenegraph::BaseRenderManager& m_manager = *m_managerHolder;
    Fwd::ParticleGPUBufferSet m_buffers;
    // Shared by the nodes that were given its address, so the entries show the order of calls
    // across different nodes. It accumulates until it is cleared.
    CallLog m_log;
};

TEST_F(ParticleRunnerTest, EmittersEmitSmallestBudgetFirstWithinTheMaterialTable)
{
    // Created and linked in an order that differs from the budget order, so that the expected log
    // can only come from sorting by budget.
    auto* large = Make<TestEmitter>("large", &m_log);
    auto* small = Make<TestEmitter>("small", &m_log);
    auto* middle = Make<TestEmitter>("middle", &m_log);
    auto* off = Make<TestEmitter>("off", &m_log);
    auto* event = Make<Fwd::ParticleGPUEventNode>();
    auto* triggered = Make<TestEmitter>("triggered", &m_log);
    large->m_maxParticleCount.SetValue(500);
    small->m_maxParticleCount.SetValue(100);
    middle->m_maxParticleCount.SetValue(300);
    // A budget below one particle: this emitter is not called, yet it still takes material record
    // 4, which is why triggered ends up at 5.
    off->m_maxParticleCount.SetValue(0.5f);
    for (auto* e : {large, small, middle, off}) Link(&m_system, e);
    Link(&m_system, event);
    Link(event, triggered);
    m_system.CollectNodes();

    // Has to come before RunEmitters, which appends one record per gathered emitter. The reset
    // leaves just the reserved record 0, so five emitters bring the count to 6.
    m_buffers.ResetMaterials();
    m_system.RunEmitters(&m_context, &m_manager, &m_buffers);
    EXPECT_EQ(m_log, (CallLog{"small.Emit", "middle.Emit", "large.Emit"}));
    // Records in gathering order; the reserved record 0 stays first.
    EXPECT_EQ(large->GetMaterialIndex(), 1u);
    EXPECT_EQ(small->GetMaterialIndex(), 2u);
    EXPECT_EQ(triggered->GetMaterialIndex(), 5u);
    EXPECT_EQ(m_buffers.m_materialCount, 6u);
    EXPECT_FLOAT_EQ(m_buffers.m_materials[2].m_emitterLife, 5.0f);
    EXPECT_EQ(triggered->m_emitCalls, 0); // its event node emits it
}

TEST_F(ParticleRunnerTest, EmittersPastTheLastMaterialRecordDoNotEmit)
{
    std::vector<TestEmitter*> emitters;
    // Record 0 is reserved, which leaves 63 of the 64 records for emitters. Numbers 63 to 69 find
    // the table full and must be skipped, not share or overwrite a record. Budgets are equal here,
    // so gathering order alone decides who gets one.
    for (int i = 0; i < 70; ++i) {
        emitters.push_back(Make<TestEmitter>("e"));
        Link(&m_system, emitters.back());
    }
    m_system.CollectNodes();
    m_buffers.ResetMaterials();
    m_system.RunEmitters(&m_context, &m_manager, &m_buffers);
    EXPECT_EQ(m_buffers.m_materialCount, Fwd::ParticleGPUBufferSet::kMaxMaterials);
    for (int i = 0; i < 70; ++i) {
        if (i < 63) {
            EXPECT_EQ(emitters[i]->GetMaterialIndex(), uint32_t(i + 1));
            EXPECT_EQ(emitters[i]->m_emitCalls, 1) << i;
        } else {
            EXPECT_EQ(emitters[i]->m_emitCalls, 0) << i;
        }
    }
    // A full table answers with null, so callers have to check the pointer before writing a
    // record.
    EXPECT_EQ(m_buffers.AppendMaterial(), nullptr);
}

TEST_F(ParticleRunnerTest, AffectorPassesFollowStageOrderAndPhases)
{
    auto* late = Make<TestAffector>("late", &m_log);
    auto* early = Make<TestAffector>("early", &m_log);
    auto* collider = Make<TestAffector>("collider", &m_log);
    auto* idle = Make<TestAffector>("idle", &m_log);
    auto* emitter = Make<TestEmitter>("emitter", &m_log);
    // Linked first but ordered last: the pass must sort by m_order, not keep gathering order.
    late->m_order = 2000;
    early->m_order = 10;
    // Only early asks for the post pass, yet the expected log has late.PostPass too: one request
    // makes the phase run for the affectors of that pass.
    early->m_postPass = true;
    collider->m_stages = {3};
    idle->m_active = false;
    // The list type is spelled out because the elements are pointers to different classes, from
    // which no common type could be deduced.
    for (Scenegraph::BaseNode* n : std::initializer_list<Scenegraph::BaseNode*>{late, early, collider, idle, emitter})
        Link(&m_system, n);
    m_system.CollectNodes();

    // Each phase finishes for all participants before the next starts, so both Begin calls precede
    // the first Apply. The emitter's own step runs between Begin and Apply, and only with the
    // emission update on. Pass 2 has no affector and stays empty even with it on; pass 3 calls
    // Collision in place of Apply.
    struct Case {
        int32_t pass;
        float emissionUpdate;
        CallLog expected;
    } cases[] = {
        {1, 1.0f, {"early.Begin", "late.Begin", "emitter.ApplyAffector", "early.Apply", "late.Apply", "early.PostPass",
                   "late.PostPass", "early.End", "late.End"}},
        {1, 0.0f, {"early.Begin", "late.Begin", "early.Apply", "late.Apply", "early.PostPass", "late.PostPass",
                   "early.End", "late.End"}},
        {2, 1.0f, {}},
        {3, 1.0f, {"collider.Begin", "collider.Collision", "collider.End"}},
    };
    for (const Case& c : cases) {
        m_log.clear();
        m_system.m_emissionUpdateActive.SetValue(c.emissionUpdate);
        m_system.RunAffectorPass(&m_context, &m_manager, &m_buffers, c.pass);
        EXPECT_EQ(m_log, c.expected) << "pass " << c.pass;
    }

    // Out of its time range an affector takes no part, unless the frame
    // renders every node.
    late->SetEndTime(50); // 0.5 s; the scene is at 1 s
    m_log.clear();
    m_system.m_emissionUpdateActive.SetValue(0.0f);
    // No CollectNodes call follows the new end time, so the range has to be tested when the pass
    // runs, not when nodes are gathered.
    m_system.RunAffectorPass(&m_context, &m_manager, &m_buffers, 1);
    EXPECT_EQ(m_log, (CallLog{"early.Begin", "early.Apply", "early.PostPass", "early.End"}));
    m_manager.m_renderOutOfRange = 1;
    m_log.clear();
    m_system.RunAffectorPass(&m_context, &m_manager, &m_buffers, 1);
    // Two affectors with four phases each; the emission update is still off, so the emitter adds
    // nothing.
    EXPECT_EQ(m_log.size(), 8u);
}

TEST_F(ParticleRunnerTest, EmittedStageAffectorsRunAfterTheEmitters)
{
    auto* emitter = Make<TestEmitter>("emitter", &m_log);
    auto* after = Make<TestAffector>("after", &m_log);
    // Stage 0 belongs to no numbered pass in this test: RunEmitters itself calls these affectors,
    // through Emitted, once emission is done.
    after->m_stages = {0};
    Link(&m_system, emitter);
    Link(&m_system, after);
    m_system.CollectNodes();
    m_buffers.ResetMaterials();
    m_system.RunEmitters(&m_context, &m_manager, &m_buffers);
    EXPECT_EQ(m_log, (CallLog{"emitter.Emit", "after.Emitted"}));
}

TEST_F(ParticleRunnerTest, TimeJumpsAndNewCountsRestartTheSimulation)
{
    m_system.SetParticleCount(256);
    Fwd::ParticleGPUPreRender* job = m_system.GetPreRenderJob();
    // Fatal on purpose, since the lines below dereference the job.
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->m_reset, 1);
    EXPECT_EQ(job->m_requestedCount, 256u);
    m_context.m_absoluteTime = 100.0f;
    m_system.Render(&m_context, nullptr);
    EXPECT_DOUBLE_EQ(m_system.GetLastRenderTime(), 100.0);

    // Times are measured against the last rendered time of 100 s. Going back 29.5 s or forward 49
    // s continues, while 30.1 s back or 50.5 s forward restarts. The check must not move that
    // reference: after 69.9, the 149.0 row would otherwise be a jump of 79.1 s and restart.
    struct Case {
        double time;
        bool restarts;
    } cases[] = {{100.0, false}, {70.5, false}, {69.9, true}, {149.0, false}, {150.5, true}};
    for (const Case& c : cases) {
        // The flag stays set once raised, so it is cleared before each case.
        job->m_reset = 0;
        m_system.ResetIfTimeJumped(c.time);
        EXPECT_EQ(job->m_reset, c.restarts ? 1 : 0) << c.time;
    }
    // The same count again still restarts.
    job->m_reset = 0;
    m_system.SetParticleCount(256);
    EXPECT_EQ(job->m_reset, 1);
    EXPECT_EQ(m_system.GetPreRenderJob(), job);
}

TEST(ParticleBufferSetTest, LightingGridGrowsInPowersOfTwo)
{
    // The grid starts at 4 x 4 and doubles y first, then x, until x * y covers the count: 17
    // exceeds 16 cells and gives 4 x 8, 33 exceeds 32 and gives 8 x 8. For 1000, 16 x 32 = 512 is
    // too small, so it ends at 32 x 32 = 1024.
    struct Case {
        uint32_t count, x, y;
    } cases[] = {{1, 4, 4}, {16, 4, 4}, {17, 4, 8}, {33, 8, 8}, {65, 8, 16}, {1000, 32, 32}};
    for (const Case& c : cases) {
        uint32_t x = 0, y = 0;
        Fwd::ParticleGPUBufferSet::LightingGrid(c.count, x, y);
        EXPECT_EQ(x, c.x) << c.count;
        EXPECT_EQ(y, c.y) << c.count;
    }
}

} // namespace
