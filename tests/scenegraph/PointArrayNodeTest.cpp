// Point arrays, OSC output and the motion-capture sensor node.

#include "SceneGraphTestSupport.h"
#include "core/system/MocapSensorManager.h"
#include "core/system/OscHandler.h"
#include "scenegraph/devices/MocapSensorNode.h"
#include "scenegraph/devices/OSCOutputNode.h"
#include "scenegraph/rigs/PointArrayNode.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace SgTest;

// Counts its renders and keeps the world matrix of each.
class CountingArrayNode : public BaseNode {
public:
    void RenderHierarchy(BaseNode* parent, RenderContext* context, BaseRenderManager*) override
    {
        // The parent's world matrix changes for each point and is put back afterwards, so it has
        // to be copied during the render. Read after RenderChildren, it would show only the
        // restored value.
        m_worlds.push_back(parent->m_worldMatrix);
        m_contextWorlds.push_back(context->m_world);
    }
    std::vector<Core::Matrix44> m_worlds, m_contextWorlds;
};

class TestPointArray : public PointArrayNode {
public:
    void UpdatePoints(RenderContext*) override
    {
        // Counts the calls, so that a test can tell whether the array asked for points at all.
        ++m_updates;
        // Emptied first, so a second update replaces the points and does not append to them. The
        // limit is deliberately not applied here: all m_count points are offered, and holding back
        // the surplus is left to RenderChildren.
        m_points.SetCount(0);
        for (int i = 0; i < m_count; ++i) {
            PointRecord point;
            point.values[0] = float(i);
            point.values[1] = 2.0f;
            m_points.PushBack(point);
        }
    }
    int m_count = 0;
    int m_updates = 0;
};

TEST(PointArrayNodeTest, RendersChildrenOncePerPointUpToTheLimit)
{
    struct Case {
        int points;
        float limit;
        size_t renders;
    };
    // The limit is a float and is cut down, not rounded: 2.9 gives 2 renders. Zero and negative
    // limits give none. 1e30 does not fit an int, so the limit has to be bounded before any
    // conversion; the 5 points then decide.
    for (const Case& c : {Case{100, 10.0f, 10}, Case{3, 10.0f, 3}, Case{5, 2.9f, 2}, Case{5, 0.0f, 0},
                          Case{5, -4.0f, 0}, Case{5, 1e30f, 5}}) {
        TestPointArray array;
        CountingArrayNode child;
        array.AddChild(&child);
        array.m_count = c.points;
        array.m_maxElementCount.SetValue(c.limit);
        array.m_worldMatrix.SetTranslation(0, 0, 5);
        RenderContext context;
        array.RenderChildren(nullptr, &context, nullptr);
        ASSERT_EQ(child.m_worlds.size(), c.renders) << c.points << " " << c.limit;
        for (size_t i = 0; i < c.renders; ++i) {
            // The point is placed in the array's own space: point 2 at (2, 2, 0), under an array
            // moved to z = 5, renders its child at (2, 2, 5). The context's world matrix has to
            // follow, since children may read either one.
            EXPECT_FLOAT_EQ(child.m_worlds[i].m[3][0], float(i));
            EXPECT_FLOAT_EQ(child.m_worlds[i].m[3][1], 2.0f);
            EXPECT_FLOAT_EQ(child.m_worlds[i].m[3][2], 5.0f);
            EXPECT_FLOAT_EQ(child.m_contextWorlds[i].m[3][0], float(i));
        }
        EXPECT_FLOAT_EQ(array.m_worldMatrix.m[3][0], 0.0f); // restored
        // An empty path shows that whatever was pushed for the children was also popped.
        EXPECT_EQ(context.m_nodePath.GetCount(), 0);
    }
}

TEST(PointArrayNodeTest, TypeAndDisabledNode)
{
    TestPointArray array;
    EXPECT_EQ(array.GetTypeId(), 3u * 2129u);
    EnvelopeList envelopes;
    const int32_t n = array.GetEnvelopes(envelopes);
    // The last entry is looked up through the returned count, so the check holds however many
    // envelopes come before it.
    EXPECT_STREQ(envelopes[uint32_t(n - 1)]->GetName(), "Max Element Count");
    CountingArrayNode child;
    array.AddChild(&child);
    array.m_count = 3;
    array.m_maxElementCount.SetValue(3.0f);
    // Three points and a limit of 3 would render the child three times, so the cleared flag alone
    // accounts for the empty result. The points are not even updated.
    array.m_enabled = 0;
    RenderContext context;
    array.RenderChildren(nullptr, &context, nullptr);
    EXPECT_TRUE(child.m_worlds.empty());
    EXPECT_EQ(array.m_updates, 0);
}

