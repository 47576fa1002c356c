// The Kinect 2 skeleton node: its joint table, body selection, binding by
// link and by name, the checks before a body is applied, what bones and
// other nodes receive, and derived rotations (vertical and zero-length
// bones).

#include "SceneGraphTestSupport.h"
#include "core/renderer/BaseRenderDevice.h"
#include "core/system/BaseKinect2Handler.h"
#include "core/system/Kinect2Manager.h"
#include "scenegraph/devices/Kinect2SkeletonNode.h"
#include "scenegraph/rigs/Bone.h"
#include "scenegraph/StoredTransform.h"

#include <cmath>
#include <memory>

using namespace SgTest;

namespace {

// A node whose bodies come from a handler it holds.
class Kinect2TestNode : public Kinect2SkeletonNode {
public:
    // The index from SelectBody goes straight into the handler's own array without a check here,
    // so SelectBody has to return 0 to 5 for whatever avatar index is set. Tests steer the node by
    // editing m_handler.m_bodies.
    const Core::Kinect2Body* GetBody() override { return &m_handler.m_bodies[SelectBody(m_handler.m_bodies)]; }
    Core::BaseKinect2Handler m_handler;
};

TEST(Kinect2SkeletonNodeTest, JointTableAndInputs)
{
    Kinect2SkeletonNode node;
    EXPECT_TRUE(node.IsKindOf(Node::kTypeId));
    NodeInputList inputs;
    const int32_t inputCount = node.GetNodeInputs(inputs);
    EXPECT_EQ(inputCount, int32_t(inputs.GetCount()));
    EXPECT_STREQ(inputs[0]->GetName(), "Hierarchy Root");
    EXPECT_STREQ(inputs[1]->GetName(), "Hips");
    // Input 0 is the hierarchy root, so joint j sits at input j + 1: input 21 is joint 20 and
    // input 25 is joint 24.
    EXPECT_STREQ(inputs[21]->GetName(), "Neck");
    EXPECT_STREQ(inputs[25]->GetName(), "<thumb_right>"); // a name of its own
    EnvelopeList envelopes;
    const int32_t count = node.GetEnvelopes(envelopes);
    // Counted from the end of the list, so the check does not depend on how many envelopes come
    // before the node's last three.
    EXPECT_STREQ(envelopes[count - 3]->GetName(), "Input Skeleton Scale");
    EXPECT_FLOAT_EQ(envelopes[count - 3]->GetDefaultValue(), 0.01f);
    EXPECT_STREQ(envelopes[count - 1]->GetName(), "Skeleton Valid");
    EXPECT_EQ(node.m_rotateBindPose, 1);
    EXPECT_FLOAT_EQ(node.m_jointValues[24], 0.1f);
    EXPECT_EQ(node.m_filter.GetJointCount(), 25);
    // -1 marks the root joint. A parent can have a higher index than its child: joint 2 hangs on
    // joint 20, which hangs on joint 1. A loop over rising indices therefore reaches joint 2
    // before its parent.
    const int32_t parents[25] = {-1, 0, 20, 2, 20, 4, 5, 6, 20, 8, 9, 10, 0, 12, 13, 14, 0, 16, 17, 18, 1, 7, 7, 11, 11};
    for (int32_t j = 0; j < 25; ++j) EXPECT_EQ(Kinect2SkeletonNode::kJointParents[j], parents[j]) << j;
    // Joint 5 (left arm): RotationY(pi/2) x RotationZ(-pi/2) maps x to -y.
    Core::Matrix44 back;
    // The correction is held twice, as a matrix and as a quaternion, and the two have to describe
    // the same rotation. Element [0][1] is the y part of where x goes, -1 for this joint.
    back.SetRotationQuaternion(node.m_bindQuaternions[5]);
    EXPECT_NEAR(back.m[0][1], node.m_bindCorrections[5].m[0][1], 1e-5f);
    EXPECT_NEAR(node.m_bindCorrections[13].m[0][0], -1.0f, 1e-6f); // RotationZ(pi)
}

TEST(Kinect2SkeletonNodeTest, BodySelection)
{
    Core::Kinect2Body bodies[6];
    const struct {
        // In order: 9 is clamped to the last body, 5, and -3 to body 0. Without useActive a valid
        // body 4 is ignored and index 2 stands. With useActive the valid body 4 replaces index 2,
        // and when no body is valid the result is 0.
        int32_t avatar, useActive, valid; // valid: the body marked valid, -1 none
        int32_t expected;
    } cases[] = {{9, 0, -1, 5}, {-3, 0, -1, 0}, {2, 0, 4, 2}, {2, 1, 4, 4}, {2, 1, -1, 0}};
    Kinect2SkeletonNode node;
    for (const auto& c : cases) {
        // Clears the flag the previous case set. Otherwise body 4 would still be valid in the last
        // case, which expects the fallback to 0.
        for (auto& body : bodies) body.m_valid = 0;
        if (c.valid >= 0) bodies[c.valid].m_valid = 1;
        node.m_avatarIndex = c.avatar;
        node.m_useActiveSkeleton = c.useActive;
        EXPECT_EQ(node.SelectBody(bodies), c.expected) << c.avatar << " " << c.useActive;
    }
    EXPECT_EQ(node.GetBody(), nullptr); // no handler at this level
}

TEST(Kinect2SkeletonNodeTest, BonesByLinkAndByName)
{
    Kinect2SkeletonNode node;
    Node root, spine2, finger, neck;
    spine2.SetName("Spine2");
    finger.SetName("LeftHandIndex1");
    // The prefix before the colon must not stop the match: this node is expected as the target of
    // joint 20.
    neck.SetName("mixamorig:Neck");
    root.AddChild(&spine2);
    // The finger is a grandchild of the root, so finding it takes a search through all levels, not
    // just the direct children.
    spine2.AddChild(&finger);
    root.AddChild(&neck);
    node.m_hierarchyRoot.AddLink(&root);
    node.GetJointInput(1).AddLink(&spine2); // linked and found by name
    node.BindBones();
    // The link and the name match each add an entry and duplicates are not removed, so spine2 is
    // listed twice.
    ASSERT_EQ(node.GetJointTargets(1).GetCount(), 2);
    EXPECT_EQ(node.GetJointTargets(1)[0], &spine2);
    EXPECT_EQ(node.GetJointTargets(1)[1], &spine2);
    ASSERT_EQ(node.GetJointTargets(7).GetCount(), 1);
    EXPECT_EQ(node.GetJointTargets(7)[0], &finger);
    ASSERT_EQ(node.GetJointTargets(20).GetCount(), 1);
    EXPECT_EQ(node.GetJointTargets(20)[0], &neck);
    node.BindBones(); // rebuilt, not appended
    EXPECT_EQ(node.GetJointTargets(1).GetCount(), 2);
}

class Kinect2SkeletonFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager.AddDevice(std::make_unique<Core::Kinect2Device>());
        // The scale defaults to 0.01. A scale of 1 and no smoothing let the expected values below
        // be worked out directly from the body's raw numbers.
        node.m_inputSkeletonScale.SetValue(1.0f);
        node.m_smoothing.SetValue(0.0f);
        node.m_useActiveSkeleton = 1;
        Core::Kinect2Body& body = node.m_handler.m_bodies[0];
        // Spreads the joints along x, so joint 11 is at (1.1, 1). The w of 1 makes every
        // orientation the identity, and a test then changes just the joints it is about.
        for (int32_t j = 0; j < 25; ++j) {
            body.m_positions[j][0] = 0.1f * float(j);
            body.m_positions[j][1] = 1.0f;
            body.m_orientations[j][3] = 1.0f;
        }
        body.m_valid = 1;
    }

    // Members are destroyed in reverse order, so the node and its handler go before the manager
    // and the device.
    Core::BaseRenderDevice device;
    Core::Kinect2Manager manager;
    Kinect2TestNode node;
    RenderContext context;
};

