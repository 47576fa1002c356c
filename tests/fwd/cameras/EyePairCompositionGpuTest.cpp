// What the stereo, headset and UV cameras make of their layer's resolved
// output: the stereo camera's five layouts of a left and a right view (and
// the conversion to display values, done once), the headset camera's
// stretch of eyes drawn below full size back over their cells, and the UV
// camera's spread of covered texels into the empty gutter, one texel a
// pass, at most 64.
#include "FwdTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "fwd/cameras/HMDCameraNode.h"
#include "fwd/cameras/StereoCameraNode.h"
#include "fwd/cameras/UVCameraNode.h"
#include "fwd/render/RenderLayer.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

// Four bytes in the order of FORMAT_R8G8B8A8_UNORM, so MakeLayer can upload a vector of them as it
// stands. Another member or another order would break the row pitch of width * 4.
struct CamBColour {
    uint8_t r, g, b, a;
};

class EyePairCompositionGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        // The cameras under test get only the context and the manager, so the frame size and the
        // manager must be in the context before a resolve.
        m_context->m_frameWidth = m_context->m_frameHeight = kSize;
        m_context->m_renderManager = m_manager;
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after a failed SetUp, when there may be no manager.
        if (m_manager) {
            // The manager holds a plain pointer to m_ownLayer, so its frame is emptied before the
            // layer is destroyed. The colour flags that tests set are put back as well.
            m_manager->ResetFrame();
            m_manager->m_linearColour = 0;
            m_manager->m_linearToGammaPending = false;
        }
        m_ownLayer.reset();
        FwdGpuFixture::TearDown();
    }

    // A layer whose resolved output (borrowed from the cache) holds the
    // given texels, width x height, row 0 at the top; its views are two
    // cells of cellWidth x cellHeight, each drawn over drawnWidth x
    // drawnHeight from its cell's corner.
    Fwd::RenderLayer* MakeLayer(uint32_t width, uint32_t height, const std::vector<CamBColour>& texels,
                                float drawnWidth, float drawnHeight, uint32_t cellWidth, uint32_t cellHeight)
    {
        // The layer of an earlier call is destroyed by the assignment below, so the manager has to
        // forget it first. A pointer returned by MakeLayer is therefore good only until the next
        // call or TearDown.
        m_manager->ResetFrame();
        m_ownLayer = std::make_unique<Fwd::RenderLayer>();
        D3D11::RenderTarget* output = m_device->GetRenderTargetCache()->GetRenderTarget(
            int32_t(width), int32_t(height), Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        // ASSERT_NE cannot be used in a function that returns a value, so the failure is recorded
        // here and the null result makes the caller's own assertion end the test.
        EXPECT_NE(output, nullptr);
        if (!output) return nullptr;
        // The row pitch is width * 4 bytes with no padding, so texels must hold at least width *
        // height entries.
        Context()->UpdateSubresource(output->GetTexture()->GetTexture(), 0, nullptr, texels.data(), width * 4, 0);
        m_ownLayer->m_compositionBuffer = output;
        Fwd::MultiViewState& views = m_ownLayer->m_viewState;
        views.m_viewCount = 2;
        views.m_viewWidth = cellWidth;
        views.m_viewHeight = cellHeight;
        // The second view starts where the first one ends, at drawnWidth. Eyes drawn 8 wide lie at
        // x = 0 and x = 8, even when the cells are 16 wide.
        for (int i = 0; i < 2; ++i) views.m_viewports[i] = {float(i) * drawnWidth, 0, drawnWidth, drawnHeight, 0, 1};
        m_manager->AddRenderLayer(m_ownLayer.get());
        // ResolveRenderLayer takes no layer argument; the layer reaches it by way of the manager's
        // list and this pointer.
        m_context->m_currentRenderLayer = m_ownLayer.get();
        return m_ownLayer.get();
    }

    static std::vector<CamBColour> Halves(uint32_t width, uint32_t height, CamBColour left, CamBColour right)
    {
        // Rows are appended from the top, giving the index y * width + x that the tests use. With
        // a width of 32, columns 0 to 15 are left and 16 to 31 right.
        std::vector<CamBColour> texels;
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) texels.push_back(x < width / 2 ? left : right);
        return texels;
    }

    static void ExpectNear(const Rgba& actual, int r, int g, int b, int a, int tolerance, const std::string& what)
    {
        // One expectation covers the four channels, so a wrong pixel gives one message with its
        // full colour. It is not fatal, and the remaining pixels are still compared.
        EXPECT_TRUE(std::abs(actual.r - r) <= tolerance && std::abs(actual.g - g) <= tolerance &&
                    std::abs(actual.b - b) <= tolerance && std::abs(actual.a - a) <= tolerance)
            << what << ": " << actual.r << "," << actual.g << "," << actual.b << "," << actual.a << " wanted " << r
            << "," << g << "," << b << "," << a;
    }

    // The only owner of the layer; the manager and the context merely point to it.
    std::unique_ptr<Fwd::RenderLayer> m_ownLayer;
};

