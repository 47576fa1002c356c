// The Lumarca strips: the depth-list tokens, the strip mesh of a worked
// example against hand-computed numbers, the thickness scaling the widths
// and texture spans only, and the node on a device: the GPU copies of a
// build, a rebuild only when an input changes, no mesh for an empty list
// or when the projector distance equals the structure depth.
#include "FwdTestSupport.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/geometry/LumarcaGeneratorNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace TessTest;
using Tessarine::Fwd::BuildLumarcaMesh;
using Tessarine::Fwd::LumarcaGeneratorNode;
using Tessarine::Fwd::LumarcaMesh;
using Tessarine::Fwd::ParseLumarcaDepths;

namespace {

TEST(LumarcaDepthsTest, TokensSplitAtRunsOfSeparators)
{
    struct Case {
        const char* text;
        std::vector<float> depths;
    } cases[] = {
        {"", {}},
        {" ,\n\r ,, \n", {}},
        {"0, 1.5, 0.75\n", {0.0f, 1.5f, 0.75f}},
        {"a,3", {0.0f, 3.0f}},
        {"2", {2.0f}},
        {"\r\n-1.25  4x,,1e1", {-1.25f, 4.0f, 10.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        bool truncated = true;
        EXPECT_EQ(ParseLumarcaDepths(c.text, &truncated), c.depths);
        EXPECT_FALSE(truncated);
    }
}

TEST(LumarcaDepthsTest, AtMostSixtyFiveThousandFiveHundredAndThirtySixStrings)
{
    std::string text;
    for (uint32_t i = 0; i < Tessarine::Fwd::kLumarcaMaxStrings + 3; ++i) text += "1 ";
    bool truncated = false;
    EXPECT_EQ(ParseLumarcaDepths(text, &truncated).size(), size_t(65536));
    EXPECT_TRUE(truncated);
}

TEST(LumarcaMeshTest, WorkedExampleOfTwoStrings)
{
    // Sx = 5, Sy = 5, P = 30, t = 0.1, depths 0 and 5: x = 25; string 0
    // has k = 1, centre 1.25, height 5; string 1 k = 1.2, centre 4, height
    // 6; half-width 0.1.
    LumarcaMesh mesh;
    ASSERT_TRUE(BuildLumarcaMesh(5.0f, 5.0f, 0.1f, 30.0f, {0.0f, 5.0f}, mesh));
    const float positions[8][3] = {{1.15f, 0, 0}, {1.35f, 0, 0}, {1.15f, 5, 0}, {1.35f, 5, 0},
                                   {3.9f, 0, 5},  {4.1f, 0, 5},  {3.9f, 6, 5},  {4.1f, 6, 5}};
    ASSERT_EQ(mesh.VertexCount(), 8u);
    for (uint32_t v = 0; v < 8; ++v)
        for (uint32_t c = 0; c < 3; ++c)
            EXPECT_NEAR(mesh.m_positions[v * 3 + c], positions[v][c], 1e-5f) << "vertex " << v << " axis " << c;
    // u0 = t / 2n + i / n, u1 = u0 + t / n.
    const float uvs[8][2] = {{0.025f, 0}, {0.075f, 0}, {0.025f, 1}, {0.075f, 1},
                             {0.525f, 0}, {0.575f, 0}, {0.525f, 1}, {0.575f, 1}};
    for (uint32_t v = 0; v < 8; ++v)
        for (uint32_t c = 0; c < 2; ++c) EXPECT_NEAR(mesh.m_uvs[v * 2 + c], uvs[v][c], 1e-6f) << v;
    EXPECT_EQ(mesh.m_indices, (std::vector<uint32_t>{0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7}));
    for (uint32_t v = 0; v < 8; ++v) {
        EXPECT_EQ(mesh.m_normals[v * 3 + 0], 0.5f);
        EXPECT_EQ(mesh.m_normals[v * 3 + 1], 0.5f);
        EXPECT_EQ(mesh.m_normals[v * 3 + 2], 1.0f);
        EXPECT_EQ(mesh.m_colours[v], 0xFFFFFFFFu);
    }
    const float lo[3] = {1.15f, 0, 0}, hi[3] = {4.1f, 6, 5};
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(mesh.m_boundsMin[c], lo[c], 1e-5f);
        EXPECT_NEAR(mesh.m_boundsMax[c], hi[c], 1e-5f);
    }

    // One string sits at Sx / 2 whatever its depth; P = Sy builds nothing.
    ASSERT_TRUE(BuildLumarcaMesh(5.0f, 5.0f, 0.1f, 30.0f, {2.0f}, mesh));
    EXPECT_NEAR((mesh.m_positions[0] + mesh.m_positions[3]) / 2.0f, 2.5f, 1e-5f);
    EXPECT_FALSE(BuildLumarcaMesh(5.0f, 5.0f, 0.1f, 5.0f, {2.0f}, mesh));
    EXPECT_EQ(mesh.VertexCount(), 0u);
    EXPECT_FALSE(BuildLumarcaMesh(5.0f, 5.0f, 0.1f, 30.0f, {}, mesh));
}

TEST(LumarcaMeshTest, ThicknessWidensTheStripsAndTheirTextureSpansOnly)
{
    const std::vector<float> depths = {0.0f, 3.0f, 1.0f};
    LumarcaMesh thin, thick;
    ASSERT_TRUE(BuildLumarcaMesh(5.0f, 5.0f, 0.1f, 30.0f, depths, thin));
    ASSERT_TRUE(BuildLumarcaMesh(5.0f, 5.0f, 0.2f, 30.0f, depths, thick));
    for (uint32_t i = 0; i < 3; ++i) {
        const float* a = &thin.m_positions[i * 12];
        const float* b = &thick.m_positions[i * 12];
        EXPECT_NEAR(b[3] - b[0], 2.0f * (a[3] - a[0]), 1e-5f) << i;
        EXPECT_NEAR(b[0] + b[3], a[0] + a[3], 1e-5f) << i;   // the same centre
        EXPECT_NEAR(b[7], a[7], 1e-6f) << i;                 // the same height
        const float* ua = &thin.m_uvs[i * 8];
        const float* ub = &thick.m_uvs[i * 8];
        EXPECT_NEAR(ub[2] - ub[0], 2.0f * (ua[2] - ua[0]), 1e-6f) << i;
    }
}

class LumarcaGeneratorNodeGpuTest : public FwdGpuFixture {};

TEST_F(LumarcaGeneratorNodeGpuTest, BuildsOnceAPerInputChangeAndCopiesTheMeshToTheDevice)
{
    LumarcaGeneratorNode node;
    EXPECT_FALSE(node.UpdateGeometry()); // empty text
    node.m_lineDepths = " , \n";
    EXPECT_FALSE(node.UpdateGeometry());
    EXPECT_EQ(node.GetBuildCount(), 0u);

    node.m_lineDepths = "0 5";
    ASSERT_TRUE(node.UpdateGeometry());
    ASSERT_TRUE(node.UpdateGeometry());
    EXPECT_EQ(node.GetBuildCount(), 1u);
    const Tessarine::Fwd::BaseGeometry* geometry = node.GetGeometry();
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->m_vertexCount, 8u);
    EXPECT_EQ(geometry->m_primitiveCount, 4u);
    EXPECT_EQ(geometry->m_indexCount, 12u);
    const std::vector<float> p = ReadBack<float>(node.GetPositionBuffer());
    ASSERT_EQ(p.size(), 32u);
    const LumarcaMesh& mesh = node.GetMesh();
    for (uint32_t v = 0; v < 8; ++v) {
        for (uint32_t c = 0; c < 3; ++c) EXPECT_EQ(p[v * 4 + c], mesh.m_positions[v * 3 + c]) << v;
        EXPECT_EQ(p[v * 4 + 3], 1.0f);
    }

    // Any of the five inputs rebuilds.
    node.m_lineThickness = 0.2f;
    ASSERT_TRUE(node.UpdateGeometry());
    EXPECT_EQ(node.GetBuildCount(), 2u);
    node.m_lineDepths = "0 5 1";
    ASSERT_TRUE(node.UpdateGeometry());
    EXPECT_EQ(node.GetBuildCount(), 3u);
    EXPECT_EQ(node.GetGeometry()->m_vertexCount, 12u);

    // P = Sy: no mesh, nothing drawn, and no crash on the next frames.
    node.m_deepestProjection = node.m_structureSizeY;
    EXPECT_FALSE(node.UpdateGeometry());
    EXPECT_FALSE(node.UpdateGeometry());
    EXPECT_EQ(node.GetGeometry(), nullptr);
    node.m_deepestProjection = 30.0f;
    EXPECT_TRUE(node.UpdateGeometry());
}

} // namespace
