// The mocap skeleton nodes: their inputs, envelopes and bind corrections,
// joint binding by link and by name (in the processing order), mirroring,
// bone lengths, the recorded-stream source and the connection retry.
#include "SceneGraphTestSupport.h"
#include "support/LogCapture.h"

#include "core/renderer/BaseRenderDevice.h"
#include "core/system/EnlivenManager.h"
#include "core/system/NotAvailableNotice.h"
#include "core/system/PerceptionNeuronManager.h"
#include "scenegraph/devices/EnlivenSkeletonNode.h"
#include "scenegraph/devices/MocapStreamNode.h"
#include "scenegraph/devices/PerceptionNeuronSkeletonNode.h"
#include "scenegraph/StoredTransform.h"

#include <cmath>

namespace MocapSkeletonNodeTests {

using namespace SgTest;

// The tests never pass this device to a node, yet the nodes reach its managers. It is therefore
// declared before the node in each test, which also makes it outlive the node.
class MocapDevice : public Core::BaseRenderDevice {
public:
    Core::PerceptionNeuronManager* GetPerceptionNeuronManager() override { return &m_neuron; }
    Core::EnlivenManager* GetEnlivenManager() override { return &m_enliven; }
    Core::PerceptionNeuronManager m_neuron;
    Core::EnlivenManager m_enliven;
};

// Places a 3 x 3 rotation in the upper left of a 4 x 4 matrix, row by row, with no translation.
Core::Matrix44 Rows(const float r[3][3])
{
    Core::Matrix44 m;
    m.SetRows(r[0][0], r[0][1], r[0][2], 0, r[1][0], r[1][1], r[1][2], 0, r[2][0], r[2][1], r[2][2], 0, 0, 0, 0, 1);
    return m;
}

// Reads the transform that the skeleton stored on a target and clears the translation row, because
// targets keep their own positions and only the rotation is compared. The stored transform must
// already exist, so the skeleton has to have driven the node before.
Core::Matrix44 RotationOfStored(Node& node)
{
    Core::Matrix44 m = node.GetStoredTransform(MocapSkeletonNode::kStoredTransformId)->m_base;
    m.m[3][0] = m.m[3][1] = m.m[3][2] = 0.0f;
    return m;
}

TEST(MocapSkeletonNodeTest, InputsEnvelopesAndReferenceOrientations)
{
    PerceptionNeuronSkeletonNode node;
    NodeInputList inputs;
    node.GetNodeInputs(inputs);
    // The stream input takes a place before the joints here, so joint j is input j + 2: input 22,
    // "Spine", is joint 20. The Enliven node has no such input, and its joints start at input 1.
    EXPECT_STREQ(inputs[0]->GetName(), "Hierarchy Root");
    EXPECT_STREQ(inputs[1]->GetName(), "Mocap Stream");
    EXPECT_STREQ(inputs[2]->GetName(), "Hips");
    EXPECT_STREQ(inputs[5]->GetName(), "RightToeBase");
    EXPECT_STREQ(inputs[22]->GetName(), "Spine");
    EnvelopeList envelopes;
    const int32_t count = node.GetEnvelopes(envelopes);
    // The skeleton's own envelopes come last, so they are found from the end of the list, whatever
    // number is inherited in front of them.
    EXPECT_STREQ(envelopes[count - 2]->GetName(), "Input Skeleton Scale");
    EXPECT_EQ(envelopes[count - 2]->GetDefaultValue(), 0.01f);
    EXPECT_STREQ(envelopes[count - 1]->GetName(), "Skeleton Valid");

    EnlivenSkeletonNode enliven;
    NodeInputList enlivenInputs;
    enliven.GetNodeInputs(enlivenInputs);
    EXPECT_STREQ(enlivenInputs[1]->GetName(), "Hips");
    EXPECT_STREQ(enlivenInputs[4]->GetName(), "RightFoot");
    EXPECT_STREQ(enlivenInputs[7]->GetName(), "LeftFoot");

    // The bind corrections are the quaternions of these matrices.
    const struct {
        int32_t joint;
        float rows[3][3];
    } cases[] = {
        {0, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},    {2, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}},
        {6, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}},   {9, {{0, 0, 1}, {-1, 0, 0}, {0, -1, 0}}},
        {13, {{0, 0, -1}, {1, 0, 0}, {0, -1, 0}}}, {16, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
    };
    for (const auto& c : cases) {
        Core::Quaternion q;
        q.SetFromMatrix(Rows(c.rows));
        const Core::Quaternion& r = MocapSkeletonNode::kReferenceOrientations[c.joint];
        // A quaternion and its negative describe the same rotation. A negative dot product means
        // the two have opposite signs, so the expected one is flipped before the components are
        // compared.
        const float sign = (q.x * r.x + q.y * r.y + q.z * r.z + q.w * r.w) < 0 ? -1.0f : 1.0f;
        EXPECT_NEAR(r.x, sign * q.x, 1e-5f) << c.joint;
        EXPECT_NEAR(r.y, sign * q.y, 1e-5f) << c.joint;
        EXPECT_NEAR(r.z, sign * q.z, 1e-5f) << c.joint;
        EXPECT_NEAR(r.w, sign * q.w, 1e-5f) << c.joint;
    }
}

