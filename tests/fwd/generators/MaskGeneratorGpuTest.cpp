// The freehand mask generator on the headless device: the anti-aliased
// fill against its CPU twin (coverage per pixel, the whole mask's sum
// against the polygon's area, a pixel cut in half by an edge), the
// non-zero rule on a figure eight and on overlapping contours, drawing
// into a target handed in (blended, not cleared), the volume emit with hard
// edges, and an outline longer than the overlay buffer drawn in parts. The
// curve mask: Hermite segments with zero tangents are straight, a curve of
// two points has no area, and keyframed points are re-sampled.
#include "FwdTestSupport.h"
#include "MaskReference.h"

#include "core/math/Vector2.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/generators/CurveMaskGeneratorNode.h"
#include "fwd/generators/FreehandMaskGeneratorNode.h"
#include "fwd/shading/ColourRampNode.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

// The red channel of half-float RGBA texture bytes.
std::vector<float> MaskRedOfHalfTexels(const std::vector<uint8_t>& bytes)
{
    std::vector<float> red;
    for (const auto& texel : HalfFloatTexels(bytes)) red.push_back(texel[0]);
    return red;
}

using MaskTexel = std::array<float, 4>;

class MaskGeneratorGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_context->BeginFrame();
        m_context->m_deltaTime = 0.04f;
        m_mask = std::make_unique<Fwd::FreehandMaskGeneratorNode>();
        m_mask->m_endTime = 1000;
        // Solid white: the red channel is the coverage.
        m_mask->m_blendMode = 0;
    }
    void TearDown() override
    {
        m_mask.reset();
        FwdGpuFixture::TearDown();
    }

    void SetContours(const std::vector<MaskContour>& contours)
    {
        m_mask->ClearContours();
        for (const MaskContour& c : contours) {
            std::vector<Tessarine::Core::Vector2> points;
            for (const MaskPoint& p : c) points.emplace_back(p.x, p.y);
            m_mask->AddContour(points.data(), uint32_t(points.size()));
        }
        m_mask->RebuildFill();
    }

    // The generated output's red channel.
    std::vector<float> GenerateCoverage(uint32_t width, uint32_t height)
    {
        m_mask->m_width = int32_t(width);
        m_mask->m_height = int32_t(height);
        m_mask->Generate(m_context.get());
        if (!m_mask->GetOutputTarget()) return {};
        return MaskRedOfHalfTexels(
            ReadTexture(m_device->GetDevice(), Context(), m_mask->GetOutputTarget()->GetTexture()->GetTexture()));
    }

    std::unique_ptr<Fwd::FreehandMaskGeneratorNode> m_mask;
};

