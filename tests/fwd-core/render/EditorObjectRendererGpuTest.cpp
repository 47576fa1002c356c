// The editor object renderer's GPU side: primitives and manipulator meshes
// shared by every renderer and made again after the last one goes; line
// lists longer than one buffer drawn in batches; primitives drawn once per
// view into each view's viewport; parts drawn in their colour or the
// highlight; part hit tests with their edge margin.

#include "FwdTestSupport.h"
#include "SceneTestNodes.h"

#include "d3d11/DepthStencil.h"
#include "fwd/render/EditorManipulatorMeshes.h"
#include "fwd/render/EditorObjectRenderer.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/Shader.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace TessTest;

namespace {

using Tessarine::Core::Matrix44;
using Tessarine::Core::Vector2;

class EditorObjectRendererGpuTest : public FwdDirectDrawFixture {
protected:
    // The row's y in clip space (y up).
    static float RowY(uint32_t row) { return 1.0f - (float(row) + 0.5f) / float(kSize) * 2.0f; }
    static Matrix44 Scale(float s)
    {
        Matrix44 m;
        m.m[0][0] = m.m[1][1] = m.m[2][2] = s;
        m.m[3][2] = 1.0f; // in front of the camera
        return m;
    }
};

TEST_F(EditorObjectRendererGpuTest, RenderersShareOneSetAndTheLastReleasesIt)
{
    auto first = Tessarine::Core::Ref<Fwd::EditorObjectRenderer>(new Fwd::EditorObjectRenderer());
    auto second = Tessarine::Core::Ref<Fwd::EditorObjectRenderer>(new Fwd::EditorObjectRenderer());
    for (int kind = 0; kind < Fwd::EditorObjectRenderer::kPrimitiveCount; ++kind) {
        const auto k = Fwd::EditorObjectRenderer::Primitive(kind);
        ASSERT_NE(first->GetPrimitive(k), nullptr) << kind;
        EXPECT_EQ(first->GetPrimitive(k), second->GetPrimitive(k)) << kind;
        EXPECT_EQ(References(first->GetPrimitive(k)), 2) << kind;
    }
    EXPECT_EQ(first->GetPartMesh(3), second->GetPartMesh(3));
    first = nullptr;
    second = nullptr;
    auto third = Tessarine::Core::Ref<Fwd::EditorObjectRenderer>(new Fwd::EditorObjectRenderer());
    EXPECT_EQ(References(third->GetPrimitive(Fwd::EditorObjectRenderer::kBox)), 1) << "made again, held once";
}

TEST_F(EditorObjectRendererGpuTest, LinesBeyondOneBufferAreDrawnInBatches)
{
    // 5,000 lines: the first is green on row 10, the last red on row 40,
    // the others degenerate points in a corner.
    const int32_t n = 5000;
    std::vector<float> positions(size_t(n) * 6, 0.0f), colours(size_t(n) * 8, 0.0f);
    for (int32_t i = 0; i < n; ++i) {
        float* p = &positions[size_t(i) * 6];
        p[0] = p[3] = -0.99f;
        p[1] = p[4] = 0.99f;
        p[2] = p[5] = 0.5f;
    }
    auto line = [&](int32_t i, uint32_t row, float r, float g) {
        float* p = &positions[size_t(i) * 6];
        const float y = RowY(row);
        const float values[6] = {-1, y, 0.5f, 1, y, 0.5f};
        std::copy(values, values + 6, p);
        for (int end = 0; end < 2; ++end) {
            float* c = &colours[size_t(i) * 8 + size_t(end) * 4];
            c[0] = r;
            c[1] = g;
            c[3] = 1.0f;
        }
    };
    line(0, 10, 0, 1);
    line(n - 1, 40, 1, 0);
    auto renderer = Tessarine::Core::Ref<Fwd::EditorObjectRenderer>(new Fwd::EditorObjectRenderer());
    renderer->DrawLines(m_context.get(), Matrix44(), positions.data(), colours.data(), n);
    EXPECT_EQ(renderer->GetDrawCount(), 3); // 2,048 + 2,048 + 904
    const std::vector<Rgba> pixels = ReadPixels();
    EXPECT_PRED3(NearBy, Pixel(pixels, 32, 10), (Rgba{0, 255, 0, 255}), 2) << Pixel(pixels, 32, 10);
    EXPECT_PRED3(NearBy, Pixel(pixels, 32, 40), (Rgba{255, 0, 0, 255}), 2) << Pixel(pixels, 32, 40);
    EXPECT_PRED3(NearBy, Pixel(pixels, 32, 25), (Rgba{0, 0, 0, 255}), 0);
}

TEST_F(EditorObjectRendererGpuTest, PrimitivesDrawOncePerViewIntoItsViewport)
{
    const float red[4] = {1, 0, 0, 1};
    {
        auto renderer = Tessarine::Core::Ref<Fwd::EditorObjectRenderer>(new Fwd::EditorObjectRenderer());
        renderer->DrawBox(m_context.get(), Scale(0.5f), red);
        EXPECT_EQ(renderer->GetDrawCount(), 1);
        const std::vector<Rgba> pixels = ReadPixels();
        EXPECT_PRED3(NearBy, Pixel(pixels, 32, 32), (Rgba{255, 0, 0, 255}), 1);
        EXPECT_PRED3(NearBy, Pixel(pixels, 2, 2), (Rgba{0, 0, 0, 255}), 0);
    }
    // Two views side by side, each half the width: a box in each half.
    m_target->Clear(0, 0, 0, 1);
    Fwd::MultiViewState& views = m_context->m_activeViewState;
    views.m_viewCount = 2;
    for (int v = 0; v < 2; ++v) {
        views.m_viewports[v].m_x = float(v * kSize / 2);
        views.m_viewports[v].m_width = float(kSize / 2);
        views.m_viewports[v].m_height = float(kSize);
        views.m_projections[v] = m_camera->m_projection;
    }
    auto renderer = Tessarine::Core::Ref<Fwd::EditorObjectRenderer>(new Fwd::EditorObjectRenderer());
    renderer->DrawBox(m_context.get(), Scale(0.5f), red);
    EXPECT_EQ(renderer->GetDrawCount(), 2);
    const std::vector<Rgba> pixels = ReadPixels();
    EXPECT_PRED3(NearBy, Pixel(pixels, 16, 32), (Rgba{255, 0, 0, 255}), 1);
    EXPECT_PRED3(NearBy, Pixel(pixels, 48, 32), (Rgba{255, 0, 0, 255}), 1);
    EXPECT_PRED3(NearBy, Pixel(pixels, 32, 32), (Rgba{0, 0, 0, 255}), 0) << "between the two views";
    views.m_viewCount = 0;
}

TEST_F(EditorObjectRendererGpuTest, DrawsOfTheirOwnViewsGiveBackEveryViewportTheCallerBound)
{
    // Each draw sets one viewport a view; the caller's three come back.
    auto renderer = Tessarine::Core::Ref<Fwd::EditorObjectRenderer>(new Fwd::EditorObjectRenderer());
    const float red[4] = {1, 0, 0, 1};
    struct Case {
        const char* m_name;
        int32_t m_views;
        bool m_part;
    } cases[] = {{"a primitive, two views", 2, false}, {"a part, two views", 2, true}, {"a part, one view", 0, true}};
    Fwd::MultiViewState& views = m_context->m_activeViewState;
    for (const Case& c : cases) {
        const BoundViewports bound(Context(), float(kSize));
        views.m_viewCount = c.m_views;
        for (int v = 0; v < 2; ++v) {
            views.m_viewports[v].m_x = float(v * kSize / 2);
            views.m_viewports[v].m_width = float(kSize / 2);
            views.m_viewports[v].m_height = float(kSize);
            views.m_projections[v] = m_camera->m_projection;
        }
        const int before = renderer->GetDrawCount();
        if (c.m_part)
            renderer->DrawPart(m_context.get(), Scale(5.0f), 18, true, 0);
        else
            renderer->DrawBox(m_context.get(), Scale(0.5f), red);
        views.m_viewCount = 0;
        EXPECT_EQ(renderer->GetDrawCount(), before + std::max(c.m_views, 1)) << c.m_name;
        EXPECT_TRUE(bound.Kept()) << c.m_name;
    }
}

TEST_F(EditorObjectRendererGpuTest, PartsDrawInTheirColourOrHighlighted)
{
    auto renderer = Tessarine::Core::Ref<Fwd::EditorObjectRenderer>(new Fwd::EditorObjectRenderer());
    const Fwd::ManipulatorMesh* cube = renderer->GetPartMesh(18);
    ASSERT_NE(cube, nullptr);
    renderer->DrawPart(m_context.get(), Scale(5.0f), 18, false, 0);
    Rgba own{uint8_t(cube->m_colour[0] * 255.0f + 0.5f), uint8_t(cube->m_colour[1] * 255.0f + 0.5f),
             uint8_t(cube->m_colour[2] * 255.0f + 0.5f), 255};
    EXPECT_PRED3(NearBy, Pixel(ReadPixels(), 32, 32), own, 1);
    renderer->DrawPart(m_context.get(), Scale(5.0f), 18, true, 0);
    EXPECT_PRED3(NearBy, Pixel(ReadPixels(), 32, 32), (Rgba{255, 255, 204, 255}), 1);
    const int draws = renderer->GetDrawCount();
    renderer->DrawPart(m_context.get(), Scale(5.0f), 2, true, 0); // no mesh
    renderer->DrawPart(m_context.get(), Scale(5.0f), 99, true, 0);
    EXPECT_EQ(renderer->GetDrawCount(), draws);
}

TEST_F(EditorObjectRendererGpuTest, PartsAreShadedByTheirFacingShowThroughAndSplitAcrossViews)
{
    auto renderer = Tessarine::Core::Ref<Fwd::EditorObjectRenderer>(new Fwd::EditorObjectRenderer());
    // The uniform-scale cube turned 45 degrees about Y: both faces seen meet
    // the eye at 45 degrees, d^2 = 0.5, so the highlight (1, 1, 0.8) is
    // shaded by 0.5 + 0.5 x 0.5 = 0.75.
    Matrix44 turned = Scale(5.0f);
    const float c = 0.70710678f;
    turned.m[0][0] = 5.0f * c, turned.m[0][2] = -5.0f * c;
    turned.m[2][0] = 5.0f * c, turned.m[2][2] = 5.0f * c;
    turned.m[3][2] = 2.0f;
    renderer->DrawPart(m_context.get(), turned, 18, true, 0);
    EXPECT_PRED3(NearBy, Pixel(ReadPixels(), 29, 32), (Rgba{191, 191, 153, 255}), 3) << Pixel(ReadPixels(), 29, 32);

    // Behind a nearer box, the part's faint first pass still shows: 0.15 of
    // its (face-on, unshaded) highlight over the red box.
    Tessarine::Core::Ref<D3D11::DepthStencil> depth(new D3D11::DepthStencil());
    ASSERT_TRUE(depth->Create(kSize, kSize, Gpu::FORMAT_D32_FLOAT, 1));
    D3D11::RenderTarget* output = m_target;
    m_device->PushRenderTargets(&output, 1, depth.Get(), false);
    depth->Clear(1.0f);
    m_target->Clear(0, 0, 0, 1);
    const float red[4] = {1, 0, 0, 1};
    Matrix44 near = Scale(0.5f);
    near.m[3][2] = 1.0f;
    renderer->DrawBox(m_context.get(), near, red);
    Matrix44 far = Scale(5.0f);
    far.m[3][2] = 5.0f;
    renderer->DrawPart(m_context.get(), far, 18, true, 0);
    EXPECT_PRED3(NearBy, Pixel(ReadPixels(), 32, 32), (Rgba{255, 38, 31, 255}), 3) << Pixel(ReadPixels(), 32, 32);
    m_device->PopRenderTargets();

    // Two views: drawn twice, each into half the viewport's width.
    m_target->Clear(0, 0, 0, 1);
    Fwd::MultiViewState& views = m_context->m_activeViewState;
    views.m_viewCount = 2;
    for (int v = 0; v < 2; ++v) views.m_projections[v] = m_camera->m_projection;
    const int before = renderer->GetDrawCount();
    renderer->DrawPart(m_context.get(), Scale(5.0f), 18, true, 0);
    views.m_viewCount = 0;
    EXPECT_EQ(renderer->GetDrawCount(), before + 2);
    const std::vector<Rgba> pixels = ReadPixels();
    EXPECT_PRED3(NearBy, Pixel(pixels, 16, 32), (Rgba{255, 255, 204, 255}), 1) << Pixel(pixels, 16, 32);
    EXPECT_PRED3(NearBy, Pixel(pixels, 48, 32), (Rgba{255, 255, 204, 255}), 1) << Pixel(pixels, 48, 32);
    EXPECT_PRED3(NearBy, Pixel(pixels, 32, 32), (Rgba{0, 0, 0, 255}), 0) << "between the two views";

    // The variant that tests against the scene's depth compiles too.
    ASSERT_NE(renderer->GetGizmoShader(), nullptr);
    Fwd::ShaderPermutationKey key;
    key.m_customMask = 1;
    Fwd::ShaderPermutation* depthTested = renderer->GetGizmoShader()->GetPermutation(key);
    ASSERT_NE(depthTested, nullptr);
    EXPECT_NE(depthTested->GetTechniqueForPass(0), nullptr);
}

TEST_F(EditorObjectRendererGpuTest, TheSceneDepthHidesTheSolidPartUnlessTheFlagsTurnItOff)
{
    // The first layer's multisampled depth: the part (depth 0.5) lies in
    // front of a scene at 1 and behind one at 0.01. Without the scene's
    // depth the faint pass alone shows: 0.15 of the highlight over black.
    Tessarine::Core::Ref<D3D11::DepthStencil> sceneDepth(new D3D11::DepthStencil());
    ASSERT_TRUE(sceneDepth->Create(kSize, kSize, Gpu::FORMAT_D32_FLOAT, 4));
    ASSERT_GT(m_manager->GetRenderLayerCount(), 0);
    Fwd::RenderLayer& layer = *m_manager->GetRenderLayer(0);
    D3D11::DepthStencil* const ownDepth = layer.m_depthStencil;
    layer.m_depthStencil = sceneDepth.Get();
    auto renderer = Tessarine::Core::Ref<Fwd::EditorObjectRenderer>(new Fwd::EditorObjectRenderer());
    Matrix44 placed = Scale(5.0f);
    placed.m[3][2] = 5.0f;
    struct Case {
        float sceneDepth;
        int32_t flags;
        Rgba expected;
    } cases[] = {{1.0f, 0, {255, 255, 204, 255}}, {0.01f, 0, {38, 38, 31, 255}}, {0.01f, 1, {255, 255, 204, 255}}};
    for (const Case& c : cases) {
        sceneDepth->Clear(c.sceneDepth);
        m_target->Clear(0, 0, 0, 1);
        renderer->DrawPart(m_context.get(), placed, 18, true, c.flags);
        EXPECT_PRED3(NearBy, Pixel(ReadPixels(), 32, 32), c.expected, 3)
            << c.sceneDepth << ", flags " << c.flags << ": " << Pixel(ReadPixels(), 32, 32);
    }
    layer.m_depthStencil = ownDepth;
}

TEST_F(EditorObjectRendererGpuTest, EveryPartWithAMeshDrawsAndIsHitOnItsOwnTriangles)
{
    auto renderer = Tessarine::Core::Ref<Fwd::EditorObjectRenderer>(new Fwd::EditorObjectRenderer());
    // Turned about X and Y so that no flat part faces the camera edge-on.
    auto rotation = [](int axis, float angle) {
        Matrix44 r;
        const int a = (axis + 1) % 3, b = (axis + 2) % 3;
        r.m[a][a] = r.m[b][b] = std::cos(angle);
        r.m[a][b] = std::sin(angle);
        r.m[b][a] = -std::sin(angle);
        return r;
    };
    Matrix44 tilted = rotation(0, 0.5f) * rotation(1, 0.6f) * Scale(0.9f);
    tilted.m[3][2] = 2.0f;
    for (int32_t part = 0; part < Fwd::EditorObjectRenderer::kPartCount; ++part) {
        const Fwd::ManipulatorMesh* mesh = renderer->GetPartMesh(part);
        if (!mesh) continue;
        m_target->Clear(0, 0, 0, 1);
        renderer->DrawPart(m_context.get(), tilted, part, false, 0);
        EXPECT_LT(CountNear(ReadPixels(), Rgba{0, 0, 0, 255}, 0, 0, kSize, kSize, 0), size_t(kSize) * kSize)
            << "part " << part << " drew nothing";
        // The centre of its first triangle, projected, is a hit.
        float centre[2] = {0, 0};
        for (int k = 0; k < 3; ++k) {
            const float* p = &mesh->m_positions[size_t(mesh->m_indices[size_t(k)]) * 3];
            for (int axis = 0; axis < 2; ++axis)
                centre[axis] += (p[0] * tilted.m[0][axis] + p[1] * tilted.m[1][axis] + p[2] * tilted.m[2][axis] +
                                 tilted.m[3][axis]) / 3.0f;
        }
        EXPECT_TRUE(renderer->HitTestPart(m_context.get(), Vector2(centre[0], centre[1]), tilted, part, 0)) << part;
    }
}

TEST_F(EditorObjectRendererGpuTest, HitTestsKeepAnEdgeMargin)
{
    auto renderer = Tessarine::Core::Ref<Fwd::EditorObjectRenderer>(new Fwd::EditorObjectRenderer());
    for (int32_t part = 0; part < Fwd::EditorObjectRenderer::kPartCount; ++part) {
        const bool built = part >= 3 && part != 38 && part != 39;
        EXPECT_EQ(renderer->GetPartMesh(part) != nullptr, built) << part;
    }
    // The X move arrow's stem: x 0.15..0.8, y within +-0.015 on screen.
    struct Case {
        int32_t part;
        float x, y;
        bool hit;
    };
    const Case cases[] = {
        {3, 0.5f, 0.0f, true},             // on the stem
        {3, 0.5f, 0.015f + 0.02f, true},   // 0.02 outside an edge
        {3, 0.5f, 0.015f + 0.04f, false},  // 0.04 outside
        {3, 0.05f, 0.0f, false},           // before the stem starts
        {4, 0.0f, 0.5f, true},             // the Y arrow
        {4, 0.5f, 0.0f, false},
        {2, 0.5f, 0.0f, false},            // no mesh: never hits
        {-1, 0.5f, 0.0f, false},
        {50, 0.5f, 0.0f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(renderer->HitTestPart(m_context.get(), Vector2(c.x, c.y), Matrix44(), c.part, 0), c.hit)
            << c.part << " at " << c.x << ", " << c.y;
}

// The scene's editor overlay: the ground grid of the view mode drawn over
// the frame through the scene's own renderer, and nothing without the flag.
using EditorOverlayGpuTest = SceneFrameFixture;

TEST_F(EditorOverlayGpuTest, TheOverlayDrawsTheGridOfTheViewMode)
{
    struct Case {
        uint8_t overlay;
        int32_t viewMode;
        bool grid;
    };
    // Mode 2 lays the grid in the XY plane the camera looks at; mode 1 in
    // XZ, seen edge-on as the one row y = 0.
    for (const Case& c : {Case{0, 2, false}, Case{1, 2, true}, Case{1, 1, false}}) {
        SCOPED_TRACE(int(c.overlay) * 10 + c.viewMode);
        Fwd::Scene scene;
        ASSERT_NE(scene.GetEditorObjectRenderer(), nullptr);
        EXPECT_EQ(scene.GetEditorRenderer(), scene.GetEditorObjectRenderer());
        scene.GetRoot()->AddChild(&m_camera2);
        scene.m_clearBackground = 1;
        scene.m_editorOverlay = c.overlay;
        scene.m_editorViewMode = c.viewMode;
        const std::vector<Rgba> pixels = Render(scene);
        // Grid lines every half unit: x = 0 is column 32; x = -0.25 (column 24) is between lines.
        const size_t onLine = kSize - CountNear(pixels, Rgba{0, 0, 0, 255}, 31, 0, 33, kSize, 0) / 2;
        const size_t between = kSize - CountNear(pixels, Rgba{0, 0, 0, 255}, 24, 0, 25, kSize, 0);
        EXPECT_EQ(onLine > size_t(kSize) / 2, c.grid) << onLine;
        EXPECT_LT(between, 8u) << "only where lines cross the column";
        scene.GetRoot()->ClearChildren();
    }
}

} // namespace