// A skeleton fed by a recorded stream whose samples a test writes directly.
class StreamFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Always(stream);
        // As a frame leaves it: the stream's envelopes evaluated.
        stream.m_activeEnvelope.Evaluate(0.0f);
        node.m_mocapStream.AddLink(&stream);
        // Scale 1 passes sample positions through unchanged, and with the bind pose rotation off a
        // target's rotation can be compared directly with the rotation of its sample.
        node.m_inputSkeletonScale.SetValue(1.0f);
        node.m_rotateBindPose = 0;
        root.SetName("rig");
        node.m_hierarchyRoot.AddLink(&root);
    }
    // Joint j's sample (through its source bone).
    void SetJoint(int32_t joint, float x, float y, float z, float a1, float a2, float a3)
    {
        // Joints and stream bones are numbered differently, so the sample is written to the bone
        // that the joint reads. It goes straight into the stream's output, and no recording or
        // playback step is needed.
        float* s = stream.m_output[MocapSkeletonNode::kSourceBones[joint]];
        s[0] = x, s[1] = y, s[2] = z, s[3] = a1, s[4] = a2, s[5] = a3;
    }

    MocapStreamNode stream;
    PerceptionNeuronSkeletonNode node;
    Node root;
    RenderContext context;
};

TEST_F(StreamFixture, ANodeNamedSpine2IsDrivenBySpineThenSpine2)
{
    Node spine2;
    spine2.SetName("Spine2");
    root.AddChild(&spine2);
    // The name "Spine2" is accepted by joint 20, "Spine", as well as by joint 18, and both drive
    // the node. Their angles turn about the same axis, so they add up to 30 + 10 = 40 degrees.
    SetJoint(20, 0, 0, 0, 30, 0, 0);
    SetJoint(18, 0, 0, 0, 10, 0, 0);
    node.UpdateSkeleton(&context);
    EXPECT_EQ(node.m_skeletonValid.GetValue(), 1.0f);
    ASSERT_EQ(node.GetJointTargets(20).GetCount(), 1);
    ASSERT_EQ(node.GetJointTargets(18).GetCount(), 1);
    EXPECT_EQ(node.GetJointTargets(19).GetCount(), 0);
    const float forty[3] = {40, 0, 0};
    ExpectMatrixNear(RotationOfStored(spine2), MocapSkeletonNode::SampleRotation(forty), 1e-5f);
    EXPECT_EQ(spine2.m_useStoredTransforms, 1);
}

TEST_F(StreamFixture, MirroringSwapsTheSidesAndFlipsTheRotation)
{
    Node leftArm, rightArm;
    leftArm.SetName("LeftArm");
    rightArm.SetName("RightArm");
    root.AddChild(&leftArm);
    root.AddChild(&rightArm);
    SetJoint(8, 0.5f, 0, 0, 0, 0, 90); // right arm
    // Mirrored, joint 8's sample drives the left arm, joint 12: the turn of 90 degrees becomes -90
    // and x 0.5 becomes -0.5. The left side's sample was never set, so the right arm gets no
    // rotation.
    node.m_mirrored = 1;
    node.UpdateSkeleton(&context);
    const float minus90[3] = {0, 0, -90};
    ExpectMatrixNear(RotationOfStored(leftArm), MocapSkeletonNode::SampleRotation(minus90), 1e-5f);
    ExpectMatrixNear(RotationOfStored(rightArm), Core::Matrix44(), 1e-5f);
    EXPECT_NEAR(node.m_jointWorld[12].m[3][0], -0.5f, 1e-6f);
    // Targets keep their own positions.
    leftArm.m_transformEnvelopes[Node::kPositionY].SetValue(3.0f);
    node.UpdateSkeleton(&context);
    EXPECT_EQ(leftArm.GetStoredTransform(MocapSkeletonNode::kStoredTransformId)->m_base.m[3][1], 3.0f);
}

