// Baked surface-net playback: the frame shown at a time, the vertex colours
// from the grey bytes, the buffers kept for the same data, and a sphere
// drawn in the colour pass (normals as colours) while other passes draw
// nothing.
#include "BakedSurfaceNetTestSupport.h"
#include "FwdTestSupport.h"

#include "fwd/familybase/BaseGeometry.h"
#include "fwd/meshing/BakedSurfaceNetNode.h"
#include "fwd/render/RenderContext.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

using namespace TessTest;
namespace Fwd = Tessarine::Fwd;
using Tessarine::TessarineResource::BakedSurfaceNet;

namespace {

class BakedSurfaceNetNodeGpuTest : public FwdDirectDrawFixture {};

// A net of frames of one cell each on a 4^3 grid.
BakedSurfaceNet BakedNodeOneCellFrames(int32_t frames, int32_t rate)
{
    BakedSurfaceNet net;
    for (int32_t f = 0; f < frames; ++f) {
        net.m_cells.push_back(BakedSurfaceNet::PackCell(1, 1, 1, 1));
        net.m_frames.push_back({f, 1});
    }
    net.m_numFrames = frames;
    net.m_largestFrame = frames > 0 ? 1 : 0;
    net.m_frameRate = rate;
    net.m_gridSize[0] = net.m_gridSize[1] = net.m_gridSize[2] = 4;
    net.m_shades.assign(net.m_cells.size(), 255);
    return net;
}

TEST_F(BakedSurfaceNetNodeGpuTest, TheFrameShownFollowsTheLocalTime)
{
    const struct {
        int32_t frames, rate;
        float seconds;
        int32_t expected;
    } cases[] = {
            {40, 15, 2.0f, 30},  {20, 15, 2.0f, 19}, {40, 15, -1.0f, 0}, {40, 15, 0.0f, 0},
            {40, 15, 1.99f, 29}, {1, 15, 5.0f, 0},   {0, 15, 1.0f, -1}, // no frames: nothing prepared
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames at " << c.seconds << " s");
        const BakedSurfaceNet net = BakedNodeOneCellFrames(c.frames, c.rate);
        Fwd::BakedSurfaceNetNode node;
        node.SetBakedSurfaceNet(&net);
        m_context->m_time = c.seconds;
        node.Render(m_context.get(), m_manager);
        EXPECT_EQ(node.GetCurrentFrame(), c.expected);
    }
}

TEST_F(BakedSurfaceNetNodeGpuTest, VertexColoursComeFromTheGreyBytes)
{
    BakedSurfaceNet net = BakedNodeOneCellFrames(2, 15);
    net.m_cells.push_back(BakedSurfaceNet::PackCell(2, 1, 1, 2));
    net.m_frames[1] = {1, 2};
    net.m_largestFrame = 2;
    net.m_shades = {10, 128, 64};
    const struct {
        bool shades;
        uint32_t first, second;
    } cases[] = {{true, 0xFF808080u, 0xFF404040u}, {false, 0xFFFFFFFFu, 0xFFFFFFFFu}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shades);
        net.m_hasShades = c.shades;
        Fwd::BakedSurfaceNetNode node;
        node.SetBakedSurfaceNet(&net);
        m_context->m_time = 0.1f; // frame 1: cells 1 and 2
        node.Render(m_context.get(), m_manager);
        ASSERT_EQ(node.GetCurrentFrame(), 1);
        ASSERT_NE(node.GetColours(), nullptr);
        EXPECT_EQ(node.GetColours()[0], c.first);
        EXPECT_EQ(node.GetColours()[1], c.second);
        EXPECT_EQ(node.GetGeometry()->m_vertexCount, 2u);
    }
}

