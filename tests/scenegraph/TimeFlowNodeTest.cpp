/*
 * Checks how loop and jump nodes replace the frame time while the time pass walks the tree. A test
 * hangs nodes under a root, sends in a series of times through TimePass and compares the time left
 * in the context. The nodes carry their clock and flags from one pass to the next, so the order of
 * the times matters. In global mode they leave the pass alone, and the loop node is stepped
 * directly through StepTime.
 */
#include "SceneGraphTestSupport.h"
#include "scenegraph/time/JumpToTimeNode.h"
#include "scenegraph/time/LoopTimeNode.h"

using namespace SgTest;

namespace {

// Time pass only, the way the run-time scene starts a frame; returns the
// frame time the pass leaves.
float TimePass(BaseNode& root, RenderContext& context, BaseRenderManager& manager, float t, float dt = 0.04f)
{
    context.BeginFrame();
    // The three times start out equal; nodes change m_time, which is the value returned, while
    // m_absoluteTime keeps the time passed in.
    context.m_time = t;
    context.m_previousTime = t;
    context.m_absoluteTime = t;
    context.m_deltaTime = dt;
    context.m_ownerTime = FLT_MAX;
    root.UpdateTime(nullptr, &context, &manager);
    return context.m_time;
}

class TimeFlowTest : public ::testing::Test {
protected:
    void SetUp() override { Always(root); }

    float Pass(float t) { return TimePass(root, context, manager, t); }

    Node root;
    RenderContext context;
    ManagerRef manager;
};

} // namespace

TEST_F(TimeFlowTest, LoopNodeLoopsTheSceneTimeOverItsRange)
{
    LoopTimeNode loop;
    // In hundredths of a second: the range is 2.0 s to 4.0 s, so one loop is 2.0 s long.
    loop.m_startTime = 200;
    loop.m_endTime = 400;
    root.AddChild(&loop);
    // A keyframed sibling: it plays the looped time, not its own.
    Node sibling;
    Always(sibling);
    sibling.GetTransformEnvelope(Node::kPositionX)->SetTrack(LinearTrack({{0.0f, 0.0f}, {10.0f, 10.0f}}), 0);
    root.AddChild(&sibling);
    Prepare(root);

    // Past the end whole loop lengths come off: 4.5 - 2 = 2.5, and 9.0 - 3 x 2 = 3.0.
    const float times[][2] = {
        {0.0f, 0.0f}, {1.0f, 1.0f}, // before the range: untouched
        {2.0f, 2.0f}, {3.0f, 3.0f}, {3.9f, 3.9f},
        {4.5f, 2.5f}, {5.2f, 3.2f}, // past the end: looped
        {9.0f, 3.0f},
    };
    for (const auto& [t, expected] : times)
        EXPECT_NEAR(Pass(t), expected, 1e-4f) << "at " << t;
    EXPECT_EQ(loop.m_looping, 1);

    // 9.5 loops to 3.5. The sibling's track has value equal to time, so its position shows which
    // time it was given.
    RunFrame(root, context, manager, 9.5f);
    EXPECT_NEAR(sibling.GetTransformEnvelope(Node::kPositionX)->GetValue(), 3.5f, 1e-4f);

    // Inactive after starting: the node's clock runs on past the end.
    loop.m_activeEnvelope.SetDefault(0.0f);
    // Counts on from 3.5: half a second more gives 4.0, then 5.0, with no wrap at the end of the
    // range.
    EXPECT_NEAR(Pass(10.0f), 4.0f, 1e-4f);
    EXPECT_NEAR(Pass(11.0f), 5.0f, 1e-4f);
    loop.m_activeEnvelope.SetDefault(1.0f);
    // Active again, the clock reaches 5.5 and wraps to 3.5. The step back to 1.0 then adds the
    // 0.04 s delta, hence 3.54.
    EXPECT_NEAR(Pass(11.5f), 3.5f, 1e-4f);
    // Time going backwards steps by the frame delta instead.
    EXPECT_NEAR(Pass(1.0f), 3.54f, 1e-4f);
}

