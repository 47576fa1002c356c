// The modelling nodes' own parts: type ids, envelope lists, the values they
// hand the shader (primitive sizes, repeat spacings, clone counts) and the
// bounds the primitive draws.

#include "MeshingTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace TessTest;

namespace {

// Gathers the names of the envelopes a node lists after its first kNumChannels entries, in list
// order. GetEnvelopes fills the list and returns a count, which has to agree with the list's own.
// A mismatch is recorded as a failure but does not stop the walk, because the loop goes by the
// list's count. A list of kNumChannels entries or fewer gives an empty vector.
std::vector<std::string> MeshingEnvelopeNames(Scenegraph::BaseNode& node)
{
    Scenegraph::EnvelopeList list;
    const int32_t count = node.GetEnvelopes(list);
    EXPECT_EQ(uint32_t(count), list.GetCount());
    std::vector<std::string> names;
    for (uint32_t i = Scenegraph::Node::kNumChannels; i < list.GetCount(); ++i) names.push_back(list[i]->GetName());
    return names;
}

} // namespace

// The dummy and the root are scene graph nodes outside the MeshingBaseNode kind, and these same
// two answer true to ChildrenInheritTimeRange below, while the primitive answers false.
TEST(MeshingNodesTest, TypeIdsAndTimeRangeInheritance)
{
    Fwd::MeshingPrimitiveNode primitive;
    Fwd::MeshingDummyNode dummy;
    Fwd::MeshingRootNode root;
    EXPECT_TRUE(primitive.IsKindOf(Fwd::MeshingBaseNode::kTypeId));
    EXPECT_TRUE(primitive.IsKindOf(Scenegraph::Node::kTypeId));
    EXPECT_FALSE(dummy.IsKindOf(Fwd::MeshingBaseNode::kTypeId));
    EXPECT_TRUE(root.IsKindOf(Scenegraph::Node::kTypeId * 601));
    EXPECT_FALSE(root.IsKindOf(Fwd::MeshingBaseNode::kTypeId));
    // Meshing nodes let their children follow their own time ranges; the
    // group keeps the scene graph's answer.
    EXPECT_FALSE(primitive.ChildrenInheritTimeRange());
    EXPECT_TRUE(dummy.ChildrenInheritTimeRange());
    EXPECT_TRUE(root.ChildrenInheritTimeRange());
}

// The names are compared as whole vectors, so a missing, extra, renamed or reordered envelope
// fails its case. CSG Blend Weight comes first for every node in the table.
TEST(MeshingNodesTest, EnvelopesFollowTheTransformInOrder)
{
    Fwd::MeshingPrimitiveNode primitive;
    Fwd::MeshingDummyNode dummy;
    Fwd::MeshingRepeatNode repeat;
    Fwd::MeshingMirrorNode mirror;
    Fwd::MeshingSphericalInversionNode inversion;
    Fwd::MeshingClonerNode cloner;
    // The table holds plain pointers to the nodes above, so those locals have to outlive it.
    const struct {
        Scenegraph::BaseNode* node;
        std::vector<std::string> names;
    } cases[] = {
            {&primitive,
             {"CSG Blend Weight", "Shell Thickness", "Sphere Radius", "Box Size X", "Box Size Y", "Box Size Z",
              "Cylinder Radius", "Cylinder Height", "Cone Base Radius", "Pyramid Size X", "Pyramid Size Z",
              "Torus Inner Radius", "Torus Outer Radius", "Box Bevel Radius"}},
            {&dummy, {"CSG Blend Weight"}},
            {&repeat,
             {"CSG Blend Weight", "Repeat Spacing X", "Repeat Spacing Y", "Repeat Spacing Z", "Repeat Count X",
              "Repeat Count Y", "Repeat Count Z"}},
            {&mirror, {"CSG Blend Weight", "Mirror Offset X", "Mirror Offset Y", "Mirror Offset Z"}},
            {&inversion, {"CSG Blend Weight"}},
            {&cloner, {"CSG Blend Weight", "Num Repeats"}},
    };
    for (const auto& c : cases) EXPECT_EQ(MeshingEnvelopeNames(*c.node), c.names);
    // These read the default and not the current value, which is a separate setting on an
    // envelope.
    EXPECT_EQ(primitive.m_torusInnerRadius.GetDefaultValue(), 0.25f);
    EXPECT_EQ(primitive.m_shellThickness.GetDefaultValue(), 0.05f);
    EXPECT_EQ(cloner.m_numRepeats.GetDefaultValue(), 5.0f);
    EXPECT_EQ(repeat.m_countX.GetDefaultValue(), 5.0f);
    EXPECT_EQ(mirror.m_offsetY.GetDefaultValue(), 1.0f);
}

