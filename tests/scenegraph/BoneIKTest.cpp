#include "SceneGraphTestSupport.h"
#include "core/math/MatrixFunctions.h"
#include "scenegraph/rigs/Bone.h"
#include "scenegraph/rigs/IKChainNode.h"
#include "scenegraph/StoredTransform.h"

#include <cmath>

using namespace SgTest;

namespace {

constexpr float kHalfPi = 1.5707963f;

Core::Vector3 WorldPosition(const BaseNode& node) { return Core::MatrixGetTranslation(node.m_worldMatrix); }

void ExpectVector(const Core::Vector3& v, float x, float y, float z, float tolerance = 1e-4f)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

// root -> start (origin) -> middle (1 along z) -> tip (1 along z), and a
// goal node; the IK node links start, tip and goal.
template <typename Joint>
class IKChainFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (BaseNode* n : std::initializer_list<BaseNode*>{&root, &start, &middle, &tip, &goal, &ik})
            Always(*n);
        root.AddChild(&start);
        start.AddChild(&middle);
        middle.AddChild(&tip);
        root.AddChild(&goal);
        root.AddChild(&ik);
        middle.GetTransformEnvelope(Node::kPositionZ)->SetDefault(1.0f);
        tip.GetTransformEnvelope(Node::kPositionZ)->SetDefault(1.0f);
        ik.m_chainStart.AddLink(&start);
        ik.m_chainEnd.AddLink(&tip);
        ik.m_endGoal.AddLink(&goal);
    }

    void SetGoal(float x, float y, float z)
    {
        goal.GetTransformEnvelope(Node::kPositionX)->SetDefault(x);
        goal.GetTransformEnvelope(Node::kPositionY)->SetDefault(y);
        goal.GetTransformEnvelope(Node::kPositionZ)->SetDefault(z);
    }

    // Frames until the solver settles.
    void Solve(int frames = 20)
    {
        Prepare(root);
        for (int i = 0; i < frames; ++i)
            RunFrame(root, context, manager, 0.04f * float(i));
    }

    float Rotation(Node& node, int32_t channel) { return node.m_transformEnvelopes[channel].GetDefaultValue(); }

    Node root, goal;
    Joint start, middle, tip;
    IKChainNode ik;
    RenderContext context;
    ManagerRef manager;
};

using BoneChainTest = IKChainFixture<Bone>;
using NodeChainTest = IKChainFixture<Node>;

} // namespace

TEST_F(BoneChainTest, ChainRunsFromTheEndUpToTheStart)
{
    EXPECT_EQ(ik.GetTypeId(), 1831u);
    EXPECT_EQ(start.GetTypeId(), 57u);
    NodeInputList inputs;
    ik.GetNodeInputs(inputs);
    EXPECT_STREQ(inputs[0]->GetName(), "Chain Start");
    EXPECT_STREQ(inputs[1]->GetName(), "Chain End");
    EXPECT_STREQ(inputs[2]->GetName(), "End Goal");
    Prepare(root);
    ASSERT_EQ(ik.GetChainLength(), 3);
    EXPECT_EQ(ik.GetChainNode(0), &tip);
    EXPECT_EQ(ik.GetChainNode(1), &middle);
    EXPECT_EQ(ik.GetChainNode(2), &start);

    // The end not below the start, or the start itself: no chain.
    for (auto [from, to] : {std::pair<Node*, Node*>{&tip, &start}, {&start, &start}, {&middle, &goal}}) {
        ik.m_chainStart.ClearLinks();
        ik.m_chainEnd.ClearLinks();
        ik.m_chainStart.AddLink(from);
        ik.m_chainEnd.AddLink(to);
        ik.BuildChain();
        EXPECT_EQ(ik.GetChainLength(), 0);
    }
}

TEST_F(BoneChainTest, ReachesReachableGoals)
{
    const Core::Vector3 goals[] = {{1.0f, 0.0f, 1.0f}, {0.5f, 0.8f, 1.2f}, {-1.2f, 0.3f, 0.4f}, {0.0f, 0.0f, 1.9f}};
    for (const Core::Vector3& g : goals) {
        SetGoal(g.x, g.y, g.z);
        Solve();
        const float distance = (WorldPosition(tip) - g).Length();
        EXPECT_LT(distance, 0.02f) << g.x << "," << g.y << "," << g.z;
        // Bones only turn: the segment lengths hold.
        EXPECT_NEAR((WorldPosition(middle) - WorldPosition(start)).Length(), 1.0f, 1e-4f);
        EXPECT_NEAR((WorldPosition(tip) - WorldPosition(middle)).Length(), 1.0f, 1e-4f);
    }
}