class OscFixture : public ::testing::Test {
protected:
    // The nodes are never handed this handler, yet their messages arrive in it. It has to exist
    // before a node registers or sends, which the fixture ensures by building it ahead of the test
    // body.
    Core::OscHandler m_handler;
    RenderContext m_context;
};

TEST_F(OscFixture, SendsTheValueOnUpdateAndProcessing)
{
    OSCOutputNode node;
    Always(node);
    node.EvaluateEnvelopes(&m_context, 0.0f, false); // "Send Active" 1
    // Setting the same address twice must leave it registered; releasing the old one after adding
    // the new one would lose it.
    node.SetAddress("/out/level");
    node.SetAddress("/out/level");
    EXPECT_TRUE(m_handler.IsRegistered("/out/level"));
    node.m_value.SetValue(0.75f);
    node.Update(nullptr, &m_context, nullptr);
    node.ProcessFrame(&m_context, nullptr);
    std::vector<Core::OscHandler::OutgoingFloat> sent;
    m_handler.TakeOutgoing(sent);
    // Update and ProcessFrame each send once, hence two messages.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].m_address, "/out/level");
    EXPECT_FLOAT_EQ(sent[1].m_value, 0.75f);
    EXPECT_FLOAT_EQ(node.m_lastSentValue, 0.75f);

    // Out of range but active: still sends; inactive: nothing.
    node.m_startTime = 1000;
    m_context.m_absoluteTime = 1.0f;
    node.ProcessFrame(&m_context, nullptr);
    node.m_active = 0;
    node.ProcessFrame(&m_context, nullptr);
    m_handler.TakeOutgoing(sent);
    // One message, not three: the earlier TakeOutgoing emptied the queue, and this call replaced
    // the contents of the vector.
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(OscFixture, NothingIsSentWithoutAddressOrWhileInactive)
{
    OSCOutputNode node;
    Always(node);
    node.EvaluateEnvelopes(&m_context, 0.0f, false); // "Send Active" 1
    // Each Send fails on one condition alone: here the address is missing while sending is active;
    // below, the address is set but 0.5 is too low to count as active.
    node.Send();
    node.SetAddress("/a");
    node.m_sendActive.SetValue(0.5f);
    node.Send();
    std::vector<Core::OscHandler::OutgoingFloat> sent;
    m_handler.TakeOutgoing(sent);
    EXPECT_TRUE(sent.empty());
}

TEST(MocapSensorNodeTest, WithoutSensorDataTheRotationIsTheIdentity)
{
    MocapSensorNode node;
    // The envelopes are not evaluated in this test, so the values are set by hand, including the
    // scales of 1 that the expected matrix relies on.
    node.m_transformEnvelopes[Node::kPositionX].SetValue(1.0f);
    node.m_transformEnvelopes[Node::kScaleY].SetValue(2.0f);
    node.m_transformEnvelopes[Node::kScaleX].SetValue(1.0f);
    node.m_transformEnvelopes[Node::kScaleZ].SetValue(1.0f);
    node.m_transformEnvelopes[Node::kRotationHeading].SetValue(1.0f); // not used
    RenderContext context;
    node.ProcessFrame(&context, nullptr);
    Core::Matrix44 expected;
    expected.SetScale(1, 2, 1);
    expected.m[3][0] = 1.0f;
    ExpectMatrixNear(node.m_worldMatrix, expected);

    // Created only now, so the frame above ran with no manager at all. From here on one exists but
    // has no data, and the orientation must still be the identity.
    Core::MocapSensorManager service; // reports no data either
    node.ReadSensor();
    EXPECT_EQ(node.m_orientation.w, 1.0f);
    // The 1 in y is a marker: taking the initial pose must carry it from slot 3 of the first row
    // to slot 3 of m_initialPose.
    service.m_halves[0][3] = Core::Quaternion(0, 1, 0, 0);
    node.SetInitialPose();
    EXPECT_EQ(service.m_initialPose[3].y, 1.0f);
    EXPECT_EQ(service.m_poseState, 2.0f);
}

} // namespace
