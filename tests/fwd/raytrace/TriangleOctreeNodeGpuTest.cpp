// The triangle octree node's own arithmetic: its metrics lines (zeros
// before any build), its box (its own transform without a "Bounding Box"
// link, the last linked box's with one) and the accelerator boxes it
// hands the reflection tracers, in grid space.
#include "FwdTestSupport.h"

#include "fwd/raytrace/TriangleOctreeNode.h"

#include <string>

using namespace TessTest;

namespace {

class TriangleOctreeNodeGpuTest : public FwdGpuFixture {};

TEST_F(TriangleOctreeNodeGpuTest, MetricsReadZerosBeforeAnyBuild)
{
    Fwd::TriangleOctreeNode node;
    char lines[3][128];
    node.FormatMetrics(lines);
    EXPECT_EQ(std::string(lines[0]), "Num triangles in scene:       0");
    EXPECT_EQ(std::string(lines[1]), "Num bricks occupied: 0 / 262144 ; 0 %");
    EXPECT_EQ(std::string(lines[2]), "0 triangle cell links; avg 0.00 cells per triangle");
}

TEST_F(TriangleOctreeNodeGpuTest, BoxAndAcceleratorsFollowTheLinkedNodes)
{
    Fwd::TriangleOctreeNode node;
    node.m_worldMatrix.SetScale(3, 3, 3);
    EXPECT_FLOAT_EQ(node.GetBoxToWorld(m_context.get()).m[0][0], 3.0f);
    Tessarine::Scenegraph::BaseNode box, accelerator;
    box.m_worldMatrix.SetScale(2, 2, 2);
    node.m_boundingBox.AddLink(&box);
    EXPECT_FLOAT_EQ(node.GetBoxToWorld(m_context.get()).m[0][0], 2.0f);

    // The octree's box is [-2, 2]^3; an accelerator of half size 0.5 at
    // (1, 0, 0) covers grid x 0.625..0.875 and y, z 0.375..0.625.
    accelerator.m_worldMatrix.SetScale(0.5f, 0.5f, 0.5f);
    accelerator.m_worldMatrix.m[3][0] = 1.0f;
    node.m_boundingAccelerators.AddLink(&accelerator);
    const float background[4] = {0, 0, 0, 1};
    BeginFrame({0}, background);
    m_manager->PrepareFrame(m_context.get());
    node.UpdateAndBuild(m_context.get(), m_manager);
    const auto& boxes = node.GetAcceleratorBoxes();
    ASSERT_EQ(boxes.m_count, 1u);
    const float expected[2][4] = {{0.625f, 0.375f, 0.375f, 1.0f}, {0.875f, 0.625f, 0.625f, 1.0f}};
    for (int corner = 0; corner < 2; ++corner)
        for (int a = 0; a < 4; ++a) EXPECT_NEAR(boxes.m_boxes[0][corner][a], expected[corner][a], 1e-5f);
    EXPECT_TRUE(node.IsBuilt());
    EXPECT_TRUE(node.HasBoundingAccelerators());
    node.ReleaseFrameResources();
    EXPECT_FALSE(node.IsBuilt());
    m_manager->ResetFrame();
}

} // namespace
