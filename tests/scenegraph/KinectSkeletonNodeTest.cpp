// The Kinect skeleton node: its joint table and bind corrections, the
// target lists, the "no handler" path, record selection, what bones and
// other nodes receive, derived orientations; and the joint filter.

#include "SceneGraphTestSupport.h"
#include "core/renderer/BaseRenderDevice.h"
#include "core/system/BaseKinectHandler.h"
#include "core/system/KinectSensor.h"
#include "core/system/SkeletonJointFilter.h"
#include "scenegraph/rigs/Bone.h"
#include "scenegraph/devices/KinectSkeletonNode.h"
#include "scenegraph/StoredTransform.h"

#include <cmath>
#include <string>

using namespace SgTest;

namespace {

// Compares all 16 elements, the translation row included, so an expected matrix needs its row 3
// filled in as well as its rotation.
void ExpectSkeletonMatrixNear(const Core::Matrix44& a, const Core::Matrix44& b, float tolerance = 1e-5f)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << r << "," << c;
}

TEST(KinectSkeletonNodeTest, JointTableInputsAndEnvelopes)
{
    KinectSkeletonNode node;
    EXPECT_EQ(node.GetTypeId(), 69u);
    EXPECT_TRUE(node.IsKindOf(Node::kTypeId));
    NodeInputList inputs;
    node.GetNodeInputs(inputs);
    // Joint j is at input j + 1, so the 20 joints take inputs 1 to 20 and the next list starts at
    // 21. "<head_end>" at input 4 is joint 3, and "___LeftFoot" at input 16 is joint 15.
    EXPECT_STREQ(inputs[0]->GetName(), "Hierarchy Root");
    EXPECT_STREQ(inputs[1]->GetName(), "Hips");
    EXPECT_STREQ(inputs[4]->GetName(), "<head_end>");
    EXPECT_STREQ(inputs[16]->GetName(), "___LeftFoot");
    EXPECT_STREQ(inputs[20]->GetName(), "___RightFoot");
    EXPECT_STREQ(inputs[21]->GetName(), "Transform Modifiers");
    EXPECT_EQ(node.GetJointInput(3).GetFlag(), 0u);
    EXPECT_TRUE(node.GetJointInput(3).AcceptsType(Bone::kTypeId));

    EnvelopeList envelopes;
    // The node's own three envelopes come last, at 9 to 11. The count is asserted because the
    // lines below index the list.
    ASSERT_EQ(node.GetEnvelopes(envelopes), 12);
    EXPECT_STREQ(envelopes[9]->GetName(), "Input Skeleton Scale");
    EXPECT_EQ(envelopes[9]->GetDefaultValue(), 0.01f);
    EXPECT_STREQ(envelopes[10]->GetName(), "Smoothing");
    EXPECT_STREQ(envelopes[11]->GetName(), "Skeleton Valid");
    EXPECT_EQ(node.m_rotateBindPose, 1);
}

TEST(KinectSkeletonNodeTest, BindCorrections)
{
    KinectSkeletonNode node;
    // Row 0 is where the x axis goes, row 1 the y axis, row 2 the z axis. For joint 5 that is x to
    // -z, y to x and z to -y. Joint 10 has the first two rows negated.
    const struct {
        int32_t joint;
        float rows[3][3];
    } cases[] = {
        {2, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},   {5, {{0, 0, -1}, {1, 0, 0}, {0, -1, 0}}},
        {10, {{0, 0, 1}, {-1, 0, 0}, {0, -1, 0}}}, {13, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}},
        {16, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, {15, {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}},
        {19, {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}},
    };
    for (const auto& c : cases) {
        const Core::Matrix44& m = node.m_bindCorrections[c.joint];
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(m.m[r][k], c.rows[r][k], 1e-6f) << c.joint << " " << r << k;
        // The quaternion is turned back into a matrix before comparing, because q and -q stand for
        // the same rotation and a check of its components could fail on the sign alone.
        Core::Matrix44 back;
        back.SetRotationQuaternion(node.m_bindQuaternions[c.joint]);
        ExpectSkeletonMatrixNear(back, m, 1e-5f);
    }
}