TEST_F(MaskGeneratorGpuTest, CoverageMatchesTheCpuTwinAndSumsToTheArea)
{
    const MaskContour triangle{{0, 0}, {1, 0}, {0, 1}};
    const MaskContour square{{-0.6f, -0.6f}, {0.2f, -0.6f}, {0.2f, 0.2f}, {-0.6f, 0.2f}};
    // Crossing itself in the middle: two lobes of opposite winding.
    const MaskContour eight{{-0.8f, -0.6f}, {0.8f, 0.6f}, {0.8f, -0.6f}, {-0.8f, 0.6f}};
    // The same orientation twice, overlapping: their union.
    const MaskContour left{{-0.7f, -0.5f}, {0.1f, -0.5f}, {0.1f, 0.5f}, {-0.7f, 0.5f}};
    const MaskContour right{{-0.1f, -0.3f}, {0.7f, -0.3f}, {0.7f, 0.7f}, {-0.1f, 0.7f}};
    const struct {
        const char* what;
        std::vector<MaskContour> contours;
        uint32_t width, height;
        float area; // in pixels; 0 when the contours overlap
    } cases[] = {
        {"triangle in the upper-right quarter", {triangle}, 32, 32, 128.0f},
        {"square, clockwise", {{square[3], square[2], square[1], square[0]}}, 16, 16, 0.8f * 0.8f * 64.0f},
        {"square on a wide target", {square}, 64, 32, 0.8f * 0.8f * 512.0f},
        {"figure eight", {eight}, 32, 32, 0.0f},
        {"overlapping contours", {left, right}, 32, 32, 0.0f},
    };
    for (const auto& c : cases) {
        SetContours(c.contours);
        ASSERT_NE(m_mask->GetFillGeometry(), nullptr) << c.what;
        const std::vector<float> actual = GenerateCoverage(c.width, c.height);
        const std::vector<float> expected = MaskCoverage(c.contours, c.width, c.height);
        ASSERT_EQ(actual.size(), expected.size()) << c.what;
        // Samples that land exactly on an edge may go either way on the GPU:
        // a few 256ths per pixel, and the half-float output.
        size_t far = 0;
        double sum = 0.0;
        for (size_t i = 0; i < actual.size(); ++i) {
            sum += actual[i];
            if (std::fabs(actual[i] - expected[i]) > 4.0f / 256.0f + 2e-3f) {
                ++far;
                ADD_FAILURE() << c.what << ": pixel " << i % c.width << "," << i / c.width << " " << actual[i]
                              << " against " << expected[i];
                if (far > 4) break;
            }
        }
        if (c.area > 0.0f) {
            // The box filter keeps the area; the estimate's error is a share
            // of the edge pixels.
            const float perimeterPixels = 4.0f * std::sqrt(c.area);
            EXPECT_NEAR(sum, c.area, 0.02 * perimeterPixels) << c.what;
        }
    }
    // Both lobes of the figure eight are filled.
    SetContours({eight});
    const std::vector<float> eightCoverage = GenerateCoverage(32, 32);
    EXPECT_GT(eightCoverage[16 * 32 + 4], 0.99f) << "left lobe";
    EXPECT_GT(eightCoverage[16 * 32 + 27], 0.99f) << "right lobe";
    EXPECT_LT(eightCoverage[4 * 32 + 16], 0.01f) << "above the crossing";
}

TEST_F(MaskGeneratorGpuTest, APixelHalfCoveredByAnEdgeIsNearHalf)
{
    // The left edge at x = 0 runs through the centres of column 8 of 16:
    // pixel (8, y) spans x = 0 .. 0.125, so a vertical edge at 0.0625
    // cuts it in half.
    SetContours({{{0.0625f, -0.5f}, {0.9f, -0.5f}, {0.9f, 0.5f}, {0.0625f, 0.5f}}});
    const std::vector<float> coverage = GenerateCoverage(16, 16);
    ASSERT_EQ(coverage.size(), 256u);
    EXPECT_NEAR(coverage[8 * 16 + 8], 0.5f, 0.06f);
    EXPECT_NEAR(coverage[8 * 16 + 7], 0.0f, 1e-3f);
    EXPECT_NEAR(coverage[8 * 16 + 10], 1.0f, 1e-3f);
}

TEST_F(MaskGeneratorGpuTest, ContoursWithoutAreaLeaveNoFillAndTheOutputTransparent)
{
    const struct {
        const char* what;
        std::vector<MaskContour> contours;
    } cases[] = {
        {"none", {}},
        {"a segment", {{{0, 0}, {0.5f, 0.5f}}}},
        {"collinear points", {{{0, 0}, {0.25f, 0.25f}, {0.5f, 0.5f}}}},
        {"a single point is ignored", {{{0.5f, 0.5f}}}},
    };
    for (const auto& c : cases) {
        SetContours(c.contours);
        EXPECT_EQ(m_mask->GetFillGeometry(), nullptr) << c.what;
        const std::vector<float> coverage = GenerateCoverage(8, 8);
        for (float v : coverage) ASSERT_EQ(v, 0.0f) << c.what;
    }
    EXPECT_EQ(m_mask->GetContours().GetCount(), 0) << "a single point is no contour";
}

