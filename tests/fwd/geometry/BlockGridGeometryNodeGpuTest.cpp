// The block grid: its static mesh (front faces, the four outer walls and
// nothing between neighbouring blocks), the relief the GPU computes from an
// image against the CPU's brightness at each block's centre, a flat grid
// without an image even over a stale buffer, and what a frame draws with
// polygons, lines or neither.
#include "FwdTestSupport.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/geometry/BlockGridGeometryNode.h"
#include "fwd/images/ImagePlaneNode.h"
#include "fwd/render/RenderManager.h"

#include <algorithm>
#include <cmath>
#include <set>

using namespace TessTest;
using Tessarine::Fwd::BlockGridGeometryNode;
using BG = Tessarine::Fwd::BlockGridGeometryNode;

namespace {

// A 32 x 32 image whose red grows along x and green along y (8 steps a
// texel): the brightness at block (row r, column c) is (8c + 8r) / 765.
std::vector<uint8_t> BlockGridGradient()
{
    std::vector<uint8_t> rgba;
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x) rgba.insert(rgba.end(), {uint8_t(8 * x), uint8_t(8 * y), 0, 255});
    return rgba;
}

float BlockGridDepth(uint32_t vertex, bool withImage)
{
    if (vertex >= BG::kFrontVertices || !withImage) return 0.0f;
    const uint32_t block = vertex >> 2;
    return -float(8 * (block % 32) + 8 * (block / 32)) / 765.0f;
}

class BlockGridGeometryNodeGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_image = MakeTexture(32, 32, BlockGridGradient());
        m_plane.SetOwnTexture(m_image);
        m_plane.SetEndTime(100000);
    }
    void TearDown() override
    {
        m_plane.SetOwnTexture(nullptr);
        m_image.Reset();
        FwdGpuFixture::TearDown();
    }
    // Every vertex's (x, y, z) against the grid's layout and the depths.
    int WrongVertices(BlockGridGeometryNode& node, bool withImage)
    {
        if (!node.GetVertexBuffer()) return -1;
        const std::vector<float> v = ReadStructuredBuffer<float>(node.GetVertexBuffer());
        if (v.size() < size_t(BG::kVertices) * 4) return -1;
        int wrong = 0;
        for (uint32_t i = 0; i < BG::kVertices; ++i) {
            float xy[2];
            BG::VertexPosition(i, xy);
            const float expected[4] = {xy[0], xy[1], BlockGridDepth(i, withImage), 1.0f};
            for (int k = 0; k < 4; ++k) wrong += std::fabs(v[4 * i + k] - expected[k]) > 1e-4f;
        }
        return wrong;
    }
    // One frame of the node at depth 5 (the grid fills the view), with the
    // job run before the passes.
    std::vector<Rgba> Frame(BlockGridGeometryNode& node)
    {
        const float background[4] = {1, 0, 1, 1};
        BeginFrame({0, 1}, background);
        node.m_worldMatrix.SetIdentity();
        node.m_worldMatrix.m[3][2] = 5.0f;
        node.m_previousWorldMatrix = node.m_worldMatrix;
        node.Render(m_context.get(), m_manager);
        RunFrame();
        std::vector<Rgba> pixels = ReadPixels();
        m_manager->ResetFrame();
        return pixels;
    }
    static int Count(const std::vector<Rgba>& pixels, const Rgba& colour)
    {
        return int(std::count_if(pixels.begin(), pixels.end(), [&](const Rgba& p) { return Near(p, colour); }));
    }

    Ref<D3D11::Texture> m_image;
    Tessarine::Fwd::ImagePlaneNode m_plane;
};

TEST(BlockGridGeometryMesh, FrontFacesAndOnlyTheOuterWallsCloseTheGrid)
{
    const std::vector<uint32_t> indices = BG::BuildIndices();
    ASSERT_EQ(indices.size(), size_t(BG::kIndices));
    ASSERT_EQ(BG::kIndices, 6912u);
    // Front faces: two triangles a block, its own four front corners.
    for (uint32_t t = 0; t < 2 * BG::kBlocks; ++t)
        for (int k = 0; k < 3; ++k) ASSERT_EQ(indices[3 * t + k] / 4, t / 2) << t;
    // Walls: every triangle joins front and back corners of one border
    // block's outer side; each side of the grid gets 32 quads.
    int sides[4] = {0, 0, 0, 0}; // left, right, bottom, top
    for (uint32_t t = 2 * BG::kBlocks; t < BG::kTriangles; ++t) {
        std::set<uint32_t> corners;
        bool front = false, back = false;
        for (int k = 0; k < 3; ++k) {
            const uint32_t v = indices[3 * t + k];
            ASSERT_LT(v, BG::kVertices);
            (v < BG::kFrontVertices ? front : back) = true;
            corners.insert(v % BG::kFrontVertices);
        }
        EXPECT_TRUE(front && back) << t;
        std::set<uint32_t> blocks;
        float x[2] = {10, -10}, y[2] = {10, -10};
        for (uint32_t c : corners) {
            blocks.insert(c / 4);
            float p[2];
            BG::VertexPosition(c, p);
            x[0] = std::min(x[0], p[0]), x[1] = std::max(x[1], p[0]);
            y[0] = std::min(y[0], p[1]), y[1] = std::max(y[1], p[1]);
        }
        EXPECT_EQ(blocks.size(), 1u) << t;
        if (x[1] == -1.0f) ++sides[0];
        else if (x[0] == 1.0f) ++sides[1];
        else if (y[1] == -1.0f) ++sides[2];
        else if (y[0] == 1.0f) ++sides[3];
        else ADD_FAILURE() << "wall triangle " << t << " inside the grid";
    }
    for (int s = 0; s < 4; ++s) EXPECT_EQ(sides[s], 64) << s;

    // The outline: each block's four front edges.
    const std::vector<uint32_t> outline = BG::BuildOutlineIndices();
    ASSERT_EQ(outline.size(), size_t(BG::kOutlineIndices));
    for (size_t i = 0; i < outline.size(); i += 2) {
        EXPECT_EQ(outline[i] / 4, outline[i + 1] / 4);
        EXPECT_NE(outline[i], outline[i + 1]);
        EXPECT_LT(outline[i], BG::kFrontVertices);
    }
}