TEST(KinectSkeletonNodeTest, TargetsByLinkAndByName)
{
    KinectSkeletonNode node;
    Node root, leftArm, leftForeArm, spine1, spine2, leftFoot, group;
    root.SetName("rig");
    // The names carry a prefix that must not prevent a match. "LeftArm" and "LeftForeArm" also
    // have to stay apart: joint 5 gets just the first and joint 6 just the second.
    leftArm.SetName("mixamorig:LeftArm");
    leftForeArm.SetName("mixamorig:LeftForeArm");
    spine1.SetName("Spine1");
    spine2.SetName("Spine2");
    leftFoot.SetName("LeftFoot");
    // The group has no name and matches no joint, but the search must still go on to the nodes
    // below it.
    root.AddChild(&group);
    group.AddChild(&leftArm);
    leftArm.AddChild(&leftForeArm);
    group.AddChild(&spine1);
    group.AddChild(&spine2);
    group.AddChild(&leftFoot);
    node.m_hierarchyRoot.AddLink(&root);
    // Joint 15 is called "___LeftFoot", which does not match a node named "LeftFoot". The link is
    // the one way to this target, hence the count of 1 below.
    node.GetJointInput(15).AddLink(&leftFoot);
    node.GetJointInput(1).AddLink(&spine2); // linked and found by name

    node.CollectJointTargets();
    ASSERT_EQ(node.GetJointTargets(5).GetCount(), 1);
    EXPECT_EQ(node.GetJointTargets(5)[0], &leftArm);
    ASSERT_EQ(node.GetJointTargets(6).GetCount(), 1);
    EXPECT_EQ(node.GetJointTargets(6)[0], &leftForeArm);
    // Linked nodes come first, then name matches in the order of the hierarchy. Both Spine1 and
    // Spine2 match joint 1, and spine2 appears twice because duplicates are kept.
    ASSERT_EQ(node.GetJointTargets(1).GetCount(), 3);
    EXPECT_EQ(node.GetJointTargets(1)[0], &spine2);
    EXPECT_EQ(node.GetJointTargets(1)[1], &spine1);
    EXPECT_EQ(node.GetJointTargets(1)[2], &spine2);
    ASSERT_EQ(node.GetJointTargets(15).GetCount(), 1); // only by its link
    EXPECT_EQ(node.GetJointTargets(0).GetCount(), 0);

    // Rebuilt each time, keeping the capacity.
    node.CollectJointTargets();
    // Appending to the old list would give 6 entries here.
    EXPECT_EQ(node.GetJointTargets(1).GetCount(), 3);
}

// A sensor with a render device and a handler, and a rig of targets.
class KinectFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        handler.AddSensor(&sensor);
        // Replaces the default scale of 0.01, so joint positions come out in the units of the
        // frame.
        node.m_inputSkeletonScale.SetValue(1.0f);
        // The value encodes its source: joint j of record r has x = r + 0.1 * j, and z is 2 more.
        // Joint 5 of record 0 is at (0.5, 0.5, 2.5).
        for (int32_t r = 0; r < 8; ++r)
            for (int32_t j = 0; j < KinectSkeletonNode::kNumJoints; ++j)
                for (int c = 0; c < 3; ++c)
                    frame.m_skeletons[r].m_positions[j][c] = float(r) + 0.1f * float(j) + (c == 2 ? 2.0f : 0.0f);
    }

    // Tests fill in the frame first and then call this. Before the first call the node finds no
    // usable frame and reports an invalid skeleton.
    void Write() { sensor.WriteFrame(frame); }
    // Joint 0 adds nothing to x, so this value is the number of the record the node read.
    float HipsX() const { return node.m_jointPositions[0][0]; }

    Core::BaseRenderDevice device;
    Core::BaseKinectHandler handler;
    Core::KinectSensor sensor;
    Core::KinectSkeletonFrame frame;
    KinectSkeletonNode node;
    RenderContext context;
};

