// An object node's skeleton: the bones it collects below its own subtree
// or below the default skeleton root it was given, in depth-first order,
// with their rest poses, and which of them are falloff bones.
#include "fwd/objects/ObjectNode.h"
#include "scenegraph/rigs/Bone.h"

#include <gtest/gtest.h>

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

} // namespace
