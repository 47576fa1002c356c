// An object node's skeleton: the bones it collects below its own subtree
// or below the default skeleton root it was given, in depth-first order,
// with their rest poses, and which of them are falloff bones; which bone a
// layer's skin-bone record binds, and the joint a binding gives.
#include "fwd/objects/ObjectNode.h"
#include "resource/Mesh.h"
#include "scenegraph/rigs/Bone.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

using namespace Tessarine;

namespace {

struct Rig {
    Scenegraph::Node holder;
    Scenegraph::Bone hip, knee, toe, mapped;
    Rig()
    {
        hip.SetName("Hip");
        knee.SetName("Knee");
        toe.SetName("Toe");
        mapped.SetName("Mapped");
        mapped.m_weightMapOnly = 1;
        hip.SetRestPosition(1.0f, 0.0f, 0.0f);
        knee.SetRestPosition(0.0f, 2.0f, 0.0f);
        hip.AddChild(&knee);
        knee.AddChild(&toe);
        holder.AddChild(&hip);
        holder.AddChild(&mapped);
    }
    ~Rig()
    {
        knee.ClearChildren();
        hip.ClearChildren();
        holder.ClearChildren();
    }
};

std::vector<std::string> Names(const std::vector<Scenegraph::Bone*>& bones)
{
    std::vector<std::string> names;
    for (const Scenegraph::Bone* bone : bones) names.push_back(bone->GetName());
    return names;
}

TEST(ObjectNodeBonesTest, BonesAreCollectedBelowTheSearchRootDepthFirst)
{
    const std::vector<std::string> all = {"Hip", "Knee", "Toe", "Mapped"};
    const std::vector<std::string> falloff = {"Hip", "Knee", "Toe"};
    const struct {
        const char* name;
        bool belowNode;
        bool defaultRoot;
        std::vector<std::string> bones, falloffBones;
    } cases[] = {
        {"no bones", false, false, {}, {}},
        {"own subtree", true, false, all, falloff},
        {"default root", false, true, all, falloff},
        // The default root wins over the node's own children.
        {"default root over own", true, true, all, falloff},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig, own;
        Fwd::ObjectNode node;
        if (c.belowNode) node.AddChild(&own.holder);
        if (c.defaultRoot) node.SetDefaultSkeletonRoot(&rig.holder);
        node.Initialise(nullptr);
        EXPECT_EQ(Names(node.GetBones()), c.bones);
        EXPECT_EQ(Names(node.m_falloffBones), c.falloffBones);
        if (c.defaultRoot) {
            ASSERT_FALSE(node.GetBones().empty());
            EXPECT_EQ(node.GetBones()[0], &rig.hip);
        }
        node.ClearChildren();
    }
}

TEST(ObjectNodeBonesTest, CollectedBonesRestOnTheirParentBones)
{
    Rig rig;
    Fwd::ObjectNode node;
    node.SetDefaultSkeletonRoot(&rig.holder);
    node.CollectBones();
    // The knee's rest pose is its own offset after the hip's.
    const Core::Matrix44& knee = rig.knee.m_restTransform;
    EXPECT_FLOAT_EQ(knee.m[3][0], 1.0f);
    EXPECT_FLOAT_EQ(knee.m[3][1], 2.0f);
    EXPECT_FLOAT_EQ(rig.knee.m_inverseRestTransform.m[3][0], -1.0f);
    EXPECT_FLOAT_EQ(rig.knee.m_inverseRestTransform.m[3][1], -2.0f);
    // A hip below a plain node rests where it says.
    EXPECT_FLOAT_EQ(rig.hip.m_restTransform.m[3][0], 1.0f);
    EXPECT_FLOAT_EQ(rig.hip.m_restTransform.m[3][1], 0.0f);
}

// Hundreds of object nodes below one scene root, each searching that root
// (an imported scene's nodes showing one mesh): the first walks the root,
// the others take its findings, so that initialising them stays linear in
// the scene's size. A change of the hierarchy is walked anew; rest values
// changed without one still reach every node's bones.
TEST(ObjectNodeBonesTest, ObjectNodesOfOneRootShareOneWalkUntilTheHierarchyChanges)
{
    Rig rig;
    Scenegraph::Node root;
    root.AddChild(&rig.holder);
    std::deque<Fwd::ObjectNode> nodes(300);
    for (Fwd::ObjectNode& node : nodes) {
        node.SetDefaultSkeletonRoot(&root);
        root.AddChild(&node);
    }
    const auto expectEveryNode = [&](const std::vector<std::string>& bones) {
        for (const Fwd::ObjectNode& node : nodes) ASSERT_EQ(Names(node.GetBones()), bones);
    };
    uint64_t walks = Fwd::ObjectNode::GetBoneWalkCount();
    root.Initialise(nullptr);
    EXPECT_EQ(Fwd::ObjectNode::GetBoneWalkCount() - walks, 1u);
    expectEveryNode({"Hip", "Knee", "Toe", "Mapped"});

    // The hip moved, the hierarchy as it was: no new walk, the knee rests
    // on the hip where it is now.
    rig.hip.SetRestPosition(5.0f, 0.0f, 0.0f);
    walks = Fwd::ObjectNode::GetBoneWalkCount();
    root.Initialise(nullptr);
    EXPECT_EQ(Fwd::ObjectNode::GetBoneWalkCount() - walks, 0u);
    EXPECT_FLOAT_EQ(rig.knee.m_restTransform.m[3][0], 5.0f);

    // A bone added below the toe: walked anew, and every node has it.
    Scenegraph::Bone tip;
    tip.SetName("Tip");
    rig.toe.AddChild(&tip);
    walks = Fwd::ObjectNode::GetBoneWalkCount();
    root.Initialise(nullptr);
    EXPECT_EQ(Fwd::ObjectNode::GetBoneWalkCount() - walks, 1u);
    expectEveryNode({"Hip", "Knee", "Toe", "Tip", "Mapped"});
    rig.toe.ClearChildren();
    root.ClearChildren();
}

TEST(ObjectNodeBonesTest, SkinBoneRecordsBindTheFirstBoneOfTheirNameOrWeightMap)
{
    Scenegraph::Bone arm, armToo, mapped, unnamed;
    arm.SetName("Arm");
    armToo.SetName("Arm");
    mapped.SetName("Leg");
    mapped.SetWeightMapName("LegMap");
    unnamed.SetName("");
    const std::vector<Scenegraph::Bone*> bones = {&unnamed, &arm, &armToo, &mapped};
    const struct {
        const char* name;
        const char* weightMap;
        Scenegraph::Bone* bound;
    } cases[] = {
        {"Arm", "", &arm},            // by name: the first of two
        {"", "", nullptr},            // an empty name binds no bone without a weight map
        {"", "LegMap", &mapped},      // by weight map alone
        {"Leg", "LegMap", &mapped},   // by weight map and name
        {"Hand", "LegMap", nullptr},  // the weight map's bone has another name
        {"Leg", "", nullptr},         // a bone with a weight map is not bound by name alone
    };
    for (const auto& c : cases) {
        TessarineResource::MeshBoneReference record;
        record.m_name = c.name;
        record.m_weightMapName = c.weightMap;
        EXPECT_EQ(Fwd::ObjectNode::MatchSkinBone(bones, record), c.bound) << c.name << "/" << c.weightMap;
    }
}

TEST(ObjectNodeBonesTest, AJointIsTheBindingTimesTheBoneTimesTheNodesInverse)
{
    Fwd::ObjectNode node;
    node.m_worldMatrix.SetTranslation(1.0f, 0.0f, 0.0f);
    Scenegraph::Bone bone;
    bone.m_worldMatrix.SetRotationZ(1.5707964f);
    bone.m_worldMatrix.m[3][0] = 3.0f;
    Fwd::ObjectNode::BoneBinding binding;
    binding.m_inverseBind.SetTranslation(0.0f, -2.0f, 0.0f);
    binding.m_bone = &bone;
    // (1, 2, 0) to the bone's space (1, 0, 0), turned a right angle about Z
    // (0, 1, 0), placed at x 3 (3, 1, 0), into the node's space (2, 1, 0).
    const Core::Matrix44 joint = node.GetSkinJointTransform(binding);
    const float point[4] = {1.0f, 2.0f, 0.0f, 1.0f};
    const float expected[3] = {2.0f, 1.0f, 0.0f};
    for (int k = 0; k < 3; ++k) {
        float moved = 0.0f;
        for (int r = 0; r < 4; ++r) moved += point[r] * joint.m[r][k];
        EXPECT_NEAR(moved, expected[k], 1e-5f) << k;
    }
    // A binding without a bone leaves the points where they are.
    binding.m_bone = nullptr;
    const Core::Matrix44 still = node.GetSkinJointTransform(binding);
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(still.m[r][k], r == k ? 1.0f : 0.0f);
}

} // namespace