TEST(KinectSkeletonNoHandlerTest, NoSourceGivesInvalidAndInactiveKeeps)
{
    // The instance is static and shared by the whole test program. The check stops the test if a
    // handler is still registered, since the path without a source would then not be the one that
    // runs.
    ASSERT_EQ(Core::BaseKinectHandler::m_instance, nullptr);
    KinectSkeletonNode node;
    RenderContext context;
    // Set to 1 first, so the 0 expected below must have been written by the update.
    node.m_skeletonValid.SetValue(1.0f);
    node.UpdateSkeleton(&context);
    EXPECT_EQ(node.m_skeletonValid.GetValue(), 0.0f);
    EXPECT_EQ(node.m_skeletonValid.GetDefaultValue(), 0.0f);
    node.m_active = 0;
    // An update writes 0 or 1, so an unchanged 0.5 shows that an inactive node returns without
    // touching the flag.
    node.m_skeletonValid.SetValue(0.5f);
    node.UpdateSkeleton(&context);
    EXPECT_EQ(node.m_skeletonValid.GetValue(), 0.5f);
}

TEST_F(KinectFixture, EverySourceConditionMustHold)
{
    node.UpdateSkeleton(&context); // no frame written yet
    EXPECT_EQ(node.m_skeletonValid.GetValue(), 0.0f);
    Write();
    node.UpdateSkeleton(&context);
    EXPECT_EQ(node.m_skeletonValid.GetValue(), 1.0f);

    node.m_deviceIndex = 1; // past the count
    node.UpdateSkeleton(&context);
    EXPECT_EQ(node.m_skeletonValid.GetValue(), 0.0f);
    // The empty slot raises the count to 2, so index 1 is now in range and the update has to fail
    // on the missing sensor instead of on the index.
    handler.AddSensor(nullptr); // a slot without a device
    node.UpdateSkeleton(&context);
    EXPECT_EQ(node.m_skeletonValid.GetValue(), 0.0f);

    node.m_deviceIndex = 0;
    // Sensor 0 gave a valid skeleton above, so the entry's counter is the one condition left that
    // can fail.
    sensor.GetLatestEntry().m_counter = 20; // stale
    node.UpdateSkeleton(&context);
    EXPECT_EQ(node.m_skeletonValid.GetValue(), 0.0f);
}

TEST_F(KinectFixture, RecordSelection)
{
    // Index 2 is used as it is and 12 is clamped to the last record, 7. With useActive the tracked
    // record 3 wins over index 5, and with nothing tracked record 0 is read.
    const struct {
        uint32_t index;
        int32_t useActive;
        int32_t tracked; // -1: none
        float hipsX;
    } cases[] = {{2, 0, -1, 2.0f}, {12, 0, -1, 7.0f}, {5, 1, 3, 3.0f}, {5, 1, -1, 0.0f}};
    for (const auto& c : cases) {
        // Removes the mark of the case before, so record 3 does not stay tracked in the last case.
        for (auto& skeleton : frame.m_skeletons)
            skeleton.m_trackingState = 0;
        if (c.tracked >= 0)
            frame.m_skeletons[c.tracked].m_trackingState = 2;
        Write();
        node.m_skeletonIndex = c.index;
        node.m_useActiveSkeleton = c.useActive;
        node.ReleaseFrameResources(); // each case starts the smoothing afresh
        node.UpdateSkeleton(&context);
        EXPECT_FLOAT_EQ(HipsX(), c.hipsX) << c.index << " " << c.useActive;
    }
}

