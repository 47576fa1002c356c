// The background wave: its stored mesh (a closed surface of the stated
// size, the per-triangle buffer in step with it), the slicing and slab
// rules, and each drawing mode run with a stand-in effect whose marks are
// checked against where the CPU puts the ring.
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/geometry/BackgroundWaveNode.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"

#include "FwdTestSupport.h"
#include "GeometryTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

using namespace TessTest;
namespace Core = Tessarine::Core;
namespace Scenegraph = Tessarine::Scenegraph;
using Fwd::BackgroundWaveNode;

namespace {

// Checks closedness purely through edge counting. The sizes fit a torus: 19200 vertices - 57600
// edges + 38400 triangles = 0, where a closed sphere-like surface would give 2.
TEST(BackgroundWaveMeshTest, StoredMeshIsClosedWithEveryEdgeInTwoTriangles)
{
    const Fwd::WaveMesh& mesh = BackgroundWaveNode::GetWaveMesh();
    ASSERT_EQ(mesh.m_vertices.size(), 19200u);
    ASSERT_EQ(mesh.m_indices.size(), 38400u * 3);
    // The key keeps the direction, so a->b and b->a are separate entries; a triangle 0, 1, 2
    // enters 0->1, 1->2 and 2->0.
    std::map<std::pair<uint32_t, uint32_t>, int> directed;
    for (size_t t = 0; t < mesh.m_indices.size(); t += 3)
        for (int c = 0; c < 3; ++c) {
            const uint32_t a = mesh.m_indices[t + c], b = mesh.m_indices[t + (c + 1) % 3];
            ASSERT_LT(a, 19200u);
            ASSERT_NE(a, b) << "degenerate triangle " << t / 3;
            ++directed[{a, b}];
        }
    // Each edge once in each direction: two triangles, consistently wound.
    size_t edges = 0;
    for (const auto& [edge, count] : directed) {
        EXPECT_EQ(count, 1) << edge.first << "-" << edge.second;
        EXPECT_EQ(directed.count({edge.second, edge.first}), 1u) << edge.first << "-" << edge.second;
        // Adds 1 only for the direction with the smaller index first, so a pair of opposite
        // entries counts as one edge: 38400 * 3 / 2 = 57600.
        edges += edge.first < edge.second;
    }
    EXPECT_EQ(edges, 57600u);
    for (const Fwd::WaveVertex& v : mesh.m_vertices) {
        const float length = std::sqrt(v.m_normal[0] * v.m_normal[0] + v.m_normal[1] * v.m_normal[1] +
                                        v.m_normal[2] * v.m_normal[2]);
        ASSERT_NEAR(length, 1.0f, 1e-4f);
    }
}

TEST(BackgroundWaveMeshTest, SlicesCoverEveryColumnAndSlabsAreBounded)
{
    for (uint32_t width : {64u, 60u, 7u, 5u, 1u}) {
        uint32_t covered = 0, expectedX = 0;
        for (uint32_t k = 0; k < BackgroundWaveNode::kSlices; ++k) {
            uint32_t x = 0, w = 0;
            BackgroundWaveNode::GetSlice(width, k, x, w);
            // An empty slice is legal and its x is not checked. The others must each start where
            // the last one ended, which rules out gaps and overlaps.
            if (w == 0) continue;
            EXPECT_EQ(x, expectedX) << width << " slice " << k;
            expectedX = x + w;
            covered += w;
        }
        EXPECT_EQ(covered, width) << width;
    }
    // Slabs start every half unit from z0 while the start is below z1 + 0.5. For 4.75 to 5.25 that
    // gives 4.75 and 5.25, as 5.75 is no longer below 5.75; an empty range such as 2 to 2 still
    // gets one. A bound that is not finite gives no slabs.
    struct Case {
        float z0, z1;
        size_t slabs;
    } cases[] = {
        {0, 3, 7},           // the last slab lies beyond the far bound
        {4.75f, 5.25f, 2},   {2, 2, 1},
        {0, 1e9f, 4096},     // cut, logged
        {NAN, 1, 0},         {0, INFINITY, 0},
    };
    for (const Case& c : cases) {
        const std::vector<float> starts = BackgroundWaveNode::GetSlabStarts(c.z0, c.z1);
        EXPECT_EQ(starts.size(), c.slabs) << c.z0 << ".." << c.z1;
        if (!starts.empty()) {
            EXPECT_FLOAT_EQ(starts[0], c.z0);
        }
    }
    const float normals[][3] = {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {-1, -1, -1}};
    // x sits in the lowest byte, then y, then z. -1 packs to 0, 1 to 255 and 0 to 127 (0x7F), so
    // 127.5 is not rounded up.
    const uint32_t packed[] = {0x7F7FFFu, 0x7F007Fu, 0xFF7F7Fu, 0x000000u};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(BackgroundWaveNode::PackNormal(normals[i]), packed[i]) << i;
}

// Each test sets a mode, draws through WaveDraw and compares pixels with positions worked out on
// the CPU. World matrix and effect placement are set once in SetUp and must stay in step: changing
// one alone would move the drawn ring away from the expected one.
class BackgroundWaveGpuTest : public FwdDirectDrawFixture {
protected:
    static constexpr float kWaveSize = 0.6f;