TEST_F(BoneChainTest, StretchesTowardsAGoalOutOfReach)
{
    SetGoal(3.0f, 1.0f, 3.0f);
    Solve(40);
    const Core::Vector3 direction = Core::Vector3(3.0f, 1.0f, 3.0f).Normalised();
    ExpectVector(WorldPosition(middle), direction.x, direction.y, direction.z, 0.02f);
    ExpectVector(WorldPosition(tip), 2 * direction.x, 2 * direction.y, 2 * direction.z, 0.03f);
}

TEST_F(BoneChainTest, AGoalWithinToleranceMovesNothing)
{
    SetGoal(0.003f, 0.0f, 2.0f);
    Solve(3);
    for (Bone* b : {&start, &middle, &tip})
        for (int32_t c = Node::kRotationHeading; c <= Node::kRotationBank; ++c)
            EXPECT_EQ(Rotation(*b, c), 0.0f);
}

TEST_F(BoneChainTest, BoneLimitsHoldWhileAPlainNodeTurnsFreely)
{
    start.SetHeadingLimits(0.0f, 28.6478898f); // [0, 0.5] radians
    SetGoal(-1.5f, 0.0f, 0.5f);                 // wants a negative heading
    Solve();
    EXPECT_GE(Rotation(start, Node::kRotationHeading), 0.0f);
    EXPECT_LE(Rotation(start, Node::kRotationHeading), 0.5f);
    for (int i = 0; i < 2; ++i) {
        EXPECT_GE(start.GetLimits(0)[i], 0.0f);
        EXPECT_NEAR(start.GetLimits(0)[1], 0.5f, 1e-6f);
    }
}

TEST_F(NodeChainTest, PlainNodesAreNotLimited)
{
    SetGoal(-1.5f, 0.0f, 0.5f);
    Solve();
    EXPECT_LT(Rotation(start, Node::kRotationHeading), 0.0f);
    EXPECT_LT((WorldPosition(tip) - Core::Vector3(-1.5f, 0.0f, 0.5f)).Length(), 0.02f);
}

TEST_F(BoneChainTest, KeyframedChannelsAreNotMoved)
{
    for (Bone* b : {&start, &middle})
        for (int32_t c = Node::kRotationHeading; c <= Node::kRotationBank; ++c)
            b->m_transformEnvelopes[c].SetTrack(LinearTrack({{0.0f, 0.0f}, {10.0f, 0.0f}}), 0);
    SetGoal(1.0f, 0.0f, 1.0f);
    Solve(3);
    ExpectVector(WorldPosition(tip), 0, 0, 2);
}

TEST(BoneTest, RestTransformsChainThroughParentBones)
{
    Node root;
    Bone parent, child;
    Node plain;
    Bone underPlain;
    root.AddChild(&parent);
    parent.AddChild(&child);
    root.AddChild(&plain);
    plain.AddChild(&underPlain);
    parent.SetRestPosition(0.0f, 1.0f, 0.0f);
    parent.SetRestDirection(90.0f, 0.0f, 0.0f);
    child.SetRestPosition(0.0f, 0.0f, 2.0f);
    underPlain.SetRestPosition(1.0f, 2.0f, 3.0f);
    // A fresh skeleton: the child already sees its parent's bind pose.
    Prepare(root);
    ExpectVector(Core::MatrixGetTranslation(parent.m_restTransform), 0, 1, 0);
    ExpectVector(Core::MatrixGetTranslation(child.m_restTransform), 2, 1, 0);
    ExpectMatrixNear(child.m_parentRestTransform, parent.m_restTransform, 0.0f);
    ExpectMatrixNear(child.m_restTransform * child.m_inverseRestTransform, Core::Matrix44(), 1e-5f);
    // Under a plain node the bind pose is the bone's own.
    ExpectVector(Core::MatrixGetTranslation(underPlain.m_restTransform), 1, 2, 3);
    ExpectMatrixNear(underPlain.m_parentRestTransform, Core::Matrix44(), 0.0f);

    // A pivot comes before the rest pose; a baked transform replaces it.
    child.SetPivotPosition(0.0f, 0.0f, 1.0f);
    child.UpdatePivotTransform();
    child.ComputeRestTransform(&parent);
    ExpectVector(Core::MatrixGetTranslation(child.m_restTransform), 3, 1, 0);
    child.m_useStoredTransforms = 1;
    child.GetStoredTransform(0)->m_current.SetTranslation(0.0f, 0.0f, 5.0f);
    child.ComputeRestTransform(&parent);
    ExpectVector(Core::MatrixGetTranslation(child.m_restTransform), 5, 1, 0);
}