TEST_F(KinectFixture, BonesTakeRelativeRotationsOthersTheJointWorld)
{
    // The skeleton node stands at x = 10; joint 5's orientation is a
    // quarter turn about Y.
    node.m_worldMatrix.SetTranslation(10.0f, 0.0f, 0.0f);
    const float h = std::sqrt(0.5f);
    // The other joints keep their default orientation, so joint 5's rotation relative to its
    // parent is the quarter turn itself.
    frame.m_skeletons[0].m_orientations[5] = Core::Quaternion(0, h, 0, h);
    Write();

    Bone bone, hipsBone;
    Node plain;
    Always(bone), Always(hipsBone), Always(plain);
    bone.GetTransformEnvelope(Node::kPositionY)->SetValue(0.75f);
    // A bone and a plain node on the same joint receive different matrices from one update. The
    // second bone is on joint 0, which treats bones like other nodes.
    node.GetJointInput(5).AddLink(&bone);
    node.GetJointInput(5).AddLink(&plain);
    node.GetJointInput(0).AddLink(&hipsBone);
    node.m_rotateBindPose = 0;
    node.UpdateSkeleton(&context);
    ASSERT_EQ(node.m_skeletonValid.GetValue(), 1.0f);

    Core::Matrix44 turn;
    turn.SetRotationQuaternion(frame.m_skeletons[0].m_orientations[5]);
    Core::Matrix44 jointWorld = turn;
    // The joint is at (0.5, 0.5, 2.5) in record 0, and the node's own position adds 10 to x.
    jointWorld.m[3][0] = 0.5f + 10.0f;
    jointWorld.m[3][1] = 0.5f;
    jointWorld.m[3][2] = 2.5f;
    ExpectSkeletonMatrixNear(node.m_jointWorld[5], jointWorld);
    EXPECT_FLOAT_EQ(node.m_jointPositions[5][2], 2.5f);

    // The plain node: the joint's world matrix, as its local transform.
    EXPECT_EQ(plain.m_useStoredTransforms, 1);
    ExpectSkeletonMatrixNear(plain.GetStoredTransform(KinectSkeletonNode::kStoredTransformId)->m_base, jointWorld);
    // The plain node has no parent, so the matrix stored as its local transform is its world
    // matrix too.
    ExpectSkeletonMatrixNear(plain.m_worldMatrix, jointWorld);

    // The bone: the rotation only, keeping its own translation.
    Core::Matrix44 relative = turn;
    // The 0.75 comes from the bone's own Position Y envelope. The joint's position must not reach
    // the bone, or its length in the rig would change.
    relative.m[3][1] = 0.75f;
    ExpectSkeletonMatrixNear(bone.GetStoredTransform(KinectSkeletonNode::kStoredTransformId)->m_base, relative);

    // The hips joint: its full world matrix, bone or not.
    ExpectSkeletonMatrixNear(hipsBone.GetStoredTransform(KinectSkeletonNode::kStoredTransformId)->m_base, node.m_jointWorld[0]);

    // With the bind pose corrections the bone's rotation includes joint 5's.
    node.m_rotateBindPose = 1;
    // The same frame is read again. Its values have not changed, so smoothing has no effect and
    // the new result comes from the correction alone.
    node.UpdateSkeleton(&context);
    ExpectSkeletonMatrixNear(bone.GetStoredTransform(KinectSkeletonNode::kStoredTransformId)->m_base,
                     [&] {
                         // The correction is on the left, so it acts in the bone's own space
                         // before the joint's turn. The translation is set after the product,
                         // because a translation on the left-hand matrix would be turned along
                         // with it.
                         Core::Matrix44 m = node.m_bindCorrections[5] * turn;
                         m.m[3][1] = 0.75f;
                         return m;
                     }());

    // The pose stays when the skeleton goes away.
    handler.AddSensor(nullptr);
    node.m_deviceIndex = 1;
    node.UpdateSkeleton(&context);
    EXPECT_EQ(bone.m_useStoredTransforms, 1);
}

TEST_F(KinectFixture, DerivedRotationsPointTheBoneAxisAlongTheBone)
{
    node.m_deriveRotations = 1;
    // The two heights lie on either side of the switch of up vector. For 0.94 the bone is (0.34,
    // 0.94, 0), and its cross product with an up of (0, 1, 0) lies along -z. For 0.96 an up along
    // z gives a side axis in the x-y plane, so z is 0.
    struct Case {
        float y;
        float sideZ; // z of the joint's x axis: the up vector's choice shows here
    };
    for (const Case c : {Case{0.94f, -1.0f}, Case{0.96f, 0.0f}}) {
        // Gives the bone length 1, so the matrix row can be compared with x and y without
        // normalising.
        const float x = std::sqrt(1.0f - c.y * c.y);
        auto& positions = frame.m_skeletons[0].m_positions;
        positions[0][0] = positions[0][1] = positions[0][2] = 0.0f;
        positions[1][0] = x;
        positions[1][1] = c.y;
        positions[1][2] = 0.0f;
        Write();
        // Restarts the filter. Otherwise the second case would be blended with the first, and the
        // bone would not point exactly along (x, y).
        node.ReleaseFrameResources();
        node.UpdateSkeleton(&context);
        const Core::Matrix44& m = node.m_jointWorld[1];
        EXPECT_NEAR(m.m[1][0], x, 1e-4f) << c.y; // local +Y along the bone
        EXPECT_NEAR(m.m[1][1], c.y, 1e-4f) << c.y;
        EXPECT_NEAR(m.m[0][2], c.sideZ, 1e-4f) << c.y;
    }
    // A joint on its parent: a bone of no length keeps the filtered
    // rotation, so the joint's matrix stays finite.
    auto& positions = frame.m_skeletons[0].m_positions;
    for (int c = 0; c < 3; ++c)
        positions[1][c] = positions[0][c];
    Write();
    node.ReleaseFrameResources();
    node.UpdateSkeleton(&context);
    EXPECT_EQ(node.m_skeletonValid.GetValue(), 1.0f);
    Core::Matrix44 filtered;
    // The expected rotation is read from the node's filter, not from the frame, because the joint
    // falls back to the smoothed orientation.
    filtered.SetRotationQuaternion(node.m_filter.GetOutput(1).m_orientation);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(node.m_jointWorld[1].m[r][c], filtered.m[r][c], 1e-5f) << r << "," << c;
}