constexpr uint32_t kCamBCell = 16, kCamBHeight = 8;
// The two colours differ in red, green and blue, so a swapped view or a channel taken from the
// wrong eye shows in any layout.
constexpr CamBColour kCamBLeft{200, 40, 100, 255};
constexpr CamBColour kCamBRight{30, 180, 220, 255};

TEST_F(EyePairCompositionGpuTest, StereoLayouts)
{
    // Lambdas without captures convert to the plain function pointer in Case. The anaglyph case
    // expects red from the left view and the rest from the right: 200, 180, 220.
    auto left = [](uint32_t, uint32_t) { return kCamBLeft; };
    auto right = [](uint32_t, uint32_t) { return kCamBRight; };
    struct Case {
        const char* name;
        int32_t mode;
        CamBColour (*expected)(uint32_t x, uint32_t y);
    } cases[] = {
        {"side by side", 0, [](uint32_t x, uint32_t) { return x < kCamBCell ? kCamBLeft : kCamBRight; }},
        {"view left", 1, left},
        {"view right", 2, right},
        {"anaglyph", 3,
         [](uint32_t, uint32_t) { return CamBColour{kCamBLeft.r, kCamBRight.g, kCamBRight.b, 255}; }},
        {"checkerboard", 4, [](uint32_t x, uint32_t y) { return (x + y) % 2 == 0 ? kCamBLeft : kCamBRight; }},
        {"unknown mode: cleared", 9, [](uint32_t, uint32_t) { return CamBColour{0, 0, 0, 0}; }},
    };
    // One camera serves the whole table, so a layout must not depend on the mode resolved before
    // it.
    Fwd::StereoCameraNode camera;
    ASSERT_NE(camera.GetDefaultShader(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fwd::RenderLayer* layer =
            MakeLayer(2 * kCamBCell, kCamBHeight, Halves(2 * kCamBCell, kCamBHeight, kCamBLeft, kCamBRight),
                      float(kCamBCell), float(kCamBHeight), kCamBCell, kCamBHeight);
        ASSERT_NE(layer, nullptr);
        D3D11::RenderTarget* before = layer->GetCompositionBuffer();
        camera.m_outputMode = c.mode;
        camera.ResolveRenderLayer(m_context.get(), m_manager);
        // Side by side looks just like the input, so the pixels alone could not tell a resolve
        // from doing nothing. The changed buffer does, and this holds for the unknown mode too.
        ASSERT_NE(layer->GetCompositionBuffer(), before) << "a new output";
        const std::vector<Rgba> pixels = ReadPixels(layer->GetCompositionBuffer());
        ASSERT_EQ(pixels.size(), size_t(2 * kCamBCell * kCamBHeight));
        for (uint32_t y = 0; y < kCamBHeight; ++y)
            for (uint32_t x = 0; x < 2 * kCamBCell; ++x) {
                const CamBColour e = c.expected(x, y);
                // A difference of 1 is allowed for rounding to 8 bits.
                ExpectNear(pixels[y * 2 * kCamBCell + x], e.r, e.g, e.b, e.a, 1,
                           "pixel " + std::to_string(x) + "," + std::to_string(y));
            }
    }
}

TEST_F(EyePairCompositionGpuTest, StereoLeavesALayerNotDrawnAsAnEyePairAsItIs)
{
    Fwd::StereoCameraNode camera;
    Fwd::RenderLayer* layer =
        MakeLayer(2 * kCamBCell, kCamBHeight, Halves(2 * kCamBCell, kCamBHeight, kCamBLeft, kCamBRight),
                  float(kCamBCell), float(kCamBHeight), kCamBCell, kCamBHeight);
    ASSERT_NE(layer, nullptr);
    // MakeLayer sets two views; with the count at 0 the layer no longer counts as an eye pair. The
    // same buffer must remain, and its texel must match with no tolerance.
    layer->m_viewState.m_viewCount = 0;
    D3D11::RenderTarget* before = layer->GetCompositionBuffer();
    camera.ResolveRenderLayer(m_context.get(), m_manager);
    EXPECT_EQ(layer->GetCompositionBuffer(), before);
    const std::vector<Rgba> pixels = ReadPixels(before);
    ExpectNear(pixels[2], kCamBLeft.r, kCamBLeft.g, kCamBLeft.b, 255, 0, "as rendered");
}

TEST_F(EyePairCompositionGpuTest, StereoConvertsLinearColourOnceWhenTheRendererWaits)
{
    struct Case {
        bool linear, pending;
        bool converted;
    } cases[] = {{true, true, true}, {true, false, false}, {false, false, false}};
    Fwd::StereoCameraNode camera;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("linear ") + (c.linear ? "on" : "off") + ", pending " + (c.pending ? "on" : "off"));
        Fwd::RenderLayer* layer =
            MakeLayer(2 * kCamBCell, kCamBHeight, Halves(2 * kCamBCell, kCamBHeight, kCamBLeft, kCamBRight),
                      float(kCamBCell), float(kCamBHeight), kCamBCell, kCamBHeight);
        ASSERT_NE(layer, nullptr);
        // Set again for each case, because a resolve clears the pending flag and the same manager
        // serves the next case.
        m_manager->m_linearColour = c.linear ? 1 : 0;
        m_manager->m_linearToGammaPending = c.pending;
        camera.ResolveRenderLayer(m_context.get(), m_manager);
        EXPECT_FALSE(m_manager->m_linearToGammaPending) << "the renderer does not convert again";
        const std::vector<Rgba> pixels = ReadPixels(layer->GetCompositionBuffer());
        auto display = [&](uint8_t v) {
            // Worked through, 200 becomes 228 and 40 becomes 110. Converting twice would turn 200
            // into 242, far outside the tolerance of 2.
            return c.converted ? int(std::lround(255.0 * std::pow(v / 255.0, 1.0 / 2.2))) : int(v);
        };
        // Row 3, column 2 of the left half; the next check reads column 18, the same place in the
        // right half. Both are away from the seam between the eyes.
        ExpectNear(pixels[3 * 2 * kCamBCell + 2], display(kCamBLeft.r), display(kCamBLeft.g), display(kCamBLeft.b),
                   255, 2, "left");
        ExpectNear(pixels[3 * 2 * kCamBCell + kCamBCell + 2], display(kCamBRight.r), display(kCamBRight.g),
                   display(kCamBRight.b), 255, 2, "right");
    }
}

