/*
 * Checks splines and texture mapping against values worked out by hand. A spline gets its knots
 * either from linked nodes, whose world matrices it reads while frames run, or from an array
 * passed to SetKnots and followed by Rebuild; in both cases EvaluateAt then turns a time into
 * position, tangent and up. Looping and the time settings shape the knot times, so the tests set
 * them before the rebuild. The mapping test needs no frame: it evaluates the envelopes, sets the
 * world transform and only then asks for the matrix.
 */
#include "SceneGraphTestSupport.h"
#include "core/math/MatrixFunctions.h"
#include "scenegraph/cameras/CameraNode.h"
#include "scenegraph/rigs/MappingNode.h"
#include "scenegraph/rigs/SplineNode.h"

#include <cmath>
#include <vector>

using namespace SgTest;

namespace {

void ExpectMappedVector(const Core::Vector3& v, float x, float y, float z, float tolerance = 1e-4f)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

// A spline under the root whose knots come from nodes placed at the given
// positions.
class SplineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Always(root);
        Always(spline);
        root.AddChild(&spline);
    }

    // The order of the positions is the order of the links and so the order of the knots. May be
    // called before Frames only, which prepares the tree with the nodes in it.
    void AddKnots(std::initializer_list<Core::Vector3> positions)
    {
        for (const Core::Vector3& p : positions) {
            // Root and spline keep plain pointers to the nodes. Each node therefore has its own
            // allocation, whose address stays the same when the vector grows.
            auto& node = nodes.emplace_back(std::make_unique<Node>());
            Always(*node);
            // Positions go in as defaults because the frames evaluate the envelopes and place the
            // nodes from them.
            node->GetTransformEnvelope(Node::kPositionX)->SetDefault(p.x);
            node->GetTransformEnvelope(Node::kPositionY)->SetDefault(p.y);
            node->GetTransformEnvelope(Node::kPositionZ)->SetDefault(p.z);
            root.AddChild(node.get());
            spline.m_splineNodes.AddLink(node.get());
        }
    }

    // Two frames: the first places the nodes, the second rebuilds from them.
    void Frames()
    {
        Prepare(root);
        RunFrame(root, context, manager, 0.5f);
        RunFrame(root, context, manager, 0.5f);
    }

    // For the tests that need only the position; tangent and up are dropped.
    Core::Vector3 PositionAt(float t)
    {
        Core::Vector3 p, tangent, up;
        spline.EvaluateAt(t, p, tangent, up);
        return p;
    }

    Node root;
    SplineNode spline;
    std::vector<std::unique_ptr<Node>> nodes;
    RenderContext context;
    ManagerRef manager;
};

} // namespace

TEST_F(SplineTest, OpenSplineThroughTwoNodes)
{
    EXPECT_EQ(spline.GetTypeId(), 3u * 1553u);
    NodeInputList inputs;
    spline.GetNodeInputs(inputs);
    EXPECT_STREQ(inputs[0]->GetName(), "Spline Nodes");
    EXPECT_STREQ(inputs[1]->GetName(), "Transform Modifiers");

    AddKnots({{1, 2, 3}, {4, 6, 3}});
    Frames();
    ASSERT_EQ(spline.GetNumKnots(), 2);
    // An open spline is as long as its last knot's start time plus 0.0001. With one unit per
    // segment the second knot starts at 1, which gives 1.0001.
    EXPECT_NEAR(spline.GetLength(), 1.0001f, 1e-6f);
    ExpectMappedVector(PositionAt(0.0f), 1, 2, 3);
    // The small excess in length keeps t = 1 inside the range, where it falls into the last knot's
    // own segment.
    ExpectMappedVector(PositionAt(1.0f), 4, 6, 3); // the second, degenerate segment
    // Both nodes give the same tangent, so the tangents cancel halfway and the result is the plain
    // midpoint.
    ExpectMappedVector(PositionAt(0.5f), 2.5f, 4, 3);
    ExpectMappedVector(PositionAt(-3.0f), 1, 2, 3); // clamped
    ExpectMappedVector(PositionAt(7.0f), 4, 6, 3);

    // The spline's own transform applies on top of the (world) knots.
    spline.GetTransformEnvelope(Node::kPositionX)->SetDefault(10.0f);
    spline.GetTransformEnvelope(Node::kRotationHeading)->SetDefault(1.5707963f);
    // One frame is enough here, as the knot nodes have not moved since Frames.
    RunFrame(root, context, manager, 0.5f);
    Core::Vector3 p, tangent, up;
    spline.EvaluateAt(0.0f, p, tangent, up);
    // A quarter turn of heading takes (x, y, z) to (z, y, -x): the first knot (1, 2, 3) becomes
    // (3, 2, -1), and the offset of 10 makes it (13, 2, -1).
    ExpectMappedVector(p, 13, 2, -1);
    ExpectMappedVector(tangent, 1, 0, 0); // the nodes' +Z, turned to +X
    ExpectMappedVector(up, 0, 1, 0);
}