    void SetUp() override
    {
        FwdDirectDrawFixture::SetUp();
        m_node = std::make_unique<BackgroundWaveNode>();
        m_effect = LoadTestEffect("fwd/background-wave-modes.fx");
        m_node->m_shader = m_effect.Get();
        // The ring faces the camera: stored y goes to depth, stored z up.
        Core::Matrix44 world;
        world.SetIdentity();
        world.m[0][0] = kWaveSize;
        // The identity's 1 has to go here and in m[2][2], or y and z would be sheared instead of
        // swapped. The swap also mirrors the mesh (determinant -0.6^3), which reverses its winding
        // on screen.
        world.m[1][1] = 0;
        world.m[1][2] = kWaveSize;
        world.m[2][2] = 0;
        world.m[2][1] = kWaveSize;
        world.m[3][2] = 5;
        m_node->m_worldMatrix = world;
        Core::Matrix44 placement = world * m_context->m_projection;
        m_effect->GetVariableByName("Placement")->SetMatrix(placement);
        m_slabMarks.Reset(new D3D11::StructuredBuffer());
        ASSERT_TRUE(m_slabMarks->Create(64, 4, false, true, nullptr));
        // The slab test sums the marks, so they have to start at zero. They are cleared only here,
        // once per test, not before each draw.
        m_slabMarks->ClearUnorderedAccessView(0);
        m_effect->GetVariableByName("SlabMarks")->SetUnorderedAccessView(m_slabMarks->GetUnorderedAccessView());
    }

    void TearDown() override
    {
        // The node goes before the effect that its m_shader was taken from, and all three go
        // before the base fixture's teardown.
        m_node.reset();
        m_effect.Reset();
        m_slabMarks.Reset();
        FwdDirectDrawFixture::TearDown();
    }

    // Queues the node (which sets the world matrices) and runs its mode.
    std::vector<Rgba> WaveDraw(int32_t mode, uint32_t width = kSize)
    {
        m_node->m_mode = mode;
        // Empties the queue, so that repeated draws in one test do not pile up elements.
        m_manager->ResetFrame();
        m_node->Render(m_context.get(), m_manager);
        // The width may be smaller than the target's; the columns to its right should then keep
        // the clear colour.
        m_context->m_frameWidth = width;
        m_context->m_frameHeight = kSize;
        m_target->Clear(0, 0, 0, 1);
        // False is the expected result for every mode used here, those that draw the ring as well
        // as those that do not exist, so only the pixels tell them apart.
        EXPECT_FALSE(m_node->DrawWave(m_context.get()));
        return ReadPixels();
    }

    // Pixels at a radius (in units of the ring's radius) from the centre,
    // at eight angles: the ring's tube at 1, its hole at 0 and 0.3, outside
    // at 1.6.
    std::vector<std::pair<uint32_t, uint32_t>> WaveAt(float radius) const
    {
        std::vector<std::pair<uint32_t, uint32_t>> points;
        for (int a = 0; a < 8; ++a) {
            // Steps of 45 degrees; the 0.2 keeps the points off the axes.
            const float angle = 0.785398f * float(a) + 0.2f;
            const float x = radius * kWaveSize * std::cos(angle), y = radius * kWaveSize * std::sin(angle);
            // Takes -1 to 1 at the ring's depth as the full target, with y flipped because rows
            // run downwards. The radius must stay below 1 / 0.6: 1.6 reaches 0.96, still inside,
            // while 1.7 could leave the image.
            points.push_back({uint32_t((x + 1) * 0.5f * kSize), uint32_t((1 - y) * 0.5f * kSize)});
        }
        return points;
    }
    void ExpectRing(const std::vector<Rgba>& pixels, const Rgba& ring,
                    const Rgba& empty, const char* what)
    {
        for (auto [x, y] : WaveAt(1.0f)) EXPECT_TRUE(NearBy(Pixel(pixels, x, y), ring, 3)) << what << " ring " << x << "," << y << ": " << Pixel(pixels, x, y).r << " "
                                                                << Pixel(pixels, x, y).g << " " << Pixel(pixels, x, y).b;
        for (float r : {0.0f, 0.3f, 1.6f})
            for (auto [x, y] : WaveAt(r))
                EXPECT_TRUE(NearBy(Pixel(pixels, x, y), empty, 3)) << what << " empty " << x << "," << y;
    }