TEST_F(BakedSurfaceNetNodeGpuTest, TheSameDataTwiceKeepsTheBuffersAndTheFrame)
{
    const BakedSurfaceNet net = BakedNodeOneCellFrames(20, 15);
    const BakedSurfaceNet other = BakedNodeOneCellFrames(3, 15);
    Fwd::BakedSurfaceNetNode node;
    node.SetBakedSurfaceNet(&net);
    m_context->m_time = 0.5f;
    node.Render(m_context.get(), m_manager);
    ASSERT_EQ(node.GetCurrentFrame(), 7);
    Fwd::BaseGeometry* geometry = node.GetGeometry();
    ASSERT_NE(geometry, nullptr);
    node.SetBakedSurfaceNet(&net);
    EXPECT_EQ(node.GetGeometry(), geometry);
    EXPECT_EQ(node.GetCurrentFrame(), 7);
    node.SetBakedSurfaceNet(&other);
    EXPECT_EQ(node.GetCurrentFrame(), -1);
    node.SetBakedSurfaceNet(nullptr);
    EXPECT_EQ(node.GetGeometry(), nullptr);
    node.Render(m_context.get(), m_manager);
    EXPECT_EQ(node.GetCurrentFrame(), -1);
}

TEST_F(BakedSurfaceNetNodeGpuTest, ASphereDrawsInTheColourPassOnly)
{
    // A sphere in the grid's unit cube, which the orthographic camera shows
    // in its upper right quarter (x and y 0..1 of -1..1).
    const int32_t n = 16;
    const BakedSurfaceNet net = BakedNetOfMasks({BakedSphereMasks(n, 8, 8, 8, 6)}, n, 15);
    Fwd::BakedSurfaceNetNode node;
    node.SetBakedSurfaceNet(&net);
    m_context->m_time = 0.0f;
    node.Render(m_context.get(), m_manager);
    ASSERT_EQ(node.GetCurrentFrame(), 0);
    ASSERT_GT(node.GetGeometry()->m_primitiveCount, 0u);

    for (int32_t pass : {2, 4, -1}) EXPECT_EQ(node.DrawBakedSurfaceNet(m_context.get(), pass), 0) << pass;
    EXPECT_EQ(node.DrawBakedSurfaceNet(m_context.get(), Fwd::BakedSurfaceNetNode::kShadowPass), 1);
    std::vector<Rgba> pixels = ReadPixels();
    EXPECT_EQ(Pixel(pixels, 48, 16).g, 0) << "the shadow pass writes black";

    m_target->Clear(0, 0, 0, 1);
    EXPECT_EQ(node.DrawBakedSurfaceNet(m_context.get(), Fwd::BakedSurfaceNetNode::kColourPass), 1);
    pixels = ReadPixels();
    // Rows run downwards: the sphere's centre (0.5, 0.5) is pixel (48, 16).
    // The target has no depth buffer, so the front (normal (0, 0, -1)) or
    // the back ((0, 0, 1)) shows there: (0.5, 0.5, 0) or (0.5, 0.5, 1).
    const Rgba centre = Pixel(pixels, 48, 16);
    EXPECT_NEAR(centre.r, 128, 12);
    EXPECT_NEAR(centre.g, 128, 12);
    EXPECT_TRUE(centre.b <= 24 || centre.b >= 231) << centre.b;
    // Towards its left rim the normal turns to -x: less red.
    const Rgba left = Pixel(pixels, 37, 16);
    EXPECT_LT(left.r, centre.r) << "the left side faces -x";
    for (auto [x, y] : {std::pair{16, 16}, std::pair{48, 48}, std::pair{16, 48}})
        EXPECT_EQ(Pixel(pixels, uint32_t(x), uint32_t(y)).g, 0) << x << "," << y;
}

TEST_F(BakedSurfaceNetNodeGpuTest, ACaptureDrawsAtTheNodesPlaceAndRestoresTheWorld)
{
    const int32_t n = 16;
    const BakedSurfaceNet net = BakedNetOfMasks({BakedSphereMasks(n, 8, 8, 8, 6)}, n, 15);
    Fwd::BakedSurfaceNetNode node;
    node.SetBakedSurfaceNet(&net);
    m_context->m_time = 0.0f;
    node.Render(m_context.get(), m_manager);
    ASSERT_EQ(node.GetCurrentFrame(), 0);

    // Moved one unit left: the sphere shows in the upper left quarter.
    node.m_worldMatrix.SetIdentity();
    node.m_worldMatrix.m[3][0] = -1.0f;
    m_context->m_world.SetIdentity();
    m_context->m_world.m[3][1] = 5.0f;
    m_context->m_materialState.m_colour[0] = 0.25f;
    m_target->Clear(0, 0, 0, 1);
    node.RenderForCapture(m_context.get(), m_manager, Fwd::BakedSurfaceNetNode::kColourPass);
    EXPECT_FLOAT_EQ(m_context->m_world.m[3][1], 5.0f) << "the context's world comes back";
    EXPECT_FLOAT_EQ(m_context->m_materialState.m_colour[0], 1.0f) << "drawn with the default white material";
    const std::vector<Rgba> pixels = ReadPixels();
    EXPECT_GT(Pixel(pixels, 16, 16).g, 60);
    EXPECT_EQ(Pixel(pixels, 48, 16).g, 0);
}

