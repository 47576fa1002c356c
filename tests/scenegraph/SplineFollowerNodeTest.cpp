// The spline follower: position on the spline, alignment by angles or by a
// stored look-at transform, the rotation mask and the look-ahead.

#include "SceneGraphTestSupport.h"
#include "scenegraph/rigs/SplineFollowerNode.h"
#include "scenegraph/rigs/SplineNode.h"
#include "scenegraph/StoredTransform.h"

#include <cmath>

using namespace SgTest;

namespace {

// Stands for a quarter turn; the expectations that use it allow 1e-4, far more than its rounding.
constexpr float kFollowerHalfPi = 1.5707963f;

// Spline and follower are siblings under root, so the follower finds the spline through its
// m_splineNode link and not through the hierarchy. Most tests call Step directly on this set-up;
// the last two run the frame's own traversal instead.
class SplineFollowerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Always(root);
        Always(spline);
        Always(follower);
        root.AddChild(&spline);
        root.AddChild(&follower);
        follower.m_splineNode.AddLink(&spline);
        // Step is called here without an Update of root around it, so the parent is pushed onto
        // the context by hand.
        context.PushNode(&root);
        // The frame stands at 1 s. End times count hundredths of a second, so a test can take the
        // spline out of range with any value below 100.
        context.m_absoluteTime = 1.0f;
        context.m_time = 1.0f;
    }

    // A straight two-knot spline from a to b with the given up vector.
    void StraightSpline(const Core::Vector3& a, const Core::Vector3& b, const Core::Vector3& up)
    {
        SplineKnot knots[2];
        knots[0].position = a;
        knots[0].nextPosition = b;
        // With both tangents equal to the chord the curve runs at constant speed, so a position is
        // a + t * (b - a). For b = (2, 0, 0), t = 0.5 gives x = 1 and t = 0.75 gives x = 1.5.
        knots[0].tangent = knots[0].nextTangent = b - a;
        // The last knot closes an open spline: its segment starts and ends at b.
        knots[1].position = knots[1].nextPosition = b;
        knots[0].up = knots[1].up = up;
        spline.SetKnots(knots, 2);
        // SetKnots only hands over the array; the knot times are renewed by Rebuild, so it has to
        // follow each change of knots.
        spline.Rebuild();
    }

    // Reads the envelope's current value, which is where Step leaves its result.
    float Channel(int32_t channel) { return follower.GetTransformEnvelope(channel)->GetValue(); }

    Node root;
    SplineNode spline;
    SplineFollowerNode follower;
    RenderContext context;
};

TEST_F(SplineFollowerTest, InputsAndEnvelopes)
{
    NodeInputList inputs;
    follower.GetNodeInputs(inputs);
    EXPECT_STREQ(inputs[0]->GetName(), "Spline Node");
    EXPECT_STREQ(inputs[1]->GetName(), "Transform Modifiers");
    EXPECT_TRUE(follower.m_splineNode.AcceptsType(spline.GetTypeId()));
    // The input is typed: a plain Node is refused although SplineNode itself is a kind of node.
    EXPECT_FALSE(follower.m_splineNode.AcceptsType(Node::kTypeId));
    EnvelopeList envelopes;
    // The follower's own two envelopes come last, at 9 and 10, behind the nine inherited ones.
    EXPECT_EQ(follower.GetEnvelopes(envelopes), 11);
    EXPECT_STREQ(envelopes[9]->GetName(), "Spline Time");
    EXPECT_STREQ(envelopes[10]->GetName(), "Rotation Look Ahead Time");
    // Bit 1 lets the heading through, bit 2 the pitch and bit 4 the bank, so the default of 3
    // turns the node but does not bank it.
    EXPECT_EQ(follower.m_rotationMask, 3);
}

TEST_F(SplineFollowerTest, AlignOffSitsOnTheSplineWithoutRotation)
{
    StraightSpline({0, 0, 0}, {2, 0, 0}, {0, 1, 0});
    follower.m_splineTime.SetValue(0.5f);
    // The angles start at 0.7 so that the zeros expected below can only come from Step writing
    // them.
    for (int32_t c = Node::kRotationHeading; c <= Node::kRotationBank; ++c)
        follower.GetTransformEnvelope(c)->SetValue(0.7f);
    follower.Step(&context, nullptr);
    EXPECT_NEAR(Channel(Node::kPositionX), 1.0f, 1e-5f);
    EXPECT_NEAR(follower.m_worldMatrix.m[3][0], 1.0f, 1e-5f);
    for (int32_t c = Node::kRotationHeading; c <= Node::kRotationBank; ++c)
        EXPECT_EQ(Channel(c), 0.0f);
    EXPECT_EQ(follower.m_useStoredTransforms, 0);
}