TEST_F(EyePairCompositionGpuTest, HeadsetStretchesEyesDrawnBelowFullSize)
{
    // Eyes drawn at half size in the top-left corner of their cells.
    const uint32_t width = 2 * kCamBCell, height = kCamBHeight;
    // The eyes fill rows 0 to 3, the left one in columns 0 to 7 and the right one in columns 8 to
    // 15. The rest stays transparent, so texels read from outside an eye would show.
    std::vector<CamBColour> texels(size_t(width) * height, CamBColour{0, 0, 0, 0});
    for (uint32_t y = 0; y < height / 2; ++y)
        for (uint32_t x = 0; x < kCamBCell; ++x)
            texels[y * width + x] = x < kCamBCell / 2 ? kCamBLeft : kCamBRight;

    Fwd::HMDCameraNode camera;
    // Full size: nothing to stretch, the output stays as it is.
    Fwd::RenderLayer* full = MakeLayer(width, height, texels, float(kCamBCell), float(kCamBHeight), kCamBCell,
                                       kCamBHeight);
    ASSERT_NE(full, nullptr);
    D3D11::RenderTarget* before = full->GetCompositionBuffer();
    camera.ResolveRenderLayer(m_context.get(), m_manager);
    // The drawn size equals the cell size here, and that comparison alone decides: the texels are
    // the same as in the half-size cases below.
    EXPECT_EQ(full->GetCompositionBuffer(), before);

    // Half size, as display values and as linear colour that the renderer
    // still waits to convert (the stretch converts it, once).
    for (bool linear : {false, true}) {
        SCOPED_TRACE(linear ? "linear" : "display values");
        Fwd::RenderLayer* half = MakeLayer(width, height, texels, float(kCamBCell / 2), float(kCamBHeight / 2),
                                           kCamBCell, kCamBHeight);
        ASSERT_NE(half, nullptr);
        m_manager->m_linearColour = linear ? 1 : 0;
        m_manager->m_linearToGammaPending = linear;
        // The layer is a new one, so the buffer to compare with is taken again before the resolve.
        before = half->GetCompositionBuffer();
        camera.ResolveRenderLayer(m_context.get(), m_manager);
        ASSERT_NE(half->GetCompositionBuffer(), before);
        EXPECT_FALSE(m_manager->m_linearToGammaPending);
        auto display = [&](uint8_t v) {
            return linear ? int(std::lround(255.0 * std::pow(v / 255.0, 1.0 / 2.2))) : int(v);
        };
        const std::vector<Rgba> pixels = ReadPixels(half->GetCompositionBuffer());
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                // Each 8 x 4 eye must fill its 16 x 8 cell. The pixels at the seam, columns 15 and
                // 16, are compared too, so blending with the other eye or with the empty texels
                // would fail.
                const CamBColour e = x < kCamBCell ? kCamBLeft : kCamBRight;
                ExpectNear(pixels[y * width + x], display(e.r), display(e.g), display(e.b), e.a, 2,
                           "pixel " + std::to_string(x) + "," + std::to_string(y));
            }
    }
}