TEST_F(BakedSurfaceNetNodeGpuTest, TheGBufferPassWritesViewSpaceNormalsAsTheGBufferHoldsThem)
{
    // The view turns the world half round the z axis, so the sphere (the
    // grid's unit cube, in the upper right quarter unturned) shows in the
    // lower left quarter, and its world -x side, towards the cube's left,
    // faces +x in view space, right of the sphere's centre. The G-buffer's
    // normal target holds view-space normals as they are (deferred lighting
    // and "Output GBuffer" read them so), with the material index in alpha.
    const int32_t n = 16;
    const BakedSurfaceNet net = BakedNetOfMasks({BakedSphereMasks(n, 8, 8, 8, 6)}, n, 15);
    Fwd::BakedSurfaceNetNode node;
    node.SetBakedSurfaceNet(&net);
    m_context->m_view.SetIdentity();
    m_context->m_view.m[0][0] = m_context->m_view.m[1][1] = -1.0f;
    m_context->UpdateViewMatrices();
    m_context->m_time = 0.0f;
    node.Render(m_context.get(), m_manager);
    ASSERT_EQ(node.GetCurrentFrame(), 0);

    D3D11::RenderTargetCache& cache = *m_device->GetRenderTargetCache();
    std::array<D3D11::RenderTarget*, 3> targets{};
    for (D3D11::RenderTarget*& t : targets) {
        t = cache.GetRenderTarget(int32_t(kSize), int32_t(kSize), Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
        ASSERT_NE(t, nullptr);
        t->Clear(0, 0, 0, 0);
    }
    ASSERT_TRUE(m_device->PushRenderTargets(targets.data(), 3, nullptr, false));
    const int drawn = node.DrawBakedSurfaceNet(m_context.get(), Fwd::BakedSurfaceNetNode::kGBufferPass);
    m_device->PopRenderTargets();
    const std::vector<uint8_t> bytes =
            ReadTexture(m_device->GetDevice(), Context(), targets[1]->GetTexture()->GetTexture());
    for (D3D11::RenderTarget* t : targets) cache.UnlockRenderTarget(t);
    ASSERT_EQ(drawn, 1);
    ASSERT_EQ(bytes.size(), size_t(kSize) * kSize * 16);
    auto normalAt = [&](uint32_t x, uint32_t y) {
        std::array<float, 4> v;
        std::memcpy(v.data(), bytes.data() + (size_t(y) * kSize + x) * 16, 16);
        return v;
    };
    // The centre (pixel 16, 48) faces straight along z, front or back (no
    // depth buffer); right of it the view normal turns to +x.
    const std::array<float, 4> centre = normalAt(16, 48);
    EXPECT_NEAR(centre[0], 0.0f, 0.15f);
    EXPECT_NEAR(centre[1], 0.0f, 0.15f);
    EXPECT_GT(std::abs(centre[2]), 0.9f);
    const std::array<float, 4> side = normalAt(27, 48);
    EXPECT_GT(side[0], 0.6f) << "the world's -x side faces +x in view space";
    EXPECT_NEAR(side[0] * side[0] + side[1] * side[1] + side[2] * side[2], 1.0f, 1e-3f) << "a unit normal";
    const std::array<float, 4> empty = normalAt(48, 16);
    EXPECT_EQ(empty[0] * empty[0] + empty[1] * empty[1] + empty[2] * empty[2], 0.0f)
            << "nothing drawn where the unturned view would show the sphere";
}

} // namespace
