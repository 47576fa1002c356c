// The editor object renderer's GPU side: primitives and manipulator meshes
// shared by every renderer and made again after the last one goes; line
// lists longer than one buffer drawn in batches; primitives drawn once per
// view into each view's viewport; parts drawn in their colour or the
// highlight; part hit tests with their edge margin.

#include "FwdTestSupport.h"
#include "SceneTestNodes.h"

#include "fwd/EditorManipulatorMeshes.h"
#include "fwd/EditorObjectRenderer.h"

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

TEST_F(EditorObjectRendererGpuTest, HitTestsKeepAnEdgeMargin)
{
    auto renderer = Tessarine::Core::Ref<Fwd::EditorObjectRenderer>(new Fwd::EditorObjectRenderer());
    for (int32_t part = 0; part < Fwd::EditorObjectRenderer::kPartCount; ++part) {
        const bool built = (part >= 3 && part <= 18) || (part >= 31 && part <= 37);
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