TEST_F(SplineTest, KnotsCarryTheNodesAxesScaleAndUp)
{
    AddKnots({{0, 0, 0}, {0, 0, 5}});
    // The tangent is the node's Z axis with its scale, so a scale of 3 gives (0, 0, 3).
    nodes[0]->GetTransformEnvelope(Node::kScaleZ)->SetDefault(3.0f);
    nodes[1]->GetTransformEnvelope(Node::kRotationBank)->SetDefault(1.5707963f);
    Frames();
    const SplineKnot& first = spline.GetKnot(0);
    ExpectMappedVector(first.tangent, 0, 0, 3);
    EXPECT_NEAR(first.tcb.x, 0.01f, 1e-6f);
    EXPECT_EQ(first.tcb.y, 0.0f);
    ExpectMappedVector(first.nextPosition, 0, 0, 5);
    // A bank of a quarter turn takes the node's up from +Y to -X.
    ExpectMappedVector(spline.GetKnot(1).up, -1, 0, 0);
    EXPECT_EQ(spline.GetKnot(1).startTime, 1.0f);
    EXPECT_EQ(spline.GetKnot(1).endTime, 2.0f);
    // A tolerance of 0: the knot holds the node's world matrix unchanged.
    ExpectMatrixNear(spline.GetKnot(1).transform, nodes[1]->m_worldMatrix, 0.0f);

    Core::Vector3 p, tangent, up;
    spline.EvaluateAt(0.0f, p, tangent, up);
    ExpectMappedVector(up, 0, 1, 0);
    // At a knot's own time the up vector is that knot's, with nothing blended in from the other.
    spline.EvaluateAt(1.0f, p, tangent, up);
    ExpectMappedVector(up, -1, 0, 0);
}

TEST_F(SplineTest, LoopingTimesWrap)
{
    AddKnots({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}});
    spline.m_looping = true;
    Frames();
    // Three knots make three segments, since a loop also runs from the last knot back to the
    // first. The length is exactly 3, without the excess an open spline has.
    EXPECT_EQ(spline.GetLength(), 3.0f);
    // Negative times wrap as well: -0.5 + 3 = 2.5.
    ExpectMappedVector(PositionAt(-0.5f), PositionAt(2.5f).x, PositionAt(2.5f).y, PositionAt(2.5f).z, 1e-5f);
    ExpectMappedVector(PositionAt(3.25f), PositionAt(0.25f).x, PositionAt(0.25f).y, PositionAt(0.25f).z, 1e-5f);
    ExpectMappedVector(PositionAt(2.0f), 4, 4, 0);
    ExpectMappedVector(PositionAt(2.999f), 0, 0, 0, 0.01f); // the closing segment
    // Adding 334 rounds of 3 to -1000.5 gives 1.5. The tolerance is wider because a float of that
    // size keeps fewer digits after the point.
    ExpectMappedVector(PositionAt(-1000.5f), PositionAt(1.5f).x, PositionAt(1.5f).y, PositionAt(1.5f).z, 1e-3f);
    float t = 7.5f;
    // FindSegment takes the time by reference and writes the wrapped one back: 7.5 - 6 = 1.5,
    // which lies in segment 1.
    EXPECT_EQ(spline.FindSegment(t), 1);
    EXPECT_FLOAT_EQ(t, 1.5f);
}