TEST_F(BlockGridGeometryNodeGpuTest, TheReliefFollowsTheImageAndWithoutOneTheGridIsFlat)
{
    BlockGridGeometryNode node;
    // Before the job ran there is nothing to offer other nodes.
    Tessarine::Fwd::ObjectInstanceData record;
    EXPECT_FALSE(node.FillObjectInstance(record, *m_context, true, 0.0f));

    node.m_videoInput.AddLink(&m_plane);
    node.ApplyDisplacement(m_context.get());
    EXPECT_EQ(WrongVertices(node, true), 0);
    EXPECT_EQ(node.GetSourceFrames(), 1u);
    ASSERT_TRUE(node.FillObjectInstance(record, *m_context, true, 0.0f));
    EXPECT_EQ(record.m_vertexBuffer, node.GetVertexBuffer());
    EXPECT_EQ(record.m_vertexCount, 8192u);
    EXPECT_EQ(record.m_triangleCount, 2304u);
    EXPECT_EQ(std::vector<float>(record.m_bounds, record.m_bounds + 6),
              (std::vector<float>{-1, -1, -0.01f, 1, 1, 0.01f}));

    // The image gone, the cache hands back a buffer that still holds the
    // relief: the grid must come out flat, not as the stale relief.
    node.m_videoInput.RemoveLink(&m_plane);
    for (int frame = 0; frame < 2; ++frame) {
        node.ApplyDisplacement(m_context.get());
        EXPECT_EQ(WrongVertices(node, false), 0) << frame;
    }
    EXPECT_EQ(node.GetDispatchCount(), 3u);
    EXPECT_EQ(node.GetSourceFrames(), 1u);

    // The outline and the editor box have the block geometry's bounds.
    float bounds[6];
    node.GetOutlineGeometry()->GetBounds(bounds);
    EXPECT_EQ(std::vector<float>(bounds, bounds + 6), (std::vector<float>{-1, -1, -0.01f, 1, 1, 0.01f}));
}

TEST_F(BlockGridGeometryNodeGpuTest, PolygonsLinesOrNeitherDraw)
{
    struct Case {
        const char* m_name;
        int32_t m_polygons, m_lines;
        float m_visible;
        bool m_surface, m_outlines; // the material's white over all, green edges
    };
    const Case cases[] = {
        {"polygons", 1, 0, 1.0f, true, false},
        {"lines", 0, 1, 1.0f, false, true},
        {"both", 1, 1, 1.0f, true, true},
        {"neither", 0, 0, 1.0f, false, false},
        {"hidden", 1, 0, 0.0f, false, false},
    };
    const Rgba white{255, 255, 255, 255}, green{0, 255, 0, 255}, magenta{255, 0, 255, 255};
    for (const Case& c : cases) {
        BlockGridGeometryNode node;
        using P = Tessarine::TessarineResource::MaterialParameters;
        node.m_material.m_modes[P::kLit] = 0;
        node.m_showPolygons = c.m_polygons;
        node.m_showLines = c.m_lines;
        node.m_visible.SetValue(c.m_visible);
        const float lineColour[4] = {0, 1, 0, 1};
        std::copy(lineColour, lineColour + 4, node.m_lineColour);
        const std::vector<Rgba> pixels = Frame(node);
        const int surface = Count(pixels, white), edges = Count(pixels, green), empty = Count(pixels, magenta);
        // The job runs whatever is shown.
        EXPECT_EQ(node.GetDispatchCount(), 1u) << c.m_name;
        if (c.m_surface && !c.m_outlines) { EXPECT_EQ(surface, int(kSize * kSize)) << c.m_name; }
        if (c.m_outlines) {
            // Edges every two pixels: many green pixels, and not all.
            EXPECT_GT(edges, int(kSize * kSize) / 4) << c.m_name;
            EXPECT_LT(edges, int(kSize * kSize)) << c.m_name;
            EXPECT_EQ(surface + edges + empty, int(kSize * kSize)) << c.m_name;
            EXPECT_EQ(empty > 0, !c.m_surface) << c.m_name;
        }
        if (!c.m_surface && !c.m_outlines) { EXPECT_EQ(empty, int(kSize * kSize)) << c.m_name; }
    }
}

} // namespace