// Each shape gets a fresh node with the same parameter values, so the cases differ only in the
// shape number. For the box, 1, 2 and 3 less the bevel of 0.2 give 0.8, 1.8 and 2.8. The plane
// sends the same four values but is only 0.0001 high in its bounds. The pyramid sends one
// normalised slope per axis: (1, -2) over root 5 for X, and (2, -2) over root 8 for Z. The
// unlisted shape 9 sends the box's values and gets bounds of 1 on each axis.
TEST(MeshingNodesTest, PrimitiveSizesAndBoundsByShape)
{
    using P = Fwd::MeshingPrimitiveNode;
    const float root5 = std::sqrt(5.0f);
    const struct {
        int32_t shape;
        std::array<float, 4> size;
        std::array<float, 3> bounds;
    } cases[] = {
            // Box: the sizes less the bevel, then the bevel.
            {P::kBox, {0.8f, 1.8f, 2.8f, 0.2f}, {1, 2, 3}},
            {P::kCylinder, {0.5f, 1.5f, 0, 0}, {0.5f, 1.5f, 0.5f}},
            {P::kSphere, {0.75f, 0, 0, 0}, {0.75f, 0.75f, 0.75f}},
            {P::kPlane, {0.8f, 1.8f, 2.8f, 0.2f}, {1, 0.0001f, 3}},
            // The cone's slope (r, -2) normalised; r 0 gives (0, -1).
            {P::kCone, {0.0f, -1.0f, 0, 0}, {0, 1, 0}},
            {P::kPyramid, {1 / root5, -2 / root5, 2 / std::sqrt(8.0f), -2 / std::sqrt(8.0f)}, {1, 1, 2}},
            {P::kTorus, {0.25f, 0.75f, 0, 0}, {0.75f, 1, 0.75f}},
            {9, {0.8f, 1.8f, 2.8f, 0.2f}, {1, 1, 1}},
    };
    for (const auto& c : cases) {
        MeshingTree tree;
        auto& node = tree.Primitive(nullptr, c.shape);
        // Box size X, pyramid size X and the torus radii are not set here, so the table relies on
        // tree.Primitive leaving them at 1, 1, 0.25 and 0.75.
        node.m_boxSizeY.SetValue(2.0f);
        node.m_boxSizeZ.SetValue(3.0f);
        node.m_boxBevelRadius.SetValue(0.2f);
        node.m_cylinderRadius.SetValue(0.5f);
        node.m_cylinderHeight.SetValue(1.5f);
        node.m_sphereRadius.SetValue(0.75f);
        node.m_coneBaseRadius.SetValue(0.0f);
        node.m_pyramidSizeZ.SetValue(2.0f);
        float size[4], bounds[3];
        node.ShaderSize(size);
        node.BoundsSize(bounds);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(size[i], c.size[i], 1e-6f) << "shape " << c.shape << " size " << i;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(bounds[i], c.bounds[i], 1e-6f) << "shape " << c.shape << " bounds " << i;
    }
}

