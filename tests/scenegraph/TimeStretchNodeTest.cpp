// Time stretch, time quantising and imported-scene roots: what the children
// of a time-stretch node see over frames, jumps, absolute mode and the
// owner-time-only mode; the clock and channels of an imported scene.

#include "SceneGraphTestSupport.h"
#include "core/system/StringUtils.h"
#include "scenegraph/editor/LWSSceneRootNode.h"
#include "scenegraph/modifiers/QuantiseTimeModifierNode.h"
#include "scenegraph/time/TimeStretchNode.h"

#include <gtest/gtest.h>

namespace {

using namespace SgTest;

// Records the times it is rendered with.
class StretchProbe : public BaseNode {
public:
    // Copies the times from the context when the traversal reaches this node, so it holds what the
    // parent set for its children. The base version is not called, so nothing below a probe would
    // be rendered.
    void RenderHierarchy(BaseNode*, RenderContext* context, BaseRenderManager*) override
    {
        m_time = context->m_time;
        m_ownerTime = context->m_ownerTime;
        m_delta = context->m_deltaTime;
    }
    // The fields start at -1, which none of the tests expects, so a probe that was not reached
    // fails instead of passing as time 0.
    float m_time = -1.0f;
    float m_ownerTime = -1.0f;
    float m_delta = -1.0f;
};

class TimeStretchNodeTest : public ::testing::Test {
protected:
    TimeStretchNodeTest()
    {
        Always(m_root);
        // Time bars count hundredths of a second, so this one spans 0 to 10 s and covers the
        // frames the tests run.
        Always(m_stretch, 0, 1000);
        m_root.AddChild(&m_stretch);
        m_stretch.AddChild(&m_probe);
        m_stretch.m_speed.SetDefaultValue(2.0f);
        Prepare(m_root);
    }
    void Frame(float t) { RunFrame(m_root, m_context, m_manager, t); }

    ManagerRef m_manager;
    RenderContext m_context;
    BaseNode m_root;
    TimeStretchNode m_stretch;
    StretchProbe m_probe;
};

TEST_F(TimeStretchNodeTest, SpeedIntegratesInSmallStepsAndOnJumps)
{
    EXPECT_EQ(m_stretch.GetTypeId(), 13u * 47u);
    for (int i = 0; i <= 10; ++i)
        Frame(0.1f * float(i));
    EXPECT_NEAR(m_probe.m_time, 2.0f, 1e-4f);
    EXPECT_NEAR(m_probe.m_ownerTime, 2.0f, 1e-4f);

    TimeStretchNode jumped;
    Always(jumped, 0, 1000);
    jumped.m_speed.SetDefaultValue(2.0f);
    StretchProbe probe;
    BaseNode root;
    Always(root);
    root.AddChild(&jumped);
    jumped.AddChild(&probe);
    Prepare(root);
    // The first frame of this tree is already at 1 s. With no earlier steps to add up, the result
    // must still match stepping: 1 s x 2 = 2 s.
    RunFrame(root, m_context, m_manager, 1.0f);
    EXPECT_NEAR(probe.m_time, 2.0f, 1e-4f);
    // Backwards: recomputed from the start of the range.
    RunFrame(root, m_context, m_manager, 0.5f);
    EXPECT_NEAR(probe.m_time, 1.0f, 1e-4f);
}

TEST_F(TimeStretchNodeTest, StartIsAddedBackAndOffsetApplies)
{
    m_stretch.m_startTime = 200; // 2 s
    m_stretch.m_timeOffset.SetDefaultValue(0.5f);
    Frame(3.0f); // local 1 s: a jump
    // Start 2 s + local 1 s x speed 2 + offset 0.5 = 4.5 s.
    EXPECT_NEAR(m_probe.m_time, 2.0f + 2.0f + 0.5f, 1e-4f);
}

TEST_F(TimeStretchNodeTest, AbsoluteModeAndDisabledStretch)
{
    m_stretch.m_timeMode = TimeStretchNode::kAbsoluteMode;
    m_stretch.m_timeEnvelope.SetTrack(LinearTrack({{0.0f, 0.0f}, {5.0f, 10.0f}}), 0);
    Frame(2.5f);
    EXPECT_NEAR(m_probe.m_time, 5.0f, 1e-4f);
    // A switch value of 0.5 counts as off, so the child is back on the parent's 2.5 s.
    m_stretch.m_stretchEnabled.SetDefaultValue(0.5f);
    Frame(2.5f);
    EXPECT_NEAR(m_probe.m_time, 2.5f, 1e-4f);
}

TEST_F(TimeStretchNodeTest, AffectsLwsOnlyKeepsOrdinaryChildrenOnTheParentsTime)
{
    m_stretch.m_affectsLWSOnly = true;
    Frame(1.0f);
    EXPECT_NEAR(m_probe.m_time, 1.0f, 1e-4f);
    EXPECT_NEAR(m_probe.m_ownerTime, 2.0f, 1e-4f);
}

TEST_F(TimeStretchNodeTest, SpeedZeroFreezesAndNegativeTimesAreRaised)
{
    m_stretch.m_speed.SetDefaultValue(0.0f);
    m_stretch.m_timeOffset.SetDefaultValue(-3.0f);
    // Speed 0 adds nothing, so start 0 plus offset -3 would give -3 s, which is raised to 0.
    Frame(4.0f);
    EXPECT_NEAR(m_probe.m_time, 0.0f, 1e-6f);
    EXPECT_EQ(m_probe.m_delta, 0.0f);
}

TEST(QuantiseTimeModifierTest, RoundsDownToTheStep)
{
    RenderContext context;
    QuantiseTimeModifierNode quantise;
    Envelope clock("LWS Time Controlller", 0.0f);
    // Rounding goes towards minus infinity: 1.239 / 0.04 = 30.975 becomes 30 steps, or 1.2, and
    // -0.2 with step 0.5 becomes -0.5, not 0. A step of zero or less leaves the value alone.
    for (auto [step, value, expected] : {std::tuple{0.04f, 1.239f, 1.2f}, std::tuple{0.0f, 1.239f, 1.239f},
                                         std::tuple{-1.0f, 1.239f, 1.239f}, std::tuple{0.5f, -0.2f, -0.5f}}) {
        quantise.m_step = step;
        clock.SetValue(value);
        quantise.ApplyToEnvelope(&context, nullptr, &clock, 0.0f, false);
        EXPECT_NEAR(clock.GetValue(), expected, 1e-6f) << step << " " << value;
    }
}

} // namespace