TEST_F(MaskGeneratorGpuTest, AHandedInTargetKeepsItsImageAndTheMaskBlendsOverIt)
{
    SetContours({{{-1, -1}, {0, -1}, {0, 1}, {-1, 1}}}); // the left half
    Tessarine::Core::Ref<D3D11::RenderTarget> target(new D3D11::RenderTarget());
    ASSERT_TRUE(target->Create(8, 4, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    const struct {
        const char* what;
        int32_t mode;
        float amount;
        Rgba inside, outside;
    } cases[] = {
        {"blended by alpha", 1, 1.0f, {255, 0, 0, 255}, {0, 255, 0, 255}},
        {"half blended", 1, 0.5f, {128, 128, 0, 255}, {0, 255, 0, 255}},
        // Solid writes (a, a, a, 1) x colour: outside the mask that is black.
        {"solid", 0, 1.0f, {255, 0, 0, 255}, {0, 0, 0, 255}},
    };
    m_mask->m_baseColour[1] = m_mask->m_baseColour[2] = 0.0f;
    for (const auto& c : cases) {
        target->Clear(0, 1, 0, 1);
        m_mask->m_blendMode = c.mode;
        m_mask->m_blendAmount.SetValue(c.amount);
        D3D11::RenderTarget* slot = target.Get();
        m_mask->Emit2D(m_context.get(), &slot);
        const std::vector<Rgba> pixels = ReadPixels(target.Get());
        EXPECT_TRUE(NearBy(pixels[1 * 8 + 1], c.inside, 2)) << c.what << ": inside " << pixels[1 * 8 + 1];
        EXPECT_TRUE(NearBy(pixels[1 * 8 + 6], c.outside, 2)) << c.what << ": outside " << pixels[1 * 8 + 6];
    }
    EXPECT_EQ(m_mask->GetOutputTarget(), nullptr);
}

TEST_F(MaskGeneratorGpuTest, TheVolumeEmitFillsEverySliceWithHardEdges)
{
    SetContours({{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}});
    Tessarine::Core::Ref<D3D11::VolumeTexture> volume(new D3D11::VolumeTexture());
    ASSERT_TRUE(volume->CreateWithRenderTargets(8, 8, 4, 1, Gpu::FORMAT_R8G8B8A8_UNORM, Gpu::FORMAT_R8G8B8A8_UNORM));
    m_mask->m_baseColour[0] = 0.25f;
    D3D11::VolumeTexture* slot = volume.Get();
    m_mask->Emit3D(m_context.get(), &slot);
    const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), volume->GetTexture(), 0);
    ASSERT_EQ(bytes.size(), size_t(8 * 8 * 4 * 4));
    for (uint32_t z = 0; z < 4; ++z)
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x) {
                const uint8_t* t = &bytes[((z * 8 + y) * 8 + x) * 4];
                const bool inside = x >= 2 && x < 6 && y >= 2 && y < 6;
                const Rgba expected = inside ? Rgba{64, 255, 255, 255} : Rgba{0, 0, 0, 0};
                ASSERT_TRUE(NearBy({t[0], t[1], t[2], t[3]}, expected, 1))
                    << "slice " << z << " texel " << x << "," << y;
            }
}

TEST_F(MaskGeneratorGpuTest, WithAColourRampInsideTakesItsLastTexelAndOutsideItsFirst)
{
    Fwd::ColourRampNode ramp;
    ramp.SetEndTime(100 * 100);
    ramp.m_numColours = 2;
    const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 0.5f};
    std::copy(red, red + 4, ramp.m_colours[0]);
    std::copy(blue, blue + 4, ramp.m_colours[1]);
    m_mask->m_colourRamp.AddLink(&ramp);
    m_mask->m_blendAmount.SetValue(0.5f);
    SetContours({{{-1, -1}, {0, -1}, {0, 1}, {-1, 1}}}); // the left half
    m_mask->m_width = 8;
    m_mask->m_height = 4;
    m_mask->Generate(m_context.get());
    ASSERT_NE(m_mask->GetOutputTarget(), nullptr);
    const std::vector<MaskTexel> texels = HalfFloatTexels(
        ReadTexture(m_device->GetDevice(), Context(), m_mask->GetOutputTarget()->GetTexture()->GetTexture()));
    const MaskTexel inside = texels[1 * 8 + 1], outside = texels[1 * 8 + 6];
    const MaskTexel expectedInside{0, 0, 1, 0.25f}, expectedOutside{1, 0, 0, 0.5f};
    for (size_t c = 0; c < 4; ++c) {
        EXPECT_NEAR(inside[c], expectedInside[c], 2e-3) << "inside, channel " << c;
        EXPECT_NEAR(outside[c], expectedOutside[c], 2e-3) << "outside, channel " << c;
    }
    m_mask->m_colourRamp.ClearLinks();
}

