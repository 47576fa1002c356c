// The bounding-box drawer on a device: its effect and ten shapes shared by
// every drawer and made again after the last one goes; an opaque draw in
// the colour whatever its alpha; one draw per view into each view's half,
// with the viewport and projection restored; the bounding-box node's box
// and an object node's box about its layer's bounds.
#include "FwdTestSupport.h"

#include "core/math/Colour.h"
#include "d3d11/DepthStencil.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/BoundingBoxDrawer.h"
#include "fwd/geometry/BoundingBoxNode.h"
#include "fwd/objects/ObjectLoaderHandler.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/render/RenderLayer.h"
#include "platform/gpu/Context.h"
#include "resource/ObjectImportProperties.h"

#include <algorithm>
#include <cstring>
#include <memory>

using namespace TessTest;

namespace {

using Tessarine::Core::Colour;
using Tessarine::Core::Matrix44;
using Tessarine::Fwd::BoundingBoxDrawer;

class BoundingBoxDrawerGpuTest : public FwdDirectDrawFixture {
protected:
    // Scaled about the origin, in front of the camera.
    static Matrix44 Scale(float x, float y, float z)
    {
        Matrix44 m;
        m.m[0][0] = x, m.m[1][1] = y, m.m[2][2] = z;
        m.m[3][2] = 2.0f;
        return m;
    }
    // The shapes, in field order.
    static std::vector<Tessarine::Core::RefCounter*> Shared(const BoundingBoxDrawer& d)
    {
        return {d.m_shader,      d.m_solidBox,    d.m_boxLines, d.m_solidBoxAlt, d.m_sphereLines, d.m_cylinderLines,
                d.m_coneLines,   d.m_squareLines, d.m_disc,     d.m_circleLines, d.m_bone};
    }
};

TEST_F(BoundingBoxDrawerGpuTest, DrawersShareTheirShapesAndTheLastFreesThem)
{
    auto first = std::make_unique<BoundingBoxDrawer>();
    auto second = std::make_unique<BoundingBoxDrawer>();
    const auto a = Shared(*first), b = Shared(*second);
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_NE(a[i], nullptr) << i;
        EXPECT_EQ(a[i], b[i]) << i;
        EXPECT_EQ(References(a[i]), 2) << i;
    }
    EXPECT_NE(first->m_solidBox, first->m_solidBoxAlt);
    first.reset();
    for (auto* object : b) EXPECT_EQ(References(object), 1);
    second.reset();
    BoundingBoxDrawer third;
    for (auto* object : Shared(third)) {
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(References(object), 1) << "made again, held once";
    }
}

TEST_F(BoundingBoxDrawerGpuTest, ABoxDrawsOpaqueInItsColourOncePerView)
{
    BoundingBoxDrawer drawer;
    // Half extents 0.5 at depth 2 of the fixture's camera; an alpha of 0.5
    // does not make it translucent.
    drawer.Draw(m_context.get(), drawer.m_solidBox, Scale(0.5f, 0.5f, 0.5f), Colour(1, 0, 0, 0.5f));
    EXPECT_EQ(drawer.GetDrawCount(), 1u);
    std::vector<Rgba> pixels = ReadPixels();
    EXPECT_PRED3(NearBy, Pixel(pixels, 32, 32), (Rgba{255, 0, 0, 128}), 1);
    EXPECT_PRED3(NearBy, Pixel(pixels, 2, 2), (Rgba{0, 0, 0, 255}), 0);
    EXPECT_FLOAT_EQ(m_context->m_world.m[3][2], 2.0f) << "the world matrix stays set";

    // Two views side by side: one draw each into its half.
    m_target->Clear(0, 0, 0, 1);
    Fwd::MultiViewState& views = m_context->m_activeViewState;
    views.m_viewCount = 2;
    for (int v = 0; v < 2; ++v) {
        views.m_viewports[v].m_x = float(v * kSize / 2);
        views.m_viewports[v].m_width = float(kSize / 2);
        views.m_viewports[v].m_height = float(kSize);
        views.m_viewTransforms[v].SetIdentity();
        views.m_projections[v] = m_camera->m_projection;
    }
    const Matrix44 projection = m_context->m_projection;
    {
        // The caller's viewports, all three, come back after the views.
        const BoundViewports bound(Context(), float(kSize));
        drawer.Draw(m_context.get(), drawer.m_solidBox, Scale(0.5f, 0.5f, 0.5f), Colour(0, 1, 0, 1));
        EXPECT_TRUE(bound.Kept());
    }
    EXPECT_EQ(drawer.GetDrawCount(), 3u);
    pixels = ReadPixels();
    EXPECT_PRED3(NearBy, Pixel(pixels, 16, 32), (Rgba{0, 255, 0, 255}), 1);
    EXPECT_PRED3(NearBy, Pixel(pixels, 48, 32), (Rgba{0, 255, 0, 255}), 1);
    EXPECT_PRED3(NearBy, Pixel(pixels, 32, 32), (Rgba{0, 0, 0, 255}), 0) << "between the two views";
    EXPECT_EQ(std::memcmp(&m_context->m_projection, &projection, sizeof(projection)), 0);

    // One view still takes the per-view path, over the full width.
    views.m_viewCount = 1;
    drawer.Draw(m_context.get(), drawer.m_solidBox, Scale(0.5f, 0.5f, 0.5f), Colour(0, 0, 1, 1));
    EXPECT_EQ(drawer.GetDrawCount(), 4u);
    EXPECT_PRED3(NearBy, Pixel(ReadPixels(), 32, 32), (Rgba{0, 0, 255, 255}), 1);
    views.m_viewCount = 0;
}