namespace {

using namespace SgTest;

TEST(LWSSceneRootNodeTest, ChannelsAreCaseSensitiveSortedAndLinkTheirTargets)
{
    LWSSceneRootNode root;
    Envelope a("a"), b("b"), c("c");
    root.RegisterChannelTarget("Position", &a.Input());
    root.RegisterChannelTarget("position", &b.Input());
    root.RegisterChannelTarget("Alpha", &c.Input());
    // A repeated spelling adds a second target to the existing channel, so four registrations make
    // three channels.
    root.RegisterChannelTarget("Position", &c.Input());
    ASSERT_EQ(root.GetNumChannels(), 3);
    EXPECT_EQ(root.GetChannel(0)->name, "Alpha");
    // The order between the two spellings is left open, so both are compared without case.
    EXPECT_EQ(Core::CompareNoCase(root.GetChannel(1)->name, "position"), 0);
    EXPECT_EQ(Core::CompareNoCase(root.GetChannel(2)->name, "position"), 0);
    NodeInputList inputs;
    root.GetNodeInputs(inputs);
    EXPECT_STREQ(inputs[0]->GetName(), "Alpha");

    ValueModifier modifier;
    // A link made on the channel's input is passed on to each of its targets, here a and c. The
    // target of "position" stays unlinked.
    root.FindNodeInput("Position")->AddLink(&modifier);
    root.ResolveLinks();
    root.ResolveLinks(); // duplicates are ignored
    EXPECT_EQ(a.Input().GetNumLinks(), 1u);
    EXPECT_EQ(c.Input().GetNumLinks(), 1u);
    EXPECT_EQ(b.Input().GetNumLinks(), 0u);
}

TEST(LWSSceneRootNodeTest, SubtreeFollowsTheClockAsOwnerTime)
{
    ManagerRef manager;
    RenderContext context;
    BaseNode top;
    Always(top);
    LWSSceneRootNode root;
    Always(root, 100, 100000);
    root.m_timeController.SetDefaultValue(7.5f);
    root.m_visible.SetDefaultValue(0.25f);
    StretchProbe probe;
    top.AddChild(&root);
    root.AddChild(&probe);
    Prepare(top);
    RunFrame(top, context, manager, 3.0f);
    // The clock replaces the owner time alone; the ordinary time stays the parent's 3 s.
    EXPECT_NEAR(probe.m_time, 3.0f, 1e-5f);
    EXPECT_NEAR(probe.m_ownerTime, 7.5f, 1e-5f);
    EXPECT_EQ(context.m_sceneVisibility, 1.0f);
    EXPECT_EQ(root.GetTypeId(), 3u * 31u);
}

} // namespace