TEST_F(MaskGeneratorGpuTest, AnOutlineLongerThanTheOverlayBufferIsDrawnInParts)
{
    // 9,000 points on a circle: 18,000 line vertices, more than the buffer's 16,384.
    MaskContour circle;
    const uint32_t n = 9000;
    for (uint32_t i = 0; i < n; ++i) {
        const double a = 2.0 * std::numbers::pi * double(i) / double(n);
        circle.push_back({float(0.8 * std::cos(a)), float(0.8 * std::sin(a))});
    }
    SetContours({circle});
    m_target->Clear(0, 0, 0, 1);
    D3D11::RenderTarget* output = m_target;
    ASSERT_TRUE(m_device->PushRenderTargets(&output, 1, nullptr, false));
    m_mask->DrawOverlay(m_context.get());
    m_device->PopRenderTargets();
    EXPECT_EQ(m_mask->GetOverlayDrawCount(), 2u);
    const std::vector<Rgba> pixels = ReadPixels();
    // Around 345 degrees, in the second part, and around 90 degrees, in the first.
    for (const double degrees : {345.0, 90.0}) {
        const double a = degrees * std::numbers::pi / 180.0;
        const int px = int((0.8 * std::cos(a) + 1.0) * 0.5 * kSize), py = int((1.0 - 0.8 * std::sin(a)) * 0.5 * kSize);
        size_t lit = 0;
        for (int y = py - 1; y <= py + 1; ++y)
            for (int x = px - 1; x <= px + 1; ++x)
                lit += NearBy(Pixel(pixels, uint32_t(x), uint32_t(y)), Rgba{128, 128, 255, 255}, 2);
        EXPECT_GT(lit, 0u) << degrees << " degrees";
    }
}

class CurveMaskGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_context->BeginFrame();
        m_curve = std::make_unique<Fwd::CurveMaskGeneratorNode>();
        m_curve->m_endTime = 1000;
        m_curve->m_blendMode = 0;
    }
    void TearDown() override
    {
        m_curve.reset();
        FwdGpuFixture::TearDown();
    }
    void SetPoints(const std::vector<std::array<float, 4>>& points)
    {
        m_curve->ClearPoints();
        for (const auto& p : points) {
            Fwd::CurveMaskPoint* point = m_curve->AddPoint();
            point->m_x.SetValue(p[0]);
            point->m_y.SetValue(p[1]);
            point->m_tx.SetValue(p[2]);
            point->m_ty.SetValue(p[3]);
        }
    }
    std::vector<float> CurveCoverage(uint32_t width, uint32_t height)
    {
        m_curve->m_width = int32_t(width);
        m_curve->m_height = int32_t(height);
        m_curve->Generate(m_context.get());
        D3D11::RenderTarget* output = m_curve->GetOutputTarget();
        if (!output) return {};
        return MaskRedOfHalfTexels(ReadTexture(m_device->GetDevice(), Context(), output->GetTexture()->GetTexture()));
    }
    std::unique_ptr<Fwd::CurveMaskGeneratorNode> m_curve;
};