    Core::Ref<Fwd::BaseShader> m_effect;
    Core::Ref<D3D11::StructuredBuffer> m_slabMarks;
    std::unique_ptr<BackgroundWaveNode> m_node;
};

TEST_F(BackgroundWaveGpuTest, RenderQueuesOneElementThatDrawsNothingItself)
{
    m_manager->ResetFrame();
    m_node->Render(m_context.get(), m_manager);
    ASSERT_EQ(m_manager->GetEffectElementCount(), 1);
    Fwd::EffectRenderElement* element = m_manager->GetEffectElement(0);
    EXPECT_EQ(element->m_callbackUser, m_node.get());
    m_node->m_shader = nullptr;
    // Without this reset the element from the first Render would still be counted. A node with no
    // shader must queue nothing.
    m_manager->ResetFrame();
    m_node->Render(m_context.get(), m_manager);
    EXPECT_EQ(m_manager->GetEffectElementCount(), 0);
}

TEST_F(BackgroundWaveGpuTest, EachModeDrawsTheRingWhereTheCpuPutsIt)
{
    // dark differs from the black clear by 26, well over the tolerance of 3, so a pixel that no
    // composite reached cannot pass as background.
    const Rgba white{255, 255, 255, 255}, black{0, 0, 0, 255}, dark{26, 0, 0, 255};
    ExpectRing(WaveDraw(4), white, black, "plain");
    // Background first, then the three layers, each raising its channel.
    ExpectRing(WaveDraw(1), {204, 77, 153, 255}, {51, 0, 0, 255}, "layered");
    // Each slice's lists are cleared after the previous slice's composite
    // has read them, never before.
    ExpectRing(WaveDraw(0), white, dark, "slices");
    ExpectRing(WaveDraw(2), white, dark, "traced");
    // Modes that do not exist draw nothing.
    for (int32_t mode : {5, 9, -1}) EXPECT_EQ(CountNear(WaveDraw(mode), black, 0, 0, kSize, kSize), kSize * kSize) << mode;
}

TEST_F(BackgroundWaveGpuTest, SliceCompositesReachEveryColumnOfNarrowAndUnevenFrames)
{
    const Rgba black{0, 0, 0, 255};
    for (uint32_t width : {64u, 60u, 5u}) {
        const std::vector<Rgba> pixels = WaveDraw(0, width);
        // Composited pixels are white or dark in this mode, so a black one inside the frame means
        // a missed column. With width 5, columns 0 to 4 must be free of black and all the rest
        // entirely black.
        EXPECT_EQ(CountNear(pixels, black, 0, 0, width, kSize), 0u) << width << ": columns left without a composite";
        EXPECT_EQ(CountNear(pixels, black, width, 0, kSize, kSize), (kSize - width) * kSize) << width;
    }
}

TEST_F(BackgroundWaveGpuTest, DepthSlabsCoverTheRingsViewDepthInHalfUnits)
{
    // The CPU's view depth range of the stored mesh under the node's matrix.
    float z0 = 1e9f, z1 = -1e9f;
    for (const Fwd::WaveVertex& v : BackgroundWaveNode::GetWaveMesh().m_vertices) {
        // Under this matrix depth depends on the stored y alone, after kScale and the node's size,
        // plus the offset of 5.
        const float z = 5.0f + v.m_position[1] * BackgroundWaveNode::kScale * kWaveSize;
        z0 = std::min(z0, z);
        z1 = std::max(z1, z);
    }
    // Counts by the same half-unit rule as GetSlabStarts, but independently of it.
    size_t expected = 0;
    while (z0 + 0.5f * float(expected) < z1 + 0.5f) ++expected;
    // Must be set before the draw, since the marks are expected to be numbered from the nearest
    // slab, 0 upwards.
    m_effect->GetVariableByName("SlabOrigin")->SetFloat(z0);
    const std::vector<Rgba> pixels = WaveDraw(3);
    ExpectRing(pixels, {51, 77, 0, 255}, {51, 0, 0, 255}, "slabs");
    const std::vector<uint32_t> marks = ReadBack<uint32_t>(m_slabMarks.Get());
    size_t marked = 0;
    for (uint32_t mark : marks) marked += mark;
    // Together with the loop below this also rules out stray marks: if the total is right and each
    // of the first slabs holds 1, nothing is left for later entries.
    EXPECT_EQ(marked, expected);
    for (size_t k = 0; k < expected; ++k) EXPECT_EQ(marks[k], 1u) << "slab " << k;
}

} // namespace