TEST_F(TimeFlowTest, LoopNodeInGlobalModeLeavesTheTimePassAlone)
{
    LoopTimeNode loop;
    loop.m_startTime = 0;
    loop.m_endTime = 100;
    loop.m_mode = LoopTimeNode::kModeGlobal;
    root.AddChild(&loop);
    EXPECT_FLOAT_EQ(Pass(2.5f), 2.5f);
    // The owner steps it with the document's time instead.
    EXPECT_NEAR(loop.StepTime(&context, 0.25, 0.04), 0.25, 1e-9);
    EXPECT_NEAR(loop.StepTime(&context, 1.75, 0.04), 0.75, 1e-6);

    // An empty range never loops (and never hangs).
    LoopTimeNode empty;
    empty.m_startTime = empty.m_endTime = 100;
    // Set by hand so that the step starts out as already looping. Taking off a length of 0 until
    // the time is back in range would never finish.
    empty.m_looping = 1;
    EXPECT_NEAR(empty.StepTime(&context, 5.0, 0.04), 6.0, 1e-6);
}

TEST_F(TimeFlowTest, JumpNodeJumpsToItsDestination)
{
    struct Case {
        int32_t reJump;
        float expected[4];
    };
    // Frames at 0, 1.0, 1.2 (triggered) and 2.0 (trigger over).
    const Case cases[] = {
        {0, {0.0f, 10.0f, 10.2f, 11.0f}},
        {1, {0.0f, 10.0f, 10.0f, 10.8f}}, // pinned while triggered
    };
    // Fresh nodes for each case, since a jump stays in force once made.
    for (const Case& c : cases) {
        Node top;
        Always(top);
        JumpToTimeNode jump;
        jump.m_startTime = 100;
        jump.m_endTime = 150;
        // In seconds, unlike the start and end, which are in hundredths: the trigger lasts from
        // 1.0 s to 1.5 s.
        jump.m_destinationTime = 10.0;
        jump.m_reJumpWhileActive = c.reJump;
        top.AddChild(&jump);
        const float times[4] = {0.0f, 1.0f, 1.2f, 2.0f};
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(TimePass(top, context, manager, times[i]), c.expected[i], 1e-4f)
                << "re-jump " << c.reJump << " at " << times[i];
        // Still set at 2.0 s, after the trigger is over: the time runs on from the destination.
        EXPECT_EQ(jump.m_jumping, 1);
    }
}

TEST_F(TimeFlowTest, NearestTriggerWinsAmongJumpNodes)
{
    // Child order must not matter. At 3.0 s both nodes have triggered and the later one, b,
    // decides: 20 + 1.0 = 21.0, where a alone would give 12.0.
    for (bool reversed : {false, true}) {
        Node top;
        Always(top);
        JumpToTimeNode a, b;
        a.m_startTime = 100;
        a.m_endTime = 150;
        a.m_destinationTime = 10.0;
        b.m_startTime = 200;
        b.m_endTime = 250;
        b.m_destinationTime = 20.0;
        top.AddChild(reversed ? &b : &a);
        top.AddChild(reversed ? &a : &b);
        const float frames[][2] = {{1.0f, 10.0f}, {1.4f, 10.4f}, {2.0f, 20.0f}, {2.4f, 20.4f}, {3.0f, 21.0f}};
        for (const auto& [t, expected] : frames)
            EXPECT_NEAR(TimePass(top, context, manager, t), expected, 1e-4f) << "at " << t << " reversed " << reversed;
    }
}

TEST_F(TimeFlowTest, JumpNodeEvaluatesWhatDrivesItsActiveValue)
{
    JumpToTimeNode jump;
    jump.m_startTime = 100;
    jump.m_endTime = 300;
    jump.m_destinationTime = 10.0;
    ValueModifier driver;
    Always(driver);
    driver.m_operation = kModifierReplace;
    driver.m_amount.SetTrack(LinearTrack({{0.0f, 0.0f}, {2.0f, 0.0f}, {2.01f, 1.0f}}), 0);
    // The driver is linked but not a child of root, so the jump node has to evaluate it during the
    // time pass. Its value is 0 until 2.0 s, which holds the jump back at 1.0 and 1.5 although
    // both lie in the range.
    jump.m_activeEnvelope.LinkNode(&driver);
    root.AddChild(&jump);
    EXPECT_NEAR(Pass(1.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(Pass(1.5f), 1.5f, 1e-5f);
    EXPECT_NEAR(Pass(2.5f), 10.0f, 1e-5f);
    EXPECT_EQ(context.m_absoluteTime, 2.5f);

    // Global mode: no part in the time pass.
    jump.m_mode = JumpToTimeNode::kModeGlobal;
    EXPECT_NEAR(Pass(2.6f), 2.6f, 1e-5f);
}