TEST_F(CurveMaskGpuTest, ZeroTangentsGiveStraightEdges)
{
    SetPoints({{0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}, {-0.5f, 0, 0, 0}});
    const std::vector<float> actual = CurveCoverage(32, 32);
    EXPECT_FALSE(m_curve->IsDirty());
    EXPECT_EQ(m_curve->GetOutline().size(), 63u);
    const std::vector<float> expected = MaskCoverage({{{0.5f, 0}, {0, 0.5f}, {-0.5f, 0}}}, 32, 32);
    ASSERT_EQ(actual.size(), expected.size());
    size_t far = 0;
    for (size_t i = 0; i < actual.size(); ++i)
        if (std::fabs(actual[i] - expected[i]) > 6.0f / 256.0f) ++far;
    EXPECT_EQ(far, 0u);
    EXPECT_GT(actual[12 * 32 + 16], 0.99f) << "inside";

    // Tangents bend the edges: the sampled outline leaves the straight line.
    SetPoints({{0.5f, 0, 0, 1}, {0, 0.5f, -1, 0}, {-0.5f, 0, 0, -1}});
    m_curve->RebuildOutline();
    float x, y;
    m_curve->Evaluate(0, 0.5f, x, y);
    EXPECT_GT(x + y, 0.5f + 0.1f) << "bulges outwards";
}

TEST_F(CurveMaskGpuTest, TwoPointsHaveNoAreaAndKeyframedPointsAreResampledEveryFrame)
{
    SetPoints({{-0.5f, 0, 0, 0}, {0.5f, 0.2f, 0, 0}});
    for (float v : CurveCoverage(8, 8)) ASSERT_EQ(v, 0.0f);
    SetPoints({{0.5f, 0}});
    for (float v : CurveCoverage(8, 8)) ASSERT_EQ(v, 0.0f);

    // A square; with the animated mark, a changed point is seen by the next
    // 2D emit without being marked dirty.
    SetPoints({{-0.5f, -0.5f, 0, 0}, {0.5f, -0.5f, 0, 0}, {0.5f, 0.5f, 0, 0}, {-0.5f, 0.5f, 0, 0}});
    m_curve->m_animated = true;
    EXPECT_GT(CurveCoverage(8, 8)[4 * 8 + 4], 0.99f);
    for (uint32_t i = 0; i < 4; ++i) {
        Fwd::CurveMaskPoint* point = m_curve->GetPoint(i);
        point->m_x.SetValue(point->m_x.GetValue() * 0.2f - 0.6f);
    }
    EXPECT_FALSE(m_curve->IsDirty());
    const std::vector<float> moved = CurveCoverage(8, 8);
    EXPECT_LT(moved[4 * 8 + 4], 0.01f) << "the square moved left";
    EXPECT_GT(moved[4 * 8 + 1], 0.3f);
    // Four envelopes a point after the base's eleven.
    Tessarine::Scenegraph::EnvelopeList envelopes;
    EXPECT_EQ(m_curve->GetEnvelopes(envelopes), 11 + 16);
}

TEST_F(CurveMaskGpuTest, TheOverlayDrawsTheCurveAndAHandleOnEveryPoint)
{
    SetPoints({{0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}, {-0.5f, -0.5f, 0, 0}});
    m_context->m_frameWidth = m_context->m_frameHeight = kSize;
    m_target->Clear(0, 0, 0, 1);
    D3D11::RenderTarget* output = m_target;
    ASSERT_TRUE(m_device->PushRenderTargets(&output, 1, nullptr, false));
    m_curve->DrawOverlay(m_context.get());
    m_device->PopRenderTargets();
    EXPECT_EQ(m_curve->GetOverlayDrawCount(), 1u) << "60 segments in one part";
    const std::vector<Rgba> pixels = ReadPixels();
    const Rgba line{128, 128, 255, 255};
    // The middle of the first segment (straight with zero tangents) and
    // the points themselves (the handles).
    for (const auto& [x, y] : {std::pair<float, float>{0.25f, 0.25f}, {0.5f, 0}, {-0.5f, -0.5f}}) {
        const int px = int((x + 1) * 0.5f * kSize), py = int((1 - y) * 0.5f * kSize);
        size_t lit = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) lit += NearBy(Pixel(pixels, uint32_t(px + dx), uint32_t(py + dy)), line, 2);
        EXPECT_GT(lit, 0u) << x << "," << y;
    }
    EXPECT_TRUE(NearBy(Pixel(pixels, 40, 50), Rgba{0, 0, 0, 255}, 0)) << "away from the curve";
}

} // namespace