TEST_F(StreamFixture, BoneLengthsComeFromTheLastChildSample)
{
    node.m_inputSkeletonScale.SetValue(0.5f);
    SetJoint(7, 1, 0, 0, 0, 0, 0);  // right shoulder, child of Spine3
    SetJoint(11, 0, 2, 0, 0, 0, 0); // left shoulder, child of Spine3
    SetJoint(15, 0, 0, 3, 0, 0, 0); // head, child of Spine3, last in index order
    node.UpdateSkeleton(&context);
    // Joint 17 is Spine3. Its three children have offsets of length 1, 2 and 3, and the last one
    // in index order decides: 3 times the scale 0.5 is 1.5.
    EXPECT_FLOAT_EQ(node.m_boneLengths[17], 1.5f);
    EXPECT_FLOAT_EQ(node.m_boneLengths[14], 0.1f); // no child
    // A skeleton node scaled to nothing has no rotation of its own: the
    // joints take the identity for it instead of dividing by zero.
    node.m_worldMatrix.SetScale(0, 0, 0);
    node.UpdateSkeleton(&context);
    // All sampled angles are zero here, so each joint must end up as the identity with w = 1. A
    // division by the zero scale would show up as a value that is not finite.
    for (const auto& q : node.m_jointRotation) {
        EXPECT_TRUE(std::isfinite(q.w));
        EXPECT_FLOAT_EQ(q.w, 1.0f);
    }
}

TEST_F(StreamFixture, AnInactiveOrOutOfRangeStreamIsNoSource)
{
    stream.m_activeEnvelope.SetValue(0.001f);
    // The flag is set to 1 beforehand so that the 0 below must come from the update. An active
    // value of 0.001 still counts as off.
    node.m_skeletonValid.SetValue(1.0f);
    node.UpdateSkeleton(&context);
    EXPECT_EQ(node.m_skeletonValid.GetValue(), 0.0f);
    stream.m_activeEnvelope.SetValue(1.0f);
    // The range is in hundredths of a second, so the stream is a source from 1 s to 2 s: not at
    // 0.5 s, but at 1.5 s.
    Always(stream, 100, 200);
    context.m_time = 0.5f;
    node.UpdateSkeleton(&context);
    EXPECT_EQ(node.m_skeletonValid.GetValue(), 0.0f);
    context.m_time = 1.5f;
    node.UpdateSkeleton(&context);
    EXPECT_EQ(node.m_skeletonValid.GetValue(), 1.0f);
}

TEST(MocapSkeletonRetryTest, ConnectsOnlyToANamedServerEvery600Updates)
{
    // The notice about the missing library is given only once, so an earlier test could have used
    // it up. Forgetting it first makes the count at the end independent of test order.
    Tessarine::Core::ForgetNotAvailableNotices();
    TessTest::LogCapture log;
    MocapDevice device;
    RenderContext context;
    PerceptionNeuronSkeletonNode node;
    // More than 600 updates run, so a retry that ignored the missing server name would be counted.
    for (int i = 0; i < 700; ++i) node.UpdateSkeleton(&context);
    EXPECT_EQ(device.m_neuron.GetConnectAttempts(), 0) << "no server named: no attempt";

    node.SetServer("127.0.0.1", 7009); // one attempt now
    node.SetServer("127.0.0.1", 7009); // the properties applied again: none
    // The first of these updates tries again and the next attempt comes 600 updates later, at
    // update 601. With the one made by SetServer that is three, and 605 updates are too few for
    // another.
    for (int i = 0; i < 605; ++i) node.UpdateSkeleton(&context);
    const auto attempts = [&] { return device.m_neuron.GetConnectAttempts(); };
    EXPECT_EQ(attempts(), 3); // SetServer, the first update, 600 updates later
    EXPECT_EQ(node.m_skeletonValid.GetValue(), 0.0f);
    node.SetServer("127.0.0.1", 7010); // another server: asked for at once
    EXPECT_EQ(attempts(), 4);
    // The missing library is said once, not at every retry.
    int said = 0;
    for (const auto& r : log.Records()) said += r.message == Tessarine::Core::NotAvailableText(Tessarine::Core::NotAvailable::PerceptionNeuron);
    EXPECT_EQ(said, 1);
}

TEST(MocapSkeletonRetryTest, EnlivenSamplesDriveTheRig)
{
    MocapDevice device;
    RenderContext context;
    EnlivenSkeletonNode node;
    node.m_rotateBindPose = 0;
    Node hips;
    hips.SetName("Hips");
    // The hierarchy root itself is the node named "Hips", so the search for targets has to include
    // the root and not only its children.
    node.m_hierarchyRoot.AddLink(&hips);
    node.SetServer("127.0.0.1", 47011);
    Core::EnlivenConnection* connection = device.m_enliven.FindConnection("127.0.0.1", 47011);
    ASSERT_NE(connection, nullptr);
    const float position[3] = {0, 0, 0}, rotation[3] = {0, 45, 0};
    // The sample is put on the connection that SetServer created, so no running server is needed.
    // The manager's Update comes before the skeleton's, which then reads the new sample.
    connection->SetBoneSample(0, position, rotation);
    device.m_enliven.Update();
    node.UpdateSkeleton(&context);
    ExpectMatrixNear(RotationOfStored(hips), MocapSkeletonNode::SampleRotation(rotation), 1e-5f);
}

} // namespace MocapSkeletonNodeTests