TEST_F(BoundingBoxDrawerGpuTest, AMultisampledSceneDepthHidesTheBoxBehindTheScene)
{
    // The first layer's depth, four samples: the box (depth 0.2) shows in
    // front of a scene at 1 and not behind one at 0.01.
    Tessarine::Core::Ref<D3D11::DepthStencil> sceneDepth(new D3D11::DepthStencil());
    ASSERT_TRUE(sceneDepth->Create(kSize, kSize, Gpu::FORMAT_D32_FLOAT, 4));
    ASSERT_GT(m_manager->GetRenderLayerCount(), 0);
    Fwd::RenderLayer& layer = *m_manager->GetRenderLayer(0);
    D3D11::DepthStencil* const ownDepth = layer.m_depthStencil;
    layer.m_depthStencil = sceneDepth.Get();
    BoundingBoxDrawer drawer;
    for (const auto& [depth, expected] : {std::pair{1.0f, Rgba{255, 0, 0, 255}}, std::pair{0.01f, Rgba{0, 0, 0, 255}}}) {
        sceneDepth->Clear(depth);
        m_target->Clear(0, 0, 0, 1);
        drawer.Draw(m_context.get(), drawer.m_solidBox, Scale(0.5f, 0.5f, 0.5f), Colour(1, 0, 0, 1));
        EXPECT_PRED3(NearBy, Pixel(ReadPixels(), 32, 32), expected, 1) << depth;
    }
    layer.m_depthStencil = ownDepth;
}

TEST_F(BoundingBoxDrawerGpuTest, TheBoundingBoxNodeShowsTheEdgesOfItsUnitCube)
{
    // Scaled by (0.5, 0.25, 0.25): edges at x = +-0.5 and y = +-0.25, white
    // (alpha 0.8 is written, not blended).
    Fwd::BoundingBoxNode node;
    node.m_worldMatrix = Scale(0.5f, 0.25f, 0.25f);
    node.DrawInViewport(m_context.get());
    EXPECT_EQ(node.m_boundingBoxDrawer.GetDrawCount(), 1u);
    const std::vector<Rgba> pixels = ReadPixels();
    int white = 0, minX = kSize, maxX = -1, minY = kSize, maxY = -1;
    for (int y = 0; y < int(kSize); ++y)
        for (int x = 0; x < int(kSize); ++x) {
            const Rgba p = Pixel(pixels, uint32_t(x), uint32_t(y));
            if (p.r < 128) continue;
            EXPECT_PRED3(NearBy, p, (Rgba{255, 255, 255, 204}), 1);
            ++white;
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    EXPECT_GT(white, 0);
    EXPECT_EQ(maxX - minX, 2 * (maxY - minY)) << "twice as wide as high";
    EXPECT_PRED3(NearBy, Pixel(pixels, 32, 32), (Rgba{0, 0, 0, 255}), 0) << "edges only";
}

// An object node's editor box is its current layer's bounds placed by its
// world matrix: Debian's assimp box (bounds +-0.5) under a world scale of
// (1, 0.5, 0.5) gives the same pixels as the bounding-box node's unit cube
// scaled by (0.5, 0.25, 0.25). Without a layer nothing is drawn.
TEST_F(BoundingBoxDrawerGpuTest, AnObjectNodesEditorBoxSurroundsItsLayersBounds)
{
    Fwd::BoundingBoxNode reference;
    reference.m_worldMatrix = Scale(0.5f, 0.25f, 0.25f);
    reference.DrawInViewport(m_context.get());
    const std::vector<Rgba> expected = ReadPixels();

    Tessarine::TessarineResource::ObjectImportProperties properties;
    auto* handler = new Fwd::ObjectLoaderHandler();
    handler->SetImportProperties(&properties);
    {
        Fwd::ObjectNode node;
        m_target->Clear(0, 0, 0, 1);
        node.UpdateCPU(m_context.get());
        const std::vector<Rgba> none = ReadPixels();
        EXPECT_EQ(std::count_if(none.begin(), none.end(), [](const Rgba& p) { return p.r > 128; }), 0) << "no object";

        node.SetObject(handler, handler->LoadObject("/usr/share/assimp/models/OBJ/box.obj", 0));
        ASSERT_NE(node.GetCurrentLayer(), nullptr);
        node.m_world = Scale(1.0f, 0.5f, 0.5f);
        m_target->Clear(0, 0, 0, 1);
        node.UpdateCPU(m_context.get());
        const std::vector<Rgba> pixels = ReadPixels();
        EXPECT_GT(std::count_if(pixels.begin(), pixels.end(), [](const Rgba& p) { return p.r > 128; }), 0);
        ASSERT_EQ(pixels.size(), expected.size());
        size_t differing = 0;
        for (size_t i = 0; i < pixels.size(); ++i) differing += NearBy(pixels[i], expected[i], 0) ? 0 : 1;
        EXPECT_EQ(differing, 0u) << "the same box as the bounding-box node's";
    }
    handler->Release();
}

} // namespace