TEST_F(SplineFollowerTest, AlignTurnsAlongTheSplineByTheMask)
{
    // One straight spline from the origin to b, the follower's settings for it and the three
    // angles expected in radians.
    struct Case {
        Core::Vector3 b, up;
        int32_t mask;
        float lookAhead;
        float heading, pitch, bank;
    };
    // The heading is atan2(x, z) of the direction: (2, 0, 0) gives half pi and (0, 0, -2) gives
    // pi. A climb has negative pitch. Angles whose mask bit is clear must read 0, as in the last
    // row, where the line along +X would otherwise give a heading of half pi.
    const Case cases[] = {
        {{2, 0, 0}, {0, 1, 0}, 3, 0.0f, kFollowerHalfPi, 0.0f, 0.0f},  // tangent along +X
        {{2, 0, 0}, {0, 1, 0}, 3, 0.1f, kFollowerHalfPi, 0.0f, 0.0f},  // looking ahead along the line
        {{0, 0, -2}, {0, 1, 0}, 3, 0.0f, 3.1415927f, 0.0f, 0.0f},
        {{0, 2, 0}, {0, 0, -1}, 7, 0.0f, 0.0f, -kFollowerHalfPi, -kFollowerHalfPi}, // near vertical: heading 0
        {{2, 0, 0}, {0, 1, 0}, 7, 0.0f, kFollowerHalfPi, 0.0f, 0.0f},         // level: upright, no bank
        {{0, -2, 0}, {0, 0, 1}, 1, 0.0f, 3.1415927f, 0.0f, 0.0f},  // downwards: heading pi, pitch masked
        {{2, 0, 0}, {0, 1, 0}, 2, 0.0f, 0.0f, 0.0f, 0.0f},          // pitch only
    };
    follower.m_align = 1;
    // The same follower serves all cases, so mask, look-ahead and time are set again in each
    // round; a setting left out would carry over from the row before.
    for (const Case& c : cases) {
        StraightSpline({0, 0, 0}, c.b, c.up);
        follower.m_rotationMask = c.mask;
        follower.m_lookAheadTime.SetValue(c.lookAhead);
        // With a look-ahead of 0.1 the follower stands at x = 0.5 and looks at x = 0.7, which on a
        // straight line is the same direction as the tangent.
        follower.m_splineTime.SetValue(0.25f);
        follower.Step(&context, nullptr);
        EXPECT_NEAR(Channel(Node::kRotationHeading), c.heading, 1e-4f) << c.b.x << c.b.y << c.b.z;
        EXPECT_NEAR(Channel(Node::kRotationPitch), c.pitch, 1e-4f) << c.b.x << c.b.y << c.b.z;
        EXPECT_NEAR(Channel(Node::kRotationBank), c.bank, 1e-4f) << c.b.x << c.b.y << c.b.z;
    }
}

TEST_F(SplineFollowerTest, LookAheadFollowsTheCurveAndDerivedHeadingAgrees)
{
    // Knots at the origin and (2, 0, 2) with tangents along +Z: ahead of
    // t the curve bends toward +X, so looking ahead turns the heading.
    SplineKnot knots[2];
    knots[0].nextPosition = knots[1].position = knots[1].nextPosition = Core::Vector3(2, 0, 2);
    knots[0].tangent = knots[0].nextTangent = Core::Vector3(0, 0, 2);
    knots[0].up = knots[1].up = Core::Vector3(0, 1, 0);
    spline.SetKnots(knots, 2);
    spline.Rebuild();
    follower.m_align = 1;
    follower.m_splineTime.SetValue(0.0f);
    follower.Step(&context, nullptr);
    // At t = 0 the tangent points along +Z, so this heading is about 0 and serves as the baseline.
    const float tangentHeading = Channel(Node::kRotationHeading);
    follower.m_lookAheadTime.SetValue(0.5f);
    follower.Step(&context, nullptr);
    Core::Vector3 p, direction, up;
    // The follower stands at the origin, so the point ahead is also the direction it looks in. At
    // t = 0.5 the equal tangents cancel and p is (1, 0, 1), which makes the heading about 0.785.
    spline.EvaluateAt(0.5f, p, direction, up);
    EXPECT_NEAR(Channel(Node::kRotationHeading), std::atan2(p.x, p.z), 1e-4f);
    EXPECT_GT(Channel(Node::kRotationHeading), tangentHeading + 0.1f);

    const float heading = Channel(Node::kRotationHeading);
    // The derived heading is another way to the same angle; with the other settings unchanged it
    // has to agree with the one just read.
    follower.m_derivedHeading = 1;
    follower.Step(&context, nullptr);
    EXPECT_NEAR(Channel(Node::kRotationHeading), heading, 1e-4f);
}