TEST_F(Kinect2SkeletonFixture, EveryConditionMustHoldAndInactiveChangesNothing)
{
    // Starts from a case where everything holds, so each 0 below comes from the one condition that
    // was changed.
    node.ApplySkeleton(&context);
    EXPECT_EQ(node.m_skeletonValid.GetValue(), 1.0f);
    node.m_handler.m_bodies[0].m_valid = 0; // no valid body: body 0, invalid
    node.ApplySkeleton(&context);
    EXPECT_EQ(node.m_skeletonValid.GetValue(), 0.0f);
    EXPECT_EQ(node.m_skeletonValid.GetDefaultValue(), 0.0f);
    node.m_handler.m_bodies[0].m_valid = 1;
    {
        // Body 0 is valid again at this point, so the missing device alone has to bring the flag
        // to 0.
        Core::Kinect2Manager empty; // the instance now, without a device
        node.ApplySkeleton(&context);
        EXPECT_EQ(node.m_skeletonValid.GetValue(), 0.0f);
    }
    node.m_active = 0;
    // 0.5 is neither of the two values an update writes, so finding it afterwards proves that an
    // inactive node left the flag alone.
    node.m_skeletonValid.SetValue(0.5f);
    node.ApplySkeleton(&context);
    EXPECT_EQ(node.m_skeletonValid.GetValue(), 0.5f);
}