TEST(BoneTest, ControllerTurnsTheBoneInPlace)
{
    Node root, controller;
    Bone bone;
    for (BaseNode* n : std::initializer_list<BaseNode*>{&root, &controller, &bone})
        Always(*n);
    root.AddChild(&bone);
    root.AddChild(&controller);
    bone.GetTransformEnvelope(Node::kPositionX)->SetDefault(4.0f);
    controller.GetTransformEnvelope(Node::kPositionY)->SetDefault(7.0f);
    controller.GetTransformEnvelope(Node::kRotationHeading)->SetDefault(kHalfPi);
    bone.m_worldRotationController.AddLink(&controller);
    NodeInputList inputs;
    bone.GetNodeInputs(inputs);
    EXPECT_STREQ(inputs[0]->GetName(), "World Rotation Controller");

    RenderContext context;
    controller.EvaluateEnvelopes(&context, 0.0f, false);
    controller.SetWorldTransform(&context, &root);
    bone.EvaluateEnvelopes(&context, 0.0f, false);
    bone.SetWorldTransform(&context, &root);
    ExpectVector(WorldPosition(bone), 4, 0, 0);
    Core::Vector3 axis;
    Core::TransformNormal(axis, Core::Vector3(0, 0, 1), bone.m_worldMatrix);
    ExpectVector(axis, 1, 0, 0); // turned a quarter round Y
    ExpectMatrixNear(bone.m_controllerTransform, controller.m_worldMatrix, 0.0f);

    controller.m_enabled = 0; // a disabled controller: the ordinary transform
    bone.SetWorldTransform(&context, &root);
    Core::TransformNormal(axis, Core::Vector3(0, 0, 1), bone.m_worldMatrix);
    ExpectVector(axis, 0, 0, 1);
    ExpectMatrixNear(bone.m_controllerTransform, Core::Matrix44(), 0.0f);
}

TEST(BoneTest, CopyKeepsPoseAndLimitsButNotRanges)
{
    Bone source, copy;
    source.SetHeadingLimits(-10.0f, 20.0f);
    source.SetBankLimits(0.0f, 5.0f);
    source.SetRestPosition(1.0f, 2.0f, 3.0f);
    source.SetRestDirection(0.0f, 45.0f, 0.0f);
    source.SetWeightMapName("Arm");
    source.m_strength = 2.5f;
    source.m_restLength = 1.5f;
    source.m_falloffType = 2;
    source.m_minRange = 0.3f;
    source.m_maxRange = 0.6f;
    copy.m_minRange = 0.9f;
    source.CopyTo(&copy);
    EXPECT_NEAR(copy.m_headingLimits[0], -10.0f * Bone::kDegreesToRadians, 1e-7f);
    EXPECT_NEAR(copy.m_bankLimits[1], 5.0f * Bone::kDegreesToRadians, 1e-7f);
    EXPECT_EQ(copy.m_restPosition[2], 3.0f);
    EXPECT_NEAR(copy.m_restDirection[1], 0.785398f, 1e-5f);
    EXPECT_EQ(copy.m_weightMapName, "Arm");
    EXPECT_EQ(copy.m_strength, 2.5f);
    EXPECT_EQ(copy.m_restLength, 1.5f);
    EXPECT_EQ(copy.m_falloffType, 2);
    EXPECT_EQ(copy.m_minRange, 0.0f);
    EXPECT_EQ(copy.m_maxRange, 1.0f);
}