TEST_F(EyePairCompositionGpuTest, UVGutterGrowsOneTexelAPassUpTo64)
{
    // From texel 80 the furthest probe, 65 away, ends at 15 or 145 and stays inside the 160
    // texels, so the limit of 64 can be seen from both sides.
    constexpr uint32_t kSide = 160, kAt = 80;
    std::vector<CamBColour> texels(size_t(kSide) * kSide, CamBColour{0, 0, 0, 0});
    // A single covered texel: whatever is covered afterwards can only have spread from here. Alpha
    // 255 marks it as covered against the zeros around it.
    texels[kAt * kSide + kAt] = CamBColour{255, 128, 0, 255};
    struct Case {
        int32_t border;
        int32_t reach; // the Chebyshev distance covered after the passes
    } cases[] = {{0, 0}, {3, 3}, {100, 64}};
    Fwd::UVCameraNode camera;
    for (const Case& c : cases) {
        SCOPED_TRACE("border " + std::to_string(c.border));
        Fwd::RenderLayer* layer = MakeLayer(kSide, kSide, texels, float(kSide), float(kSide), kSide, kSide);
        ASSERT_NE(layer, nullptr);
        D3D11::RenderTarget* before = layer->GetCompositionBuffer();
        camera.m_uvBorderPixels = c.border;
        camera.ResolveRenderLayer(m_context.get(), m_manager);
        // Without a border there is nothing to spread and the layer keeps its buffer; with one it
        // must receive another.
        EXPECT_EQ(layer->GetCompositionBuffer() == before, c.border == 0);
        const std::vector<Rgba> pixels = ReadPixels(layer->GetCompositionBuffer());
        // Along a row, a column and a diagonal: covered up to the reach.
        for (int32_t d = 0; d <= c.reach + 1 && int32_t(kAt) + d < int32_t(kSide); ++d) {
            const bool covered = d <= c.reach;
            // The diagonal is covered as far as the row and the column, because a pass also
            // spreads to diagonal neighbours.
            for (const auto& [x, y] : {std::pair<int32_t, int32_t>{int32_t(kAt) + d, int32_t(kAt)},
                                      {int32_t(kAt), int32_t(kAt) - d},
                                      {int32_t(kAt) - d, int32_t(kAt) + d}}) {
                const Rgba& p = pixels[size_t(y) * kSide + size_t(x)];
                if (covered)
                    ExpectNear(p, 255, 128, 0, 255, 1, "at " + std::to_string(x) + "," + std::to_string(y));
                else
                    EXPECT_EQ(p.a, 0) << "beyond the reach at " << x << "," << y;
            }
        }
    }
}

} // namespace