TEST(SkeletonJointFilterTest, SmoothingJitterAndReset)
{
    Core::SkeletonJointFilter filter;
    // Sets up one joint, so p needs just one row and the address of a single quaternion serves as
    // the orientation array.
    filter.Setup(1);
    // The first argument is the smoothing and the fourth the jitter radius, which is raised to at
    // least 0.0001. The fifth limits how far a forecast may go.
    filter.Reset(0.5f, 0.0f, 0.0f, 0.00001f, 0.0f);
    EXPECT_EQ(filter.m_jitterRadius, 0.0001f);
    const Core::Quaternion identity;
    float p[1][3] = {{1, 2, 3}};
    filter.Update(p, &identity);
    EXPECT_EQ(filter.GetOutput(0).m_position[0], 1.0f); // the first frame passes
    p[0][0] = 3.0f;
    filter.Update(p, &identity);
    // Smoothing 0.5 weighs old and new equally: 0.5 * 1 + 0.5 * 3 = 2.
    EXPECT_FLOAT_EQ(filter.GetOutput(0).m_position[0], 2.0f); // half way
    // Changed without a Reset, so the filter keeps its history, and with no smoothing it must
    // still reach the input at once.
    filter.m_smoothing = 0.0f;
    filter.Update(p, &identity);
    EXPECT_FLOAT_EQ(filter.GetOutput(0).m_position[0], 3.0f);

    // Inside the jitter radius a move is damped.
    filter.Reset(0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
    filter.Update(p, &identity);
    // A move of 0.5 within a radius of 1 counts by half: 0.5 * 3.5 + 0.5 * 3 = 3.25.
    p[0][0] = 3.5f;
    filter.Update(p, &identity);
    EXPECT_FLOAT_EQ(filter.GetOutput(0).m_position[0], 3.25f);

    // The trend forecasts; the deviation radius bounds it.
    filter.Reset(0.0f, 1.0f, 1.0f, 0.0001f, 0.5f);
    // A steady rise builds up a trend that would carry the output past 2.5 on the third update.
    // The forecast may leave the input by 0.5 at most, so the result is 2 + 0.5.
    for (float x : {0.0f, 1.0f, 2.0f}) {
        p[0][0] = x;
        filter.Update(p, &identity);
    }
    EXPECT_FLOAT_EQ(filter.GetOutput(0).m_position[0], 2.5f);

    // Orientations blend and stay unit length.
    filter.Reset(0.5f, 0.0f, 0.0f, 0.025f, 0.0f);
    const float h = std::sqrt(0.5f);
    const Core::Quaternion quarter(0, h, 0, h);
    filter.Update(p, &identity);
    filter.Update(p, &quarter);
    const Core::Quaternion& q = filter.GetOutput(0).m_orientation;
    // Blending the components of two quaternions shortens the result, so it has to be normalised
    // to remain a rotation.
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
    // Half way to a quarter turn y would be sin(22.5 degrees), about 0.38. The wide bounds ask
    // just for a result strictly between the two inputs.
    EXPECT_GT(q.y, 0.1f);
    EXPECT_LT(q.y, h);
}

} // namespace