TEST_F(SplineTest, NormalisedLoopOfFourKnots)
{
    AddKnots({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
    spline.m_looping = true;
    spline.m_normaliseTime = true;
    Frames();
    EXPECT_EQ(spline.GetLength(), 1.0f);
    // Normalised time shares the range from 0 to 1 among the four segments, so each knot starts a
    // quarter after the one before.
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(spline.GetKnot(i).startTime, 0.25f * float(i));
    // The end of the range is the start of the loop again, at the first knot.
    ExpectMappedVector(PositionAt(1.0f), 0, 0, 0, 1e-5f);
    ExpectMappedVector(PositionAt(0.5f), 4, 4, 0, 1e-5f);
}

TEST_F(SplineTest, LengthModeTimesAreSampledArcLengths)
{
    AddKnots({{0, 0, 0}, {0, 0, 3}, {0, 0, 7}});
    spline.m_timeMode = SplineNode::kTimeModeLength;
    Frames();
    // Along z with unit tangents a segment of length L is
    // p(f) = L (3f^2 - 2f^3) + (2f^3 - 3f^2 + f), monotonic; the
    // samples of a segment stop at f = 23/24, and the next segment's first
    // sample closes it.
    auto p = [](float length, float f) {
        return length * (3 * f * f - 2 * f * f * f) + (2 * f * f * f - 3 * f * f + f);
    };
    const float f = 23.0f / 24.0f;
    EXPECT_NEAR(spline.GetKnot(0).startTime, 0.00001f, 1e-7f);
    // With f = 23/24, p(3, f) is about 2.948, so the second knot starts a little before the true
    // distance of 3.
    EXPECT_NEAR(spline.GetKnot(1).startTime, 0.00001f + p(3, f), 1e-5f);
    // The first segment now counts in full, as the first sample of the second has closed it; only
    // the second is short, which gives about 6.943.
    EXPECT_NEAR(spline.GetKnot(2).startTime, 0.00001f + 3 + p(4, f), 1e-5f);
    EXPECT_NEAR(spline.GetLength(), spline.GetKnot(2).startTime + 0.0001f, 1e-6f);
    EXPECT_NEAR(spline.GetKnot(2).endLength, 1.0f, 1e-6f);
    // Lengths are the same sums divided by the whole sampled length.
    const float scale = spline.GetKnot(1).startTime / spline.GetKnot(1).startLength;
    EXPECT_NEAR(spline.GetKnot(2).startTime / spline.GetKnot(2).startLength, scale, 1e-3f);
    // The factor exceeds the 7 units between the first and last node.
    EXPECT_GT(scale, 7.0f);
    // A time is roughly a distance along the curve.
    ExpectMappedVector(PositionAt(5.0f), 0, 0, 5, 0.1f);
}

TEST_F(SplineTest, WithoutNodesTheSplineIsEmpty)
{
    spline.Rebuild();
    EXPECT_EQ(spline.GetNumKnots(), 0);
    Core::Vector3 p(9, 9, 9), tangent, up(5, 5, 5);
    // Without knots the position becomes zero and the tangent +Z, while the up vector keeps what
    // the caller put in.
    spline.EvaluateAt(0.3f, p, tangent, up);
    ExpectMappedVector(p, 0, 0, 0);
    ExpectMappedVector(tangent, 0, 0, 1);
    ExpectMappedVector(up, 5, 5, 5);
    float t = 4.0f;
    EXPECT_EQ(spline.FindSegment(t), 0);
}

TEST_F(SplineTest, ImportedKnotsAndCopies)
{
    SplineKnot knots[2];
    knots[0].position = Core::Vector3(0, 0, 0);
    knots[0].nextPosition = Core::Vector3(2, 0, 0);
    knots[0].tangent = knots[0].nextTangent = Core::Vector3(2, 0, 0);
    knots[1].position = knots[1].nextPosition = Core::Vector3(2, 0, 0);
    knots[1].up = knots[0].up = Core::Vector3(0, 1, 0);
    knots[0].startTime = 40.0f; // renewed by the rebuild
    spline.SetKnots(knots, 2);
    // Handing over knots switches off the reading from nodes; otherwise a rebuild would take its
    // knots from the links, of which there are none.
    EXPECT_FALSE(spline.m_fromNodes);
    EXPECT_TRUE(spline.m_showSpline);
    spline.Rebuild();
    EXPECT_EQ(spline.GetKnot(0).startTime, 0.0f);
    ExpectMappedVector(PositionAt(0.5f), 1, 0, 0);
    // Two coincident knots: a zero-length segment in length mode stays finite.
    SplineKnot same[2];
    spline.SetKnots(same, 2);
    spline.m_timeMode = SplineNode::kTimeModeLength;
    spline.Rebuild();
    const Core::Vector3 q = PositionAt(0.0f);
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z));

    SplineNode copy, fromNodes;
    spline.m_looping = true;
    // Imported knots cannot be rebuilt from nodes, so the copy has to receive the array itself.
    spline.CopyTo(&copy);
    EXPECT_EQ(copy.GetNumKnots(), 2);
    EXPECT_FALSE(copy.m_fromNodes);
    EXPECT_TRUE(copy.m_looping);
    copy.m_fromNodes = true;
    fromNodes.m_fromNodes = false;
    // With m_fromNodes set the knots are left out of the copy: the flag arrives, the array stays
    // empty.
    copy.CopyTo(&fromNodes);
    EXPECT_TRUE(fromNodes.m_fromNodes);
    EXPECT_EQ(fromNodes.GetNumKnots(), 0);
}

