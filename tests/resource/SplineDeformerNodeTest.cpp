// The spline deformer's control spline: which moves of a control node
// rebuild it, the records and tangents it builds, the length modes, missing
// control nodes, a linked spline deformer standing in for its points, and
// the copy.
#include "resource/SplineDeformerNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::TessarineResource;

namespace {

// Control nodes placed along z, one unit apart, linked in order.
class SplineNodes : public ::testing::Test {
protected:
    void Link(int count)
    {
        for (int i = 0; i < count; ++i) {
            m_controls.push_back(std::make_unique<Scenegraph::Node>());
            m_controls.back()->m_positionValues[2] = float(i);
            m_node.m_splineNodes.AddLink(m_controls.back().get());
        }
    }
    void Store(float parameter, Scenegraph::Node* control)
    {
        SplineControlPoint point;
        point.m_node = control;
        point.m_values[2] = parameter;
        m_node.AddControlPoint(point);
    }

    std::vector<std::unique_ptr<Scenegraph::Node>> m_controls;
    SplineDeformerNode m_node;
};

TEST_F(SplineNodes, OnlyAMoveAboveTheThresholdRebuilds)
{
    Link(3);
    ASSERT_TRUE(m_node.PrepareSpline());
    EXPECT_EQ(m_node.GetNumRecords(), 3);
    EXPECT_FALSE(m_node.PrepareSpline());

    struct Case {
        const char* what;
        float* channel;
        float step;
        bool rebuilds;
    };
    Scenegraph::Node& c = *m_controls[1];
    const Case cases[] = {
        {"position by 0.004", &c.m_positionValues[0], 0.004f, false},
        {"position by 0.006", &c.m_positionValues[0], 0.006f, true},
        {"scale by 0.004", &c.m_scaleValues[1], 0.004f, false},
        {"scale by 0.006", &c.m_scaleValues[1], 0.006f, true},
        {"bank by 0.006", &c.m_rotationValues[2], 0.006f, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        *k.channel += k.step;
        EXPECT_EQ(m_node.PrepareSpline(), k.rebuilds);
        if (!k.rebuilds) *k.channel -= k.step; // back where the records are
    }
    EXPECT_FALSE(m_node.PrepareSpline());
    m_node.m_lengthMode = 7;
    EXPECT_TRUE(m_node.PrepareSpline()) << "a new length mode alone rebuilds";
    EXPECT_FALSE(m_node.PrepareSpline());
}

TEST_F(SplineNodes, RecordsCarryTheFrameAndTheTension)
{
    Link(2);
    m_controls[0]->m_rotationValues[1] = float(M_PI / 2); // heading: +z turns to +x
    m_controls[0]->m_scaleValues[2] = 2.0f;
    m_controls[1]->m_rotationValues[0] = float(M_PI / 2); // pitch: +z turns to -y, up to +z
    ASSERT_TRUE(m_node.PrepareSpline());
    const SplineRecord* r = m_node.GetRecords();
    EXPECT_NEAR(r[0].m_tension, 1.0f - 0.66f, 1e-6f);
    EXPECT_NEAR(r[1].m_tension, 0.67f, 1e-6f) << "a scale z of 1";
    EXPECT_NEAR(r[0].m_outgoingTangent[0], 2.0f, 1e-5f);
    EXPECT_NEAR(r[0].m_outgoingTangent[2], 0.0f, 1e-5f);
    EXPECT_NEAR(r[0].m_incomingTangent[1], -1.0f, 1e-5f) << "the next record's frame and scale";
    EXPECT_NEAR(r[0].m_up[1], 1.0f, 1e-5f);
    EXPECT_NEAR(r[1].m_up[2], 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(r[0].m_parameter, 0.0f);
    EXPECT_FLOAT_EQ(r[1].m_parameter, 1.0f);
}

TEST_F(SplineNodes, ScaleTangentsFollowTheKochanekBartelsForm)
{
    Link(3);
    m_controls[0]->m_scaleValues[0] = 1.0f;
    m_controls[1]->m_scaleValues[0] = 3.0f;
    m_controls[2]->m_scaleValues[0] = 4.0f;
    ASSERT_TRUE(m_node.PrepareSpline());
    const SplineRecord* r = m_node.GetRecords();
    const float a = 1.0f - 0.67f; // (1 - t), continuity and bias 0
    // First record: only the span ahead, f = 1; the incoming end mixes the
    // span ahead and the one after, g = (1 - 0) / (2 - 0).
    EXPECT_NEAR(r[0].m_outgoingScaleTangent[0], 2.0f * a, 1e-5f);
    EXPECT_NEAR(r[0].m_incomingScaleTangent[0], (2.0f * a + 1.0f * a) * 0.5f, 1e-5f);
    // Middle record: both spans, f = (2 - 1) / (2 - 0).
    EXPECT_NEAR(r[1].m_outgoingScaleTangent[0], (2.0f * a + 1.0f * a) * 0.5f, 1e-5f);
    EXPECT_NEAR(r[1].m_incomingScaleTangent[0], 1.0f * a, 1e-5f) << "no record after the next";
    // The last record ends the spline: nothing ahead of it.
    EXPECT_NEAR(r[2].m_outgoingScaleTangent[0], 0.0f, 1e-5f);
    EXPECT_NEAR(r[2].m_incomingScaleTangent[0], 0.0f, 1e-5f);
}

TEST_F(SplineNodes, ASingleRecordHasAFrameButNoScaleOrUpTangents)
{
    Link(1);
    m_controls[0]->m_scaleValues[0] = 5.0f;
    ASSERT_TRUE(m_node.PrepareSpline());
    const SplineRecord& r = m_node.GetRecords()[0];
    EXPECT_NEAR(r.m_up[1], 1.0f, 1e-6f);
    EXPECT_NEAR(r.m_outgoingTangent[2], 1.0f, 1e-6f);
    EXPECT_NEAR(r.m_incomingTangent[2], 1.0f, 1e-6f);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(r.m_outgoingScaleTangent[k], 0.0f);
        EXPECT_EQ(r.m_incomingScaleTangent[k], 0.0f);
        EXPECT_EQ(r.m_outgoingUpTangent[k], 0.0f);
        EXPECT_EQ(r.m_incomingUpTangent[k], 0.0f);
    }
}

TEST_F(SplineNodes, StoredPointsGiveTheParametersUnlessTheModeSaysOtherwise)
{
    Link(3);
    for (int i = 0; i < 3; ++i) Store(float(i) * 10.0f, m_controls[size_t(i)].get());
    struct Case {
        int32_t mode;
        float expected[3];
    };
    // Arc length of straight unit segments: 23 of 24 steps each, times 1.05.
    const float step = 1.05f * 23.0f / 24.0f;
    const Case cases[] = {
        {0, {0, 10, 20}}, {2, {0, 10, 20}}, {5, {0, 1, 2}}, {1, {0, step, 2 * step}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        m_node.m_lengthMode = c.mode;
        ASSERT_TRUE(m_node.PrepareSpline());
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(m_node.GetRecords()[i].m_parameter, c.expected[i], 2e-3f) << i;
    }
}

TEST_F(SplineNodes, AMissingControlNodeLeavesNoRecordAndRebuildsEveryTime)
{
    Link(2);
    Store(0.0f, m_controls[0].get());
    Store(1.0f, nullptr);
    Store(2.0f, m_controls[1].get());
    ASSERT_TRUE(m_node.PrepareSpline());
    EXPECT_EQ(m_node.GetNumRecords(), 2);
    EXPECT_FLOAT_EQ(m_node.GetRecords()[1].m_parameter, 2.0f);
    EXPECT_TRUE(m_node.PrepareSpline());
}

TEST_F(SplineNodes, ALinkedSplineDeformerLendsItsPointsAndItsInput)
{
    Link(2);
    SplineDeformerNode owner;
    Scenegraph::Node far;
    far.m_positionValues[0] = 7.0f;
    owner.m_splineNodes.AddLink(&far);
    SplineControlPoint point;
    point.m_node = m_controls[1].get();
    point.m_values[2] = 4.0f;
    owner.AddControlPoint(point);

    SplineDeformerNode user;
    user.m_splineNodes.AddLink(&owner);
    ASSERT_TRUE(user.PrepareSpline());
    ASSERT_EQ(user.GetNumControlPoints(), 1);
    ASSERT_EQ(user.GetNumRecords(), 1);
    EXPECT_FLOAT_EQ(user.GetRecords()[0].m_position[2], 1.0f);
    EXPECT_FLOAT_EQ(user.GetRecords()[0].m_parameter, 4.0f);

    // Without stored points the owner's links are the control nodes.
    SplineDeformerNode plain;
    plain.m_splineNodes.AddLink(&far);
    SplineDeformerNode viaPlain;
    viaPlain.m_splineNodes.AddLink(&plain);
    ASSERT_TRUE(viaPlain.PrepareSpline());
    ASSERT_EQ(viaPlain.GetNumRecords(), 1);
    EXPECT_FLOAT_EQ(viaPlain.GetRecords()[0].m_position[0], 7.0f);
}

TEST_F(SplineNodes, CopyCarriesPointsModeAndSharedTracks)
{
    Link(1);
    Store(3.0f, m_controls[0].get());
    m_node.m_lengthMode = 2;
    m_node.m_shiftScale.CreateKeyframes();
    SplineDeformerNode copy;
    m_node.CopyTo(&copy);
    EXPECT_EQ(copy.GetNumControlPoints(), 1);
    EXPECT_EQ(copy.m_lengthMode, 2);
    EXPECT_EQ(copy.m_shiftScale.GetTrack(), m_node.m_shiftScale.GetTrack());
    Scenegraph::EnvelopeList envelopes;
    const int32_t count = copy.GetEnvelopes(envelopes);
    EXPECT_STREQ(envelopes[uint32_t(count - 5)]->GetName(), "Shift Offset");
    EXPECT_STREQ(envelopes[uint32_t(count - 1)]->GetName(), "Delta Z");
}

} // namespace
