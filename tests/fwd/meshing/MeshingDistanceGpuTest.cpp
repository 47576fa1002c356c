// Generated distance functions run in the compute harness at 4,096 points
// against the CPU evaluation of the same tree: primitives, CSG modes,
// groups, repeat, mirror, spherical inversion and the cloner, with values
// set by name each frame. Tolerance: 2e-4 plus 2e-5 of the distance
// (single-precision arithmetic on both sides, in different order).

#include "MeshingDistanceReference.h"
#include "MeshingTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace TessTest;

namespace {

// Adds the comparison with the CPU reference to the harness. Tests with a whole tree to check go
// through ExpectMatchesReference; those with a value known by hand call Evaluate directly and look
// at single samples.
class MeshingDistanceGpuTest : public MeshingHarnessGpuFixture {
protected:
    // Runs the tree and compares every point with the reference; returns
    // the samples for further checks.
    std::vector<MeshingSample> ExpectMatchesReference(MeshingTree& tree, const char* what, float extent = 3.0f)
    {
        const auto points = MeshingHarnessPoints(extent);
        const std::vector<MeshingSample> samples = Evaluate(tree, points);
        EXPECT_EQ(samples.size(), size_t(kPoints)) << what;
        // A short result usually means the effect did not compile, so the shader's errors are
        // added to the failure. Returning here also keeps the loop below from indexing past the
        // end; a caller then receives the short vector.
        if (samples.size() != kPoints) {
            if (auto* shader = tree.root.GetGenerator().GetShader()) ADD_FAILURE() << shader->GetErrors();
            return samples;
        }
        // The reference takes its time from the same context as the GPU run, so animated values
        // and time bars are evaluated at the same moment on both sides.
        MeshingDistanceReference reference(m_context->m_time);
        int failures = 0;
        // Reports stop at five for each call, distances and colours counted together; a wrong tree
        // would otherwise print thousands of lines.
        for (uint32_t i = 0; i < kPoints && failures < 5; ++i) {
            std::array<float, 4> colour;
            const float expected = reference.Evaluate(&tree.root, {points[i][0], points[i][1], points[i][2]}, colour);
            // For an expected distance of 10 this allows 2e-4 + 2e-4 = 4e-4; near the surface only
            // the fixed 2e-4 remains.
            const float tolerance = 2e-4f + 2e-5f * std::fabs(expected);
            // Written as a negated "within tolerance" so that a NaN on either side fails: any
            // comparison with NaN is false, and a plain "greater than" would let it pass.
            if (!(std::fabs(samples[i].distance - expected) <= tolerance)) {
                ADD_FAILURE() << what << ": point " << i << " (" << points[i][0] << ", " << points[i][1] << ", "
                              << points[i][2] << ") distance " << samples[i].distance << " expected " << expected;
                ++failures;
            }
            // The reference fills colour during Evaluate, so this has to follow it. The bound is
            // absolute and much tighter than the one for distances.
            for (int c = 0; c < 4 && failures < 5; ++c)
                if (std::fabs(samples[i].colour[c] - colour[c]) > 1e-6f) {
                    ADD_FAILURE() << what << ": point " << i << " colour " << c << " " << samples[i].colour[c]
                                  << " expected " << colour[c];
                    ++failures;
                }
        }
        return samples;
    }
};

// Every shape, scaled, turned and moved, with its sizes animated away from
// the defaults; each shape both filled and as a shell.
TEST_F(MeshingDistanceGpuTest, PrimitivesMatchTheReference)
{
    // Seven shapes by two fill modes give 14 trees, each compiled and compared on its own.
    for (int32_t shape = 0; shape <= 6; ++shape) {
        for (int32_t fill = 0; fill <= 1; ++fill) {
            MeshingTree tree;
            auto& node = tree.Primitive(nullptr, shape);
            node.m_fillMode = fill;
            node.m_worldMatrix = MeshingTransform(1.5f, 0.6f, 0.3f, -0.2f, 0.1f);
            node.m_boxSizeX.SetValue(1.2f);
            node.m_boxSizeY.SetValue(0.7f);
            // The bevel is nonzero in just one of the 14 runs, shape 0 with fill mode 0, so the
            // other runs of that shape have sharp edges.
            node.m_boxBevelRadius.SetValue(shape == 0 && fill == 0 ? 0.2f : 0.0f);
            node.m_sphereRadius.SetValue(1.1f);
            node.m_cylinderRadius.SetValue(0.8f);
            node.m_coneBaseRadius.SetValue(0.9f);
            node.m_pyramidSizeX.SetValue(1.3f);
            node.m_pyramidSizeZ.SetValue(0.6f);
            node.m_torusInnerRadius.SetValue(0.3f);
            node.m_torusOuterRadius.SetValue(1.2f);
            node.m_shellThickness.SetValue(0.1f);
            ExpectMatchesReference(tree, ("shape " + std::to_string(shape) + " fill " + std::to_string(fill)).c_str());
        }
    }
}

// Three points with distances known by hand pin the sign and the scale without relying on the
// reference: the centre gives -1, a point on the surface 0, and a point 2 away gives 2 - 1 = 1.
TEST_F(MeshingDistanceGpuTest, SphereOfRadiusOneAtTheOrigin)
{
    MeshingTree tree;
    tree.Primitive(nullptr, Fwd::MeshingPrimitiveNode::kSphere, Fwd::kCsgSubtract);
    // The harness works on kPoints points, so the list is filled to that size and only the first
    // three samples are looked at.
    std::vector<std::array<float, 4>> points(kPoints, {0, 0, 0, 1});
    points[1] = {1, 0, 0, 1};
    points[2] = {0, 0, 2, 1};
    const auto samples = Evaluate(tree, points);
    ASSERT_EQ(samples.size(), size_t(kPoints));
    // The first node replaces even in Subtract mode.
    EXPECT_NEAR(samples[0].distance, -1.0f, 1e-6f);
    EXPECT_NEAR(samples[1].distance, 0.0f, 1e-6f);
    EXPECT_NEAR(samples[2].distance, 1.0f, 1e-6f);
    // No node paints: the colour stays white.
    EXPECT_EQ(samples[0].colour, (std::array<float, 4>{1, 1, 1, 1}));
}

// Every mode on a second primitive, with Affect Colour on both: the colour
// of the shape nearest so far wins, in Subtract mode too.
TEST_F(MeshingDistanceGpuTest, CsgModesAndColoursMatchTheReference)
{
    // Runs up to mode 10, one past the ten modes that the compile test covers.
    for (int32_t mode = 0; mode <= 10; ++mode) {
        MeshingTree tree;
        auto& a = tree.Primitive(nullptr, Fwd::MeshingPrimitiveNode::kBox);
        a.m_affectColour = 1;
        // The two nodes change different channels, red to 0.25 here and green to 0.5 on the
        // sphere, so a colour taken from the wrong shape shows up in the comparison.
        a.m_materialColour[0] = 0.25f;
        auto& b = tree.Primitive(nullptr, Fwd::MeshingPrimitiveNode::kSphere, mode);
        b.m_affectColour = 1;
        b.m_materialColour[1] = 0.5f;
        // The shift leaves the shapes overlapping but not centred on each other, so the points
        // include places inside both, inside one and outside both.
        b.m_worldMatrix = MeshingTransform(1.0f, 0.0f, 0.8f, 0.3f, 0.0f);
        b.m_csgBlendWeight.SetValue(0.6f);
        ExpectMatchesReference(tree, ("mode " + std::to_string(mode)).c_str());
    }
}

TEST_F(MeshingDistanceGpuTest, CustomCodeSeesTheLocals)
{
    MeshingTree tree;
    tree.Primitive(nullptr, Fwd::MeshingPrimitiveNode::kSphere);
    auto& custom = tree.Primitive(nullptr, Fwd::MeshingPrimitiveNode::kSphere, Fwd::kCsgCustomCode);
    custom.m_customCsgCode = "\t\tsdfValue = min(sdfValue, dist) - blendWeight;\n";
    custom.m_csgBlendWeight.SetValue(0.25f);
    custom.m_worldMatrix = MeshingTransform(1.0f, 0.0f, 2.0f, 0.0f, 0.0f);
    const std::vector<std::array<float, 4>> points(kPoints, {3.5f, 0, 0, 1});
    const auto samples = Evaluate(tree, points);
    ASSERT_EQ(samples.size(), size_t(kPoints));
    // At x = 3.5 the first sphere is 3.5 - 1 = 2.5 away and the custom one 3.5 - 2 - 1 = 0.5. The
    // snippet takes the smaller and subtracts the weight, giving 0.25; a weight that was never set
    // to 0.25 would miss this value.
    EXPECT_NEAR(samples[0].distance, 0.5f - 0.25f, 1e-5f);
}

TEST_F(MeshingDistanceGpuTest, NestedGroupsKeepTheirTransformsInside)
{
    MeshingTree tree;
    auto& outer = tree.Add<Fwd::MeshingDummyNode>(nullptr);
    outer.m_worldMatrix = MeshingTransform(1.0f, 0.3f, 0.5f, 0.0f, 0.0f);
    auto& inner = tree.Add<Fwd::MeshingDummyNode>(&outer);
    inner.m_worldMatrix = MeshingTransform(0.5f, 0.0f, 0.0f, 1.0f, 0.0f);
    inner.m_csgMode = Fwd::kCsgSubtract;
    // World matrices are assigned by hand in these tests. The torus takes over the matrix of its
    // group, so it sits at the group's own origin; the box below does the same with the outer
    // group.
    tree.Primitive(&inner, Fwd::MeshingPrimitiveNode::kTorus).m_worldMatrix = inner.m_worldMatrix;
    tree.Primitive(&outer, Fwd::MeshingPrimitiveNode::kBox, Fwd::kCsgSubtract).m_worldMatrix = outer.m_worldMatrix;
    // A node after the groups sees the root's position again.
    tree.Primitive(nullptr, Fwd::MeshingPrimitiveNode::kCylinder, Fwd::kCsgUnion);
    // An empty group passes the value through its own mode.
    tree.Add<Fwd::MeshingDummyNode>(nullptr).m_csgMode = Fwd::kCsgUnion;
    ExpectMatchesReference(tree, "nested groups");
}

TEST_F(MeshingDistanceGpuTest, RepeatModesAndLimitsMatchTheReference)
{
    // The rows vary the repeated axes, the limit and the one-sided repetition, with fractional
    // counts such as 2.9 and 0.5 to exercise the rounding. Spacing and count entries are ordered
    // x, y, z.
    const struct {
        int32_t mode, limit, positive;
        float spacing[3];
        float counts[3];
    } cases[] = {
            {0, 0, 0, {2, 1, 1}, {0, 0, 0}},
            {0, 1, 0, {2, 1, 1}, {1, 0, 0}},
            {0, 1, 1, {1.5f, 1, 1}, {2.9f, 0, 0}},
            {0, 0, 1, {2, 1, 1}, {0, 0, 0}},
            {3, 1, 0, {2.5f, 2, 1}, {1, 0.5f, 0}},
            {4, 0, 0, {1, 3, 2.2f}, {0, 0, 0}},
            {5, 1, 1, {2, 1, 3}, {1, 0, 2}},
            {6, 1, 0, {2.5f, 2.5f, 2.5f}, {1, 1, 1}},
            {6, 0, 0, {0, 2.5f, -0.00001f}, {0, 0, 0}}, // spacings near 0: those axes are not repeated
            {9, 0, 0, {2, 2, 2}, {0, 0, 0}},            // no repetition lines
    };
    for (const auto& c : cases) {
        MeshingTree tree;
        // The plane comes first so that the repeat, a union, has a distance to combine with.
        tree.Primitive(nullptr, Fwd::MeshingPrimitiveNode::kPlane).m_worldMatrix = MeshingTransform(1, 0, 0, -2.5f, 0);
        auto& repeat = tree.Add<Fwd::MeshingRepeatNode>(nullptr);
        repeat.m_repeatMode = c.mode;
        repeat.m_limitCount = c.limit;
        repeat.m_positiveOnly = c.positive;
        repeat.m_worldMatrix = MeshingTransform(1.0f, 0.2f, 0.1f, 0.0f, 0.0f);
        // Pointers to the envelopes let one loop copy the table's values axis by axis.
        Scenegraph::Envelope* spacing[3] = {&repeat.m_spacingX, &repeat.m_spacingY, &repeat.m_spacingZ};
        Scenegraph::Envelope* counts[3] = {&repeat.m_countX, &repeat.m_countY, &repeat.m_countZ};
        for (int a = 0; a < 3; ++a) {
            spacing[a]->SetValue(c.spacing[a]);
            counts[a]->SetValue(c.counts[a]);
        }
        repeat.m_csgMode = Fwd::kCsgUnion;
        auto& sphere = tree.Primitive(&repeat, Fwd::MeshingPrimitiveNode::kSphere);
        sphere.m_sphereRadius.SetValue(0.4f);
        // The sphere is moved off the repeat's centre, so a cell that was flipped or shifted would
        // not look the same.
        sphere.m_worldMatrix = MeshingTransform(1, 0, 0.2f, 0.1f, 0);
        const auto samples =
                ExpectMatchesReference(tree,
                                       ("repeat mode " + std::to_string(c.mode) + " limit " + std::to_string(c.limit)
                                        + " positive " + std::to_string(c.positive))
                                               .c_str(),
                                       6.0f);
        // Rows with a spacing of 0 or -0.00001 would give infinities or NaN if the position were
        // divided by it. This check looks at all returned samples, whereas the comparison above
        // gives up after five failures.
        for (const auto& s : samples) ASSERT_TRUE(std::isfinite(s.distance)) << "mode " << c.mode;
    }
}

TEST_F(MeshingDistanceGpuTest, MirrorModesMatchTheReference)
{
    for (int32_t mode = 0; mode <= 10; ++mode) {
        MeshingTree tree;
        auto& mirror = tree.Add<Fwd::MeshingMirrorNode>(nullptr);
        mirror.m_mirrorMode = mode;
        mirror.m_worldMatrix = MeshingTransform(1.2f, 0.4f, 0.2f, 0.1f, -0.3f);
        mirror.m_offsetX.SetValue(1.0f);
        mirror.m_offsetY.SetValue(0.5f);
        mirror.m_offsetZ.SetValue(mode == 6 ? 0.0f : 0.25f);
        // The box has three different sides and is turned and moved off centre, so it has no
        // symmetry that could hide a reflection across the wrong axis.
        auto& box = tree.Primitive(&mirror, Fwd::MeshingPrimitiveNode::kBox);
        box.m_boxSizeX.SetValue(0.3f);
        box.m_boxSizeY.SetValue(0.6f);
        box.m_boxSizeZ.SetValue(0.2f);
        box.m_worldMatrix = MeshingTransform(1, 0.5f, 0.4f, 0.2f, 0.3f);
        ExpectMatchesReference(tree, ("mirror mode " + std::to_string(mode)).c_str());
    }
}

TEST_F(MeshingDistanceGpuTest, SphericalInversionMatchesTheReference)
{
    MeshingTree tree;
    // A small sphere ahead of the inversion gives its smooth union something to blend with.
    tree.Primitive(nullptr, Fwd::MeshingPrimitiveNode::kSphere).m_sphereRadius.SetValue(0.5f);
    auto& inversion = tree.Add<Fwd::MeshingSphericalInversionNode>(nullptr);
    inversion.m_worldMatrix = MeshingTransform(1.0f, 0.0f, 0.3f, 0.0f, 0.0f);
    inversion.m_csgMode = Fwd::kCsgSmoothUnion;
    auto& box = tree.Primitive(&inversion, Fwd::MeshingPrimitiveNode::kBox);
    box.m_boxSizeX.SetValue(4.0f);
    ExpectMatchesReference(tree, "spherical inversion");
}

TEST_F(MeshingDistanceGpuTest, ClonerCopiesByItsStep)
{
    // The repeat counts cover a fraction above one, exactly one, and a value below one with the
    // always-enabled flag off and on. The last row keeps a valid count but starts the cloner late.
    const struct {
        float repeats;
        int32_t alwaysEnabled;
        float startSeconds; // the cloner's time bar start
    } cases[] = {{3.7f, 0, 0}, {1.0f, 0, 0}, {0.9f, 0, 0}, {0.9f, 1, 0}, {3.0f, 0, 5.0f}};
    for (const auto& c : cases) {
        MeshingTree tree;
        // Where the cloner contributes nothing, the plane still gives a finite distance to
        // compare.
        tree.Primitive(nullptr, Fwd::MeshingPrimitiveNode::kPlane).m_worldMatrix = MeshingTransform(1, 0, 0, -2, 0);
        auto& cloner = tree.Add<Fwd::MeshingClonerNode>(nullptr);
        cloner.m_numRepeats.SetValue(c.repeats);
        cloner.m_alwaysEnabled = c.alwaysEnabled;
        // Start times are in hundredths of a second: 5.0 becomes 500, which is later than the
        // harness time of 1 s.
        cloner.SetStartTime(int32_t(c.startSeconds * 100));
        // The step is read from the local matrix, not the world matrix used elsewhere in these
        // tests. It also scales, so two steps shrink a copy to 0.8 * 0.8 = 0.64.
        cloner.m_localMatrix = MeshingTransform(0.8f, 0.5f, 1.0f, 0.2f, 0.0f);
        auto& child = tree.Primitive(&cloner, Fwd::MeshingPrimitiveNode::kCylinder);
        child.m_cylinderRadius.SetValue(0.3f);
        // A second child with its own mode checks that children combine with each other inside a
        // copy, not only with what came before the cloner.
        auto& second = tree.Primitive(&cloner, Fwd::MeshingPrimitiveNode::kSphere, Fwd::kCsgSmoothUnion);
        second.m_sphereRadius.SetValue(0.4f);
        second.m_worldMatrix = MeshingTransform(1, 0, 0, 0.6f, 0);
        ExpectMatchesReference(tree, ("cloner " + std::to_string(c.repeats)).c_str());
    }
}

// The fluid kind declares a blend weight, and the generator sets it: its
// children blend in by the weight (the warp is off without the fluid's
// values, so they sit where they are).
TEST_F(MeshingDistanceGpuTest, FluidBlendsItsChildrenByItsWeight)
{
    MeshingTree tree;
    tree.Primitive(nullptr, Fwd::MeshingPrimitiveNode::kSphere);
    auto& fluid = tree.Add<MeshingStandInNode>(nullptr, Fwd::MeshingKindFactor::kFluid);
    fluid.m_csgMode = Fwd::kCsgBlend;
    fluid.m_csgBlendWeight.SetValue(0.25f);
    tree.Primitive(&fluid, Fwd::MeshingPrimitiveNode::kSphere).m_worldMatrix = MeshingTransform(1, 0, 3, 0, 0);
    const std::vector<std::array<float, 4>> points(kPoints, {0, 0, 0, 1});
    const auto samples = Evaluate(tree, points);
    ASSERT_EQ(samples.size(), size_t(kPoints));
    // At the origin the first sphere gives -1 and the fluid's child, centred 3 away, gives 3 - 1 =
    // 2. A quarter of the way from -1 to 2 is -0.25; a weight left at 0 would give -1.
    EXPECT_NEAR(samples[0].distance, -1.0f + (2.0f - -1.0f) * 0.25f, 1e-5f);
}

// Values move through the same compiled effect: a sphere grown, moved and
// timed out between two evaluations, without a compile.
TEST_F(MeshingDistanceGpuTest, ValuesChangeWithoutCompiling)
{
    MeshingTree tree;
    auto& sphere = tree.Primitive(nullptr, Fwd::MeshingPrimitiveNode::kSphere);
    tree.Primitive(nullptr, Fwd::MeshingPrimitiveNode::kPlane).m_worldMatrix = MeshingTransform(1, 0, 0, -2.0f, 0);
    ExpectMatchesReference(tree, "first");
    // Read after the first evaluation, which has to compile, so that only later compiles would
    // change it.
    const uint32_t compiles = tree.root.GetGenerator().GetCompileCount();
    sphere.m_sphereRadius.SetValue(0.5f);
    // Radius and scale change together: 0.5 scaled by 2 is a sphere of radius 1 again, now centred
    // at x = 1.
    sphere.m_worldMatrix = MeshingTransform(2.0f, 0.0f, 1.0f, 0.0f, 0.0f);
    ExpectMatchesReference(tree, "moved");
    sphere.SetStartTime(200); // out of range at 1 s: the plane alone remains
    ExpectMatchesReference(tree, "timed out");
    // The count alone would not notice values that never reached the GPU; the two comparisons
    // above do. Together they show that the new radius, transform and time range arrived through
    // variables and not through new shader text.
    EXPECT_EQ(tree.root.GetGenerator().GetCompileCount(), compiles);
}

} // namespace