TEST_F(Kinect2SkeletonFixture, BonesTakeTheWorldRotationOthersTheJointMatrix)
{
    // A quaternion holds the sine and cosine of half the angle. For 90 degrees both are sqrt(0.5),
    // which keeps it at unit length.
    const float h = std::sqrt(0.5f);
    Core::Kinect2Body& body = node.m_handler.m_bodies[0];
    body.m_orientations[11][1] = h; // a quarter turn about y
    body.m_orientations[11][3] = h;
    Bone bone;
    Node plain;
    Always(bone), Always(plain);
    bone.GetTransformEnvelope(Node::kPositionY)->SetValue(0.75f);
    node.GetJointInput(11).AddLink(&bone);
    node.GetJointInput(11).AddLink(&plain);
    // With both switches off, the bone should get the sensor's turn as it is, neither corrected
    // for the bind pose nor recomputed from the joint positions.
    node.m_rotateBindPose = 0;
    node.m_deriveRotations = 0;
    node.m_inputSkeletonScale.SetValue(2.0f);
    node.ApplySkeleton(&context);
    ASSERT_EQ(node.m_skeletonValid.GetValue(), 1.0f);
    // Joint 11 has x = 0.1 * 11 = 1.1, doubled by the skeleton scale to 2.2. Its y of 1 becomes 2
    // in the same way.
    EXPECT_FLOAT_EQ(node.m_jointPositions[11][0], 2.2f);

    Core::Matrix44 turn;
    turn.SetRotationQuaternion(Core::Quaternion(0, h, 0, h));
    const Core::Matrix44& stored = plain.GetStoredTransform(Kinect2SkeletonNode::kStoredTransformId)->m_base;
    // The correction is multiplied on the right even though m_rotateBindPose is 0. The translation
    // is in row 3, so this order rotates (2.2, 2, 0) as well. The translation must be set before
    // the product.
    const Core::Matrix44 expected = [&] {
        Core::Matrix44 m = turn;
        m.m[3][0] = 2.2f;
        m.m[3][1] = 2.0f;
        return m * node.m_bindCorrections[11];
    }();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(stored.m[r][c], expected.m[r][c], 1e-5f) << r << c;
    EXPECT_EQ(plain.m_useStoredTransforms, 1);
    const Core::Matrix44& boneLocal = bone.GetStoredTransform(Kinect2SkeletonNode::kStoredTransformId)->m_base;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(boneLocal.m[r][c], turn.m[r][c], 1e-5f) << r << c;
    EXPECT_FLOAT_EQ(boneLocal.m[3][1], 0.75f); // keeps its own translation
}

TEST_F(Kinect2SkeletonFixture, DerivedRotationsForVerticalAndZeroLengthBones)
{
    Core::Kinect2Body& body = node.m_handler.m_bodies[0];
    // Spine (1) straight above the hips (0); the neck (20) on the spine.
    for (int c = 0; c < 3; ++c) body.m_positions[0][c] = body.m_positions[1][c] = body.m_positions[20][c] = 0.0f;
    body.m_positions[1][1] = 1.0f;
    body.m_positions[20][1] = 1.0f;
    // The quaternion is a turn of 0.5 radians about x. As it is not the identity, keeping the
    // sensor's rotation can be told apart from falling back to no rotation.
    const float s = std::sin(0.25f), co = std::cos(0.25f);
    body.m_orientations[20][0] = s; // the sensor's own rotation of the neck
    body.m_orientations[20][3] = co;
    node.m_deriveRotations = 1;
    node.ApplySkeleton(&context);
    ASSERT_EQ(node.m_skeletonValid.GetValue(), 1.0f);
    for (int32_t j = 0; j < 25; ++j)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) ASSERT_FALSE(std::isnan(node.m_jointMatrices[j].m[r][c])) << j;
    // A vertical bone is looked at with (0, 0, 1) as up: a proper rotation,
    // where (0, 1, 0) would give a degenerate one.
    Core::Matrix44 spine = node.m_jointMatrices[1];
    // Each axis must have length 1. An up vector parallel to the bone would give a zero cross
    // product and so a row of length 0.
    for (int r = 0; r < 3; ++r)
        EXPECT_NEAR(spine.m[r][0] * spine.m[r][0] + spine.m[r][1] * spine.m[r][1] + spine.m[r][2] * spine.m[r][2],
                    1.0f, 1e-4f)
            << r;
    // The zero-length neck keeps the filtered (sensor) rotation.
    Core::Matrix44 neckTurn;
    neckTurn.SetRotationQuaternion(Core::Quaternion(s, 0, 0, co));
    // A joint matrix is rotation times bind correction, so multiplying by the inverse correction
    // on the right leaves the rotation. Just the 3 x 3 part is compared, since the neck's position
    // is not of interest here.
    Core::Matrix44 neck = node.m_jointMatrices[20] * [&] {
        Core::Matrix44 m;
        m.SetInverse(node.m_bindCorrections[20], false, nullptr);
        return m;
    }();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(neck.m[r][c], neckTurn.m[r][c], 1e-5f) << r << c;
}

} // namespace