TEST(MappingNodeTest, MappingMatrixPerType)
{
    MappingNode mapping;
    EXPECT_EQ(mapping.GetTypeId(), 3u * 1669u);
    EnvelopeList envelopes;
    EXPECT_EQ(mapping.GetEnvelopes(envelopes), 13);
    EXPECT_STREQ(envelopes[9]->GetName(), "UV Scale X");
    EXPECT_STREQ(envelopes[12]->GetName(), "UV Offset Y");

    mapping.GetTransformEnvelope(Node::kPositionX)->SetDefault(3.0f);
    mapping.GetTransformEnvelope(Node::kScaleY)->SetDefault(2.0f);
    RenderContext context;
    // The world matrix is built from the evaluated envelope values, so this has to come before
    // SetWorldTransform.
    mapping.EvaluateEnvelopes(&context, 0.0f, false);
    mapping.SetWorldTransform(&context, nullptr);
    Core::Matrix44 out;
    mapping.m_mappingType = MappingNode::kPlanar;
    // The planar matrix times the world matrix must give the identity, which means it is the
    // inverse of the node's world transform.
    ExpectMatrixNear(mapping.GetMappingMatrix(out, &context) * mapping.m_worldMatrix, Core::Matrix44(), 1e-6f);
    mapping.m_mappingType = MappingNode::kPerspective; // no camera: the world transform
    ExpectMatrixNear(mapping.GetMappingMatrix(out, &context), mapping.m_worldMatrix, 0.0f);

    CameraNode camera;
    camera.GetTransformEnvelope(Node::kPositionZ)->SetDefault(-5.0f);
    camera.EvaluateEnvelopes(&context, 0.0f, false);
    camera.SetWorldTransform(&context, nullptr);
    // The perspective type takes its camera from the transform modifiers input, not from an input
    // of its own.
    mapping.m_transformModifiers.AddLink(&camera);
    mapping.GetMappingMatrix(out, &context);
    // Not the context's camera: brought up to date for a 16:9 view.
    EXPECT_NEAR(camera.m_projection.m[0][0], 3.0f * 9.0f / 16.0f, 1e-5f);
    ExpectMatrixNear(out, camera.m_view * camera.m_projection, 0.0f);

    // The context's own camera keeps its matrices.
    context.m_camera = &camera;
    // A square aspect makes the term 3. Had the mapping node set the camera to 16:9 again, the
    // result below would be 1.6875.
    camera.SetAspectRatio(1.0f);
    mapping.GetMappingMatrix(out, &context);
    EXPECT_NEAR(out.m[0][0], 3.0f, 1e-5f);
}