TEST_F(SplineFollowerTest, MatrixModeStoresTheLookAtFrame)
{
    StraightSpline({0, 0, 0}, {2, 0, 0}, {0, 1, 0});
    follower.m_align = 1;
    follower.m_matrixMode = 1;
    follower.m_splineTime.SetValue(0.5f);
    follower.Step(&context, nullptr);
    EXPECT_EQ(follower.m_useStoredTransforms, 1);
    // Asserted, not just expected, since the next line reads entry 0.
    ASSERT_EQ(follower.GetNumStoredTransforms(), 1u);
    const Core::Matrix44& m = follower.GetStoredTransformAt(0)->m_base;
    // Rows: side, up, direction, position.
    const float expected[4][3] = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {1, 0, 0}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(m.m[r][c], expected[r][c], 1e-5f) << r << c;
    // The world matrix has to show the stored frame at once: row 2 is the direction, row 3 the
    // position.
    EXPECT_NEAR(follower.m_worldMatrix.m[2][0], 1.0f, 1e-5f);
    EXPECT_NEAR(follower.m_worldMatrix.m[3][0], 1.0f, 1e-5f);
    // In this mode the rotation lives in the stored matrix, and the angle channels stay 0.
    for (int32_t c = Node::kRotationHeading; c <= Node::kRotationBank; ++c)
        EXPECT_EQ(Channel(c), 0.0f);

    // A second step reuses the entry; align off clears the override.
    follower.Step(&context, nullptr);
    EXPECT_EQ(follower.GetNumStoredTransforms(), 1u);
    follower.m_align = 0;
    follower.Step(&context, nullptr);
    EXPECT_EQ(follower.m_useStoredTransforms, 0);
}

TEST_F(SplineFollowerTest, NothingHappensWithoutASplineInRange)
{
    StraightSpline({0, 0, 0}, {2, 0, 0}, {0, 1, 0});
    follower.m_splineTime.SetValue(0.5f);
    // The value -3 lies off the spline, whose x runs from 0 to 2, so any write by Step would show.
    follower.GetTransformEnvelope(Node::kPositionX)->SetValue(-3.0f);
    spline.m_endTime = 50; // ends at 0.5 s, before the frame
    follower.Step(&context, nullptr);
    EXPECT_EQ(Channel(Node::kPositionX), -3.0f);

    Node notASpline;
    // The link now leads to a node of a type the input does not accept; Step must leave the
    // channel alone here as well.
    follower.m_splineNode.ClearLinks();
    follower.m_splineNode.AddLink(&notASpline);
    Always(notASpline);
    follower.Step(&context, nullptr);
    EXPECT_EQ(Channel(Node::kPositionX), -3.0f);
}

TEST_F(SplineFollowerTest, UpdateRunsTheStepInTheFrame)
{
    StraightSpline({0, 0, 0}, {2, 0, 0}, {0, 1, 0});
    // A frame evaluates the envelopes again, so the time is given as the default; the tests that
    // call Step directly can use SetValue.
    follower.m_splineTime.SetDefault(0.75f);
    ManagerRef manager;
    Prepare(root);
    context.BeginFrame();
    context.m_renderManager = manager.get();
    context.m_time = context.m_previousTime = context.m_absoluteTime = 1.0f;
    // Only root is updated; the follower must be reached from there and run its own step. At t =
    // 0.75 of a line of length 2 that puts it at x = 1.5.
    root.Update(nullptr, &context, manager.get());
    EXPECT_NEAR(follower.GetTransformEnvelope(Node::kPositionX)->GetValue(), 1.5f, 1e-5f);
    EXPECT_NEAR(follower.m_worldMatrix.m[3][0], 1.5f, 1e-5f);
}

TEST_F(SplineFollowerTest, TheFollowerAndItsChildStayOnTheSplineThroughTheRenderPass)
{
    // The render pass evaluates every node again: the follower's own
    // channels (a key at x = -3) must not take it, or its child, back.
    StraightSpline({0, 0, 0}, {2, 0, 0}, {0, 1, 0});
    follower.m_splineTime.SetDefault(0.75f);
    // Both keys hold -3, so the track gives the same x at each frame time used here.
    follower.GetTransformEnvelope(Node::kPositionX)->SetTrack(LinearTrack({{0.0f, -3.0f}, {10.0f, -3.0f}}), 0);
    Node child;
    Always(child);
    // The child sits one unit above its parent, so its x shows whether it follows the placed
    // parent and its y whether its own channel still counts.
    child.GetTransformEnvelope(Node::kPositionY)->SetDefault(1.0f);
    follower.AddChild(&child);
    Prepare(root);
    ManagerRef manager;
    for (float t : {1.0f, 1.25f}) {
        RunFrame(root, context, manager, t);
        EXPECT_NEAR(follower.m_worldMatrix.m[3][0], 1.5f, 1e-5f) << t;
        EXPECT_NEAR(child.m_worldMatrix.m[3][0], 1.5f, 1e-5f) << t;
        EXPECT_NEAR(child.m_worldMatrix.m[3][1], 1.0f, 1e-5f) << t;
    }

    // Without a spline in range the node's own channels place it again.
    spline.m_endTime = 150;
    RunFrame(root, context, manager, 2.0f);
    EXPECT_NEAR(follower.m_worldMatrix.m[3][0], -3.0f, 1e-5f);
    EXPECT_NEAR(child.m_worldMatrix.m[3][0], -3.0f, 1e-5f);
}

} // namespace
