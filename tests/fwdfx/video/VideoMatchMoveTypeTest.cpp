// "Match Move" in a document: its catalogue row, its run-time node's inputs
// in order, and the pose its drawing recovers from a plane homography.
#include "NodeTypeDocumentTest.h"

#include "fwdfx/NodeTypeTable.h"
#include "fwdfx/video/FwdVideoMatchMoveNode.h"
#include "scenegraph/NodeInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

constexpr const char* kMatchMoveGuid = "7760B5DD-16B3-4A1E-8BCD-54E1FE6EE7AF";

class MatchMoveType : public TessTest::NodeTypeDocumentTest {};

TEST_F(MatchMoveType, LoadsWithItsInputsInOrder)
{
    const NodeTypeRow* row = TessTest::FindNodeTypeRow(kMatchMoveGuid);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->m_className, "FwdVideoMatchMoveNode");
    auto* node = LoadNode<FwdVideoMatchMoveNode>(
            TessTest::LayerDocument(TessTest::EffectElement(kMatchMoveGuid, "")));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Video Match Move");
    Fwd::VideoMatchMoveNode& matchMove = node->GetRuntimeNode();
    EXPECT_EQ(matchMove.m_needsProcessing, 1);
    EXPECT_EQ(matchMove.GetTypeId() % Fwd::VideoMatchMoveNode::kPrime, 0u);
    EXPECT_NE(matchMove.GetTypeId(), Fwd::VideoProcessingBaseNode::kTypeId);

    Scenegraph::NodeInputList inputs;
    ASSERT_GE(matchMove.GetNodeInputs(inputs), 5);
    const char* const expected[5] = {"Tracked Feature Source", "Camera", "Planar Region", "Effect Mask",
                                     "Alpha Image"};
    for (int i = 0; i < 5; ++i) EXPECT_STREQ(inputs[i]->GetName(), expected[i]) << i;

    // No image of its own: the chain passes its input on.
    D3D11::RenderTarget* out = reinterpret_cast<D3D11::RenderTarget*>(&matchMove);
    matchMove.ProcessImage(nullptr, out, nullptr);
    EXPECT_EQ(out, nullptr);
}

// H = s K [r1 r2 t] for K = diag(fx, fy, 1): the pose gives back r1, r2,
// r1 x r2 and t whatever the scale and its sign.
TEST(MatchMovePose, RecoversRotationAndTranslationAtAnyScale)
{
    struct Case {
        float angle, tx, ty, tz, scale, fx, fy;
    };
    const Case cases[] = {
            {0.0f, 0.0f, 0.0f, 3.0f, 1.0f, 1.5f, 2.0f},
            {0.0f, 0.0f, 0.0f, 3.0f, -1.0f, 1.5f, 2.0f},
            {0.6f, 0.2f, -0.3f, 6.0f, 2.5f, 3.2f, 1.8f},
            {-0.9f, -1.0f, 0.5f, 4.0f, -0.05f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        // Rotation about x: r1 = (1, 0, 0), r2 = (0, cos, sin).
        const float r1[3] = {1.0f, 0.0f, 0.0f};
        const float r2[3] = {0.0f, std::cos(c.angle), std::sin(c.angle)};
        const float t[3] = {c.tx, c.ty, c.tz};
        const float k[3] = {c.fx, c.fy, 1.0f};
        Fwd::MatchMove::Homography h;
        for (int row = 0; row < 3; ++row) {
            h[3 * row + 0] = c.scale * k[row] * r1[row];
            h[3 * row + 1] = c.scale * k[row] * r2[row];
            h[3 * row + 2] = c.scale * k[row] * t[row];
        }
        const Core::Matrix44 pose = Fwd::VideoMatchMoveNode::PoseFromHomography(h, c.fx, c.fy);
        const float r3[3] = {r1[1] * r2[2] - r1[2] * r2[1], r1[2] * r2[0] - r1[0] * r2[2],
                             r1[0] * r2[1] - r1[1] * r2[0]};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(pose.m[0][i], r1[i], 1e-5f) << c.angle << " " << c.scale;
            EXPECT_NEAR(pose.m[1][i], r2[i], 1e-5f) << c.angle << " " << c.scale;
            EXPECT_NEAR(pose.m[2][i], r3[i], 1e-5f) << c.angle << " " << c.scale;
            EXPECT_NEAR(pose.m[3][i], t[i], 1e-4f) << c.angle << " " << c.scale;
            EXPECT_EQ(pose.m[i][3], 0.0f);
        }
        EXPECT_EQ(pose.m[3][3], 1.0f);
    }
}

// The reference square onto itself: the identity up to scale, whose pose
// is the identity rotation at depth 2 fx fy / (fx + fy).
TEST(MatchMovePose, TheReferenceSquareOntoItselfStandsAtTheFocalDepth)
{
    const Core::Vector2 square[5] = {{-1, 1}, {-1, -1}, {1, -1}, {1, 1}, {0, 0}};
    Fwd::MatchMove::Homography h;
    ASSERT_TRUE(Fwd::MatchMove::SolveHomography(square, square, 5, h));
    for (const float sign : {1.0f, -1.0f}) {
        Fwd::MatchMove::Homography signed_ = h;
        for (float& e : signed_) e *= sign;
        const float fx = 1.2f, fy = 2.1f;
        const Core::Matrix44 pose = Fwd::VideoMatchMoveNode::PoseFromHomography(signed_, fx, fy);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(pose.m[r][c], r == c ? 1.0f : 0.0f, 1e-5f) << sign;
        EXPECT_NEAR(pose.m[3][0], 0.0f, 1e-5f);
        EXPECT_NEAR(pose.m[3][1], 0.0f, 1e-5f);
        EXPECT_NEAR(pose.m[3][2], 2.0f * fx * fy / (fx + fy), 1e-4f) << sign;
    }
}

} // namespace

namespace {

// A frame-to-frame homography is normalised by its last element before it
// is chained; one whose last element is zero (or not finite) is refused and
// leaves the chain as it was.
TEST(MatchMoveChain, NormalisesTheStepAndRefusesAZeroLastElement)
{
    const Fwd::MatchMove::Homography accumulated = {2, 0, 1, 0, 2, -1, 0, 0, 1};
    struct Case {
        Fwd::MatchMove::Homography step;
        bool chained;
    };
    const Case cases[] = {
            {{2, 0, 0.4f, 0, 2, 0, 0, 0, 2}, true},     // a shift by (0.2, 0) at scale 2
            {{-1, 0, -0.2f, 0, -1, 0, 0, 0, -1}, true}, // the same at scale -1
            {{1, 0, 0, 0, 1, 0, 0.5f, 0, 0}, false},
            {{1, 0, 0, 0, 1, 0, 0, 0, NAN}, false},
    };
    for (const Case& c : cases) {
        Fwd::MatchMove::Homography out = {7, 7, 7, 7, 7, 7, 7, 7, 7};
        EXPECT_EQ(Fwd::VideoMatchMoveNode::ChainHomography(c.step, accumulated, out), c.chained);
        if (c.chained) {
            const Fwd::MatchMove::Homography expected = {2, 0, 1.2f, 0, 2, -1, 0, 0, 1};
            for (int i = 0; i < 9; ++i) EXPECT_NEAR(out[i], expected[i], 1e-6f) << i;
        } else {
            for (const float e : out) EXPECT_EQ(e, 7.0f);
        }
    }
}

} // namespace