// A spacing whose magnitude is below 1e-4 is sent as 1e6, while 1e-4 itself passes unchanged. The
// test is on the absolute value, so -9.9e-5 is replaced too, and -2 keeps its sign.
TEST(MeshingNodesTest, RepeatSpacingsNearZeroAreNotRepeated)
{
    const struct {
        float spacing, sent;
    } cases[] = {{0.0f, 1e6f}, {5e-5f, 1e6f}, {-9.9e-5f, 1e6f}, {1e-4f, 1e-4f}, {-2.0f, -2.0f}, {3.5f, 3.5f}};
    for (const auto& c : cases) {
        Fwd::MeshingRepeatNode repeat;
        repeat.m_spacingX.SetValue(c.spacing);
        // Y stays at 1 while X and Z vary, which shows that a replaced axis leaves its neighbour
        // alone.
        repeat.m_spacingY.SetValue(1.0f);
        repeat.m_spacingZ.SetValue(c.spacing);
        float sent[3];
        repeat.ShaderSpacing(sent);
        EXPECT_EQ(sent[0], c.sent) << c.spacing;
        EXPECT_EQ(sent[1], 1.0f);
        EXPECT_EQ(sent[2], c.sent) << c.spacing;
    }
}

// The fraction is dropped, so 3.7 gives 3 and 0.9 gives 0. Negative values and NaN give 0. The
// value 1e20 is held to 2147483520, the largest float below 2^31, since converting a float outside
// the int32_t range is undefined in C++.
TEST(MeshingNodesTest, CloneCountIsTheIntegerPartAtLeastZero)
{
    const struct {
        float repeats;
        int32_t count;
    } cases[] = {{5.0f, 5},          {3.7f, 3},  {1.0f, 1},
                 {0.9f, 0},          {-2.0f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0},
                 {1e20f, 2147483520}};
    for (const auto& c : cases) {
        Fwd::MeshingClonerNode cloner;
        cloner.m_numRepeats.SetValue(c.repeats);
        EXPECT_EQ(cloner.CloneCount(), c.count) << c.repeats;
    }
}

TEST(MeshingNodesTest, ScalesOfTheParameterPass)
{
    // A uniform scale S gives S; axis scales are the row lengths.
    const Tessarine::Core::Matrix44 m = MeshingTransform(2.5f, 0.7f, 1, 2, 3);
    EXPECT_NEAR(Fwd::ProceduralShaderGenerator::UniformScale(m), 2.5f, 1e-5f);
    Tessarine::Core::Matrix44 stretched;
    stretched.SetScale(1.0f, 2.0f, 3.0f);
    float axes[4];
    Fwd::ProceduralShaderGenerator::AxisScales(stretched, axes);
    EXPECT_NEAR(axes[0], 1.0f, 1e-6f);
    EXPECT_NEAR(axes[1], 2.0f, 1e-6f);
    EXPECT_NEAR(axes[2], 3.0f, 1e-6f);
    // The fourth value is the root mean square of the three axis scales: (1 + 4 + 9) / 3 under the
    // root, about 2.16.
    EXPECT_NEAR(axes[3], std::sqrt(14.0f / 3.0f), 1e-5f);

    // The enabled value follows the node's time bar.
    Fwd::MeshingPrimitiveNode node;
    node.SetStartTime(100);
    node.SetEndTime(300);
    // The bar's units are finer than those of the time passed in: 0.5 falls before the bar of 100
    // to 300, 1.5 inside it, and 3.0 no longer counts as inside.
    EXPECT_EQ(Fwd::ProceduralShaderGenerator::EnabledAt(&node, 0.5f), 0u);
    EXPECT_EQ(Fwd::ProceduralShaderGenerator::EnabledAt(&node, 1.5f), 1u);
    EXPECT_EQ(Fwd::ProceduralShaderGenerator::EnabledAt(&node, 3.0f), 0u);

    // Without a shader there is nothing to set.
    MeshingTree tree;
    tree.Primitive(nullptr, 2);
    Fwd::RenderContext context;
    // The call has to return normally with a null shader, and the check after it shows that
    // setting parameters does not build one.
    tree.root.GetGenerator().SetNodeParameters(&context, &tree.root, nullptr);
    EXPECT_EQ(tree.root.GetGenerator().GetShader(), nullptr);
}
