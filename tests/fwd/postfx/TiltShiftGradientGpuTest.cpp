// "Tilt Shift" and "Gradient 2D": the tilt-shift gather (mode 0) against a
// CPU 64-tap reference with the default gradient and with a linked radial
// gradient node; a zero gradient leaving the image as it is in the blur and
// sprite modes; the sprite pyramid spreading a blurred highlight and keeping
// a sharp one; the gradient display (mode 2) of the default gradient and of
// a hidden gradient node;
// the gradient node's timed ramp fade and range clamps as tables; its
// object shading of a surface-colour buffer, linear and radial. A tilt-shift
// node built before the render device goes without its effect, and says so.
#include "FwdTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/postfx/Gradient2DNode.h"
#include "fwd/postfx/TiltShiftPostProcess.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

using namespace TessTest;

namespace {

using TiltRgba = std::array<float, 4>;

// The 2:1 shape is deliberate work for the tests: anything that mixes up width and height in the
// blur radius or the gradient shows at once. Images are row-major, so texel (x, y) is at y * 64 +
// x, and 2048 entries make one image.
constexpr int kTiltWidth = 64, kTiltHeight = 32;

// A smooth pattern with sharp edges: diagonal stripes over a ramp.
std::vector<TiltRgba> TiltPattern()
{
    std::vector<TiltRgba> image(size_t(kTiltWidth * kTiltHeight));
    for (int y = 0; y < kTiltHeight; ++y)
        for (int x = 0; x < kTiltWidth; ++x) {
            // Bands run along x + y, four pixels bright and four dark: sums 0 to 3 are bright, 4
            // to 7 dark, 8 to 11 bright again. Red and alpha both jump at the edges, while green
            // and blue ramp across and down, so a shifted or swapped tap changes at least one
            // channel.
            const bool stripe = ((x + y) / 4) % 2 == 0;
            image[size_t(y * kTiltWidth + x)] = {stripe ? 0.9f : 0.1f, float(x) / kTiltWidth, float(y) / kTiltHeight,
                                                 stripe ? 1.0f : 0.5f};
        }
    return image;
}

// Bilinear, clamped to the edge, at texture coordinates uv.
TiltRgba TiltSample(const std::vector<TiltRgba>& image, float u, float v)
{
    // Texel centres sit at half-integers, so taking off a half puts them on whole numbers: u = 0.5
    // / 64 gives x = 0 with no blending.
    const float x = u * kTiltWidth - 0.5f, y = v * kTiltHeight - 0.5f;
    // floor, not a cast, because x can be negative. At u = 0, x is -0.5, which floors to -1 with
    // fx = 0.5; both columns then clamp to 0 and the edge texel comes back. Truncation would give
    // column 0 and a negative weight.
    const float x0 = std::floor(x), y0 = std::floor(y);
    const float fx = x - x0, fy = y - y0;
    auto at = [&](int xi, int yi) {
        xi = std::clamp(xi, 0, kTiltWidth - 1);
        yi = std::clamp(yi, 0, kTiltHeight - 1);
        return image[size_t(yi * kTiltWidth + xi)];
    };
    const int ix = int(x0), iy = int(y0);
    TiltRgba out;
    for (size_t c = 0; c < 4; ++c)
        out[c] = (at(ix, iy)[c] * (1 - fx) + at(ix + 1, iy)[c] * fx) * (1 - fy)
                 + (at(ix, iy + 1)[c] * (1 - fx) + at(ix + 1, iy + 1)[c] * fx) * fy;
    return out;
}

// The gradient of the effect at uv: linear |y| or radial |(x, y)| of the
// point in the gradient's space, mapped through the ranges and colours.
struct TiltGradient {
    // The defaults describe the gradient the effect is expected to use when no node is linked:
    // linear, black on the middle row, white at the top and bottom. The test tables fill this
    // struct by position, so the field order matters.
    bool linear = true;
    float inner = 0, outer = 1, power = 1;
    float colour0 = 0, colour1 = 1; // grey levels
    float scale = 1;                // the gradient node's uniform scale
    float Value(float u, float v) const
    {
        // Maps uv to -1..1 with y pointing up. A larger scale widens the gradient: with scale 1.5
        // the image's side edge lies at 1 / 1.5 = 0.667.
        const float x = (2 * u - 1) / scale, y = (1 - 2 * v) / scale;
        const float d = linear ? std::fabs(y) : std::sqrt(x * x + y * y);
        // The clamp comes before the power so that the base is never negative. With inner 0.2,
        // outer 0.9 and power 2, a distance of 0.55 gives (0.35 / 0.7) squared = 0.25. Outer must
        // differ from inner here, since this model does not repeat the node's range clamp.
        const float t = std::pow(std::clamp((d - inner) / (outer - inner), 0.0f, 1.0f), power);
        return colour0 + t * (colour1 - colour0);
    }
};

// The tilt-shift gather of one pixel, blended with blend mode 1 (mix).
TiltRgba TiltReference(const std::vector<TiltRgba>& image, const TiltGradient& gradient, int px, int py, float blurSize,
                       float amount)
{
    const float u = (px + 0.5f) / kTiltWidth, v = (py + 0.5f) / kTiltHeight;
    const float a = gradient.Value(u, v);
    const float blur = kTiltHeight * blurSize;
    // The blur length is a share of the height, and dividing it by each side turns it into uv, so
    // the taps cover a circle in pixels. With blurSize 0.2 and a = 1 the radius is 6.4 pixels: rx
    // is 0.1 and ry is 0.2.
    const float rx = a * blur / kTiltWidth, ry = a * blur / kTiltHeight;
    // The angle and the sample table come from the node's own class, so a change to either moves
    // this reference too. The comparison covers the gather, not those values.
    const float angle = Fwd::TiltShiftPostProcess::PixelAngle(px, py, kTiltWidth);
    const float s = std::sin(angle), c = std::cos(angle);
    TiltRgba sum{0, 0, 0, 0};
    for (const auto& entry : Fwd::TiltShiftPostProcess::GetSampleTable()) {
        // The tap is rotated first and scaled afterwards. As rx is half of ry, scaling first would
        // turn the circle into a skewed ellipse.
        const float ox = (entry[0] * c - entry[1] * s) * rx, oy = (entry[1] * c + entry[0] * s) * ry;
        const TiltRgba t = TiltSample(image, u + ox, v + oy);
        for (size_t k = 0; k < 4; ++k) sum[k] += t[k];
    }
    const TiltRgba centre = image[size_t(py * kTiltWidth + px)];
    TiltRgba out;
    for (size_t k = 0; k < 4; ++k) {
        // The weights add up to one: the centre counts 1 - a and the 64 taps count one each, 65 -
        // a in total. At a = 0 every tap lands on the centre and the pixel keeps its value; at a =
        // 1 the result is the plain mean of the taps.
        const float result = (centre[k] * (1 - a) + sum[k]) / (65 - a);
        // Colour mixed by the blend amount, alpha replaced by amount x result.
        out[k] = std::max(0.0f, k == 3 ? amount * result : centre[k] + amount * (result - centre[k]));
    }
    return out;
}

class TiltShiftGpuTest : public FwdGpuFixture {
protected:
    D3D11::RenderTargetCache& Cache() { return *m_device->GetRenderTargetCache(); }

    // Runs the node over the pattern; the output's texels.
    std::vector<TiltRgba> Run(Fwd::TiltShiftPostProcess& node, const std::vector<TiltRgba>& image)
    {
        // The target is lent by the cache until it is unlocked below. The float format keeps the
        // comparisons free of 8-bit rounding.
        D3D11::RenderTarget* buffer =
                Cache().GetRenderTarget(kTiltWidth, kTiltHeight, Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
        EXPECT_NE(buffer, nullptr);
        // An empty result fails the size assertion in the calling test, which stops it before it
        // indexes any texel.
        if (!buffer) return {};
        // The upload reads 32 rows of 64 texels straight from the vector, so the image must hold
        // all 2048 entries.
        Context()->UpdateSubresource(buffer->GetTexture()->GetTexture(), 0, nullptr, image.data(),
                                     kTiltWidth * sizeof(TiltRgba), 0);
        node.ProcessColourBuffer(buffer, m_context.get());
        const std::vector<uint8_t> bytes =
                ReadTexture(m_device->GetDevice(), Context(), buffer->GetTexture()->GetTexture());
        // Unlocked only after the read-back, because from here on the cache may lend the target to
        // someone else.
        Cache().UnlockRenderTarget(buffer);
        // The output has full size and starts as zeros. A read-back that is too short leaves them
        // in place, so it passes the size assertion and shows up as wrong pixels.
        std::vector<TiltRgba> out(image.size());
        if (bytes.size() >= out.size() * sizeof(TiltRgba))
            std::memcpy(out.data(), bytes.data(), out.size() * sizeof(TiltRgba));
        return out;
    }
};

TEST_F(TiltShiftGpuTest, TheBlurGathersSixtyFourRotatedTapsAsTheCpuReferenceDoes)
{
    const std::vector<TiltRgba> image = TiltPattern();
    // These settings are written out again by hand as the TiltGradient of the linked case below:
    // radial, 0.2 to 0.9, power 2, scale 1.5. Change both together. The node is declared outside
    // the loop so that it outlives each effect node linked to it.
    Fwd::Gradient2DNode radial;
    radial.m_mode = Fwd::Gradient2DNode::kRadial;
    radial.m_applyMode = Fwd::Gradient2DNode::kApplyNone;
    radial.m_innerRange.SetValue(0.2f);
    radial.m_outerRange.SetValue(0.9f);
    radial.m_falloffPower.SetValue(2.0f);
    radial.m_alpha.SetValue(1.0f);
    radial.m_worldMatrix.SetScale(1.5f, 1.5f, 1.5f);
    radial.m_endTime = 1000;
    struct Case {
        const char* name;
        bool linked;
        TiltGradient gradient;
        float blurSize, amount;
    } cases[] = {
            {"default gradient", false, {}, 0.2f, 1.0f},
            {"default gradient, half blend", false, {}, 0.3f, 0.5f},
            {"linked radial node", true, {false, 0.2f, 0.9f, 2.0f, 0.0f, 1.0f, 1.5f}, 0.25f, 1.0f},
    };
    // Each case builds a new node, so a link or blend amount from one case cannot reach the next.
    for (const Case& c : cases) {
        Fwd::TiltShiftPostProcess node;
        // The node takes its effect while it is being built, which needs the fixture's device to
        // exist by then.
        ASSERT_NE(node.GetOwnEffect(), nullptr);
        node.m_mode = Fwd::TiltShiftPostProcess::kBlur;
        node.m_blurSize.SetValue(c.blurSize);
        node.m_blendAmount.SetValue(c.amount);
        if (c.linked) node.m_gradientNode.AddLink(&radial);
        const std::vector<TiltRgba> out = Run(node, image);
        ASSERT_EQ(out.size(), image.size());
        int wrong = 0;
        float worst = 0;
        for (int y = 0; y < kTiltHeight; ++y)
            for (int x = 0; x < kTiltWidth; ++x) {
                const TiltRgba expected = TiltReference(image, c.gradient, x, y, c.blurSize, c.amount);
                for (size_t k = 0; k < 4; ++k) {
                    const float e = std::fabs(out[size_t(y * kTiltWidth + x)][k] - expected[k]);
                    worst = std::max(worst, e);
                    // Counts channels rather than pixels, so one bad pixel can add up to four. The
                    // worst difference is kept for the failure message.
                    wrong += e > 2.0f / 255.0f;
                }
            }
        EXPECT_EQ(wrong, 0) << c.name << ": worst difference " << worst * 255 << "/255";
    }
}

TEST_F(TiltShiftGpuTest, AZeroGradientLeavesTheImageAsItIsInTheBlurAndSpriteModes)
{
    const std::vector<TiltRgba> image = TiltPattern();
    Fwd::Gradient2DNode black;
    black.m_applyMode = Fwd::Gradient2DNode::kApplyNone;
    black.m_outerRange.SetValue(1.0f);
    black.m_falloffPower.SetValue(1.0f);
    // Only m_colour1 is blackened. The other end keeps the node's default, so the gradient is zero
    // everywhere only as long as that default is black.
    std::fill(black.m_colour1, black.m_colour1 + 3, 0.0f);
    black.m_endTime = 1000;
    struct Case {
        int32_t mode;
        float tolerance; // the sprite mode goes through fourth powers and back
    } cases[] = {{Fwd::TiltShiftPostProcess::kBlur, 1e-5f}, {Fwd::TiltShiftPostProcess::kSprites, 2e-3f}};
    for (const Case& c : cases) {
        Fwd::TiltShiftPostProcess node;
        node.m_mode = c.mode;
        // A blur of 0.5 reaches 16 pixels at full gradient, so any gradient above zero would
        // visibly smear the stripes.
        node.m_blurSize.SetValue(0.5f);
        node.m_maxSpriteSize.SetValue(0.3f);
        node.m_colourDifferenceThreshold.SetValue(0.05f);
        node.m_gradientNode.AddLink(&black);
        const std::vector<TiltRgba> out = Run(node, image);
        ASSERT_EQ(out.size(), image.size());
        int wrong = 0;
        for (size_t i = 0; i < image.size(); ++i)
            for (size_t k = 0; k < 3; ++k) wrong += std::fabs(out[i][k] - image[i][k]) > c.tolerance;
        // Alpha is compared for the blur mode alone. There it becomes the blend amount times the
        // result, so it survives only with an amount of 1, which the node must have by default as
        // nothing sets it here.
        if (c.mode == Fwd::TiltShiftPostProcess::kBlur)
            for (size_t i = 0; i < image.size(); ++i) wrong += std::fabs(out[i][3] - image[i][3]) > c.tolerance;
        EXPECT_EQ(wrong, 0) << "mode " << c.mode;
    }
}

TEST_F(TiltShiftGpuTest, ShowGradientDrawsTheDefaultGradientAndAHiddenNodesGradientUnblended)
{
    const std::vector<TiltRgba> image = TiltPattern();
    Fwd::Gradient2DNode hidden;
    // Hiding the node must not stop it from supplying its gradient to the effect that links to it.
    hidden.m_visible = false;
    hidden.m_applyMode = Fwd::Gradient2DNode::kApplyNone;
    hidden.m_innerRange.SetValue(0.5f);
    hidden.m_outerRange.SetValue(0.2f); // at or below inner: a hard edge at 0.5
    hidden.m_falloffPower.SetValue(1.0f);
    hidden.m_endTime = 1000;
    for (const bool linked : {false, true}) {
        Fwd::TiltShiftPostProcess node;
        node.m_mode = Fwd::TiltShiftPostProcess::kGradientOnly;
        // A quarter is chosen so that blending by mistake would leave most of the stripes in the
        // output.
        node.m_blendAmount.SetValue(0.25f); // not used by the display
        if (linked) node.m_gradientNode.AddLink(&hidden);
        const std::vector<TiltRgba> out = Run(node, image);
        ASSERT_EQ(out.size(), image.size());
        TiltGradient expected;
        if (linked) {
            expected.inner = 0.5f;
            // Outer comes out as inner plus 0.001. Row centres lie at odd multiples of 1/32, so
            // the nearest ones are 0.469, which is black, and 0.531, which is white; no row falls
            // inside the narrow ramp.
            expected.outer = 0.501f;
        }
        int wrong = 0;
        for (int y = 0; y < kTiltHeight; ++y)
            for (int x = 0; x < kTiltWidth; ++x) {
                const float g = expected.Value((x + 0.5f) / kTiltWidth, (y + 0.5f) / kTiltHeight);
                const TiltRgba& o = out[size_t(y * kTiltWidth + x)];
                // The display is opaque grey whatever the pattern holds, although the dark stripes
                // go in with an alpha of 0.5.
                wrong += std::fabs(o[0] - g) > 1e-3f || std::fabs(o[1] - g) > 1e-3f || std::fabs(o[3] - 1.0f) > 1e-6f;
            }
        EXPECT_EQ(wrong, 0) << (linked ? "hidden gradient node" : "default gradient");
    }
}

TEST_F(TiltShiftGpuTest, TheSpritePyramidSpreadsBlurredHighlightsAndKeepsSharpOnes)
{
    // The default gradient: a white dot near the top spreads into a disc,
    // one on the middle row stays a dot.
    std::vector<TiltRgba> dots(size_t(kTiltWidth * kTiltHeight), TiltRgba{0, 0, 0, 1});
    // Row 3 has a gradient of 25/32, about 0.78, so this dot is strongly blurred. Row 15, used for
    // the second dot, has 1/32, about 0.03, and stays almost sharp.
    dots[size_t(3 * kTiltWidth + 20)] = {1, 1, 1, 1};
    dots[size_t(15 * kTiltWidth + 44)] = {1, 1, 1, 1};
    Fwd::TiltShiftPostProcess node;
    node.m_mode = Fwd::TiltShiftPostProcess::kSprites;
    node.m_blurSize.SetValue(0.5f);
    node.m_maxSpriteSize.SetValue(0.3f);
    node.m_colourDifferenceThreshold.SetValue(0.05f);
    const std::vector<TiltRgba> out = Run(node, dots);
    ASSERT_EQ(out.size(), dots.size());
    auto red = [&](int x, int y) { return out[size_t(y * kTiltWidth + x)][0]; };
    // The checks below look at four pixels only, so the whole image is scanned for infinities and
    // NaNs first.
    int nonFinite = 0;
    for (const TiltRgba& t : out)
        for (float v : t) nonFinite += !std::isfinite(v);
    EXPECT_EQ(nonFinite, 0);
    EXPECT_GT(red(23, 3), 0.1f) << "beside the blurred dot";
    EXPECT_LT(red(20, 3), 0.9f) << "the blurred dot itself spreads out";
    EXPECT_GT(red(44, 15), 0.9f) << "the dot on the sharp middle row";
    EXPECT_LT(red(47, 15), 0.05f) << "beside the sharp dot";
}

// The node takes its effect only when it is built: built before the device
// it has none, and a warning names the effect.
TEST(TiltShiftBeforeTheDevice, TheNodeHasNoEffectAndARecordSaysSo)
{
    // The capture has to exist before the node, because the record is written while the node is
    // being built. This is a plain TEST without the GPU fixture, so no device is set up for it.
    TessTest::LogCapture log(true);
    Fwd::TiltShiftPostProcess node;
    EXPECT_EQ(node.GetOwnEffect(), nullptr);
    // An assertion rather than an expectation, as the next lines index the first record.
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].level, 1);
    EXPECT_EQ(log.Records()[0].message, "the effect TiltShiftShader.fx is not made: there is no render device yet");
}

TEST(Gradient2DRampFade, TheTimedFadePicksRampsAndBlendsAsTheTableSays)
{
    // The ramp index is the number of whole periods passed, modulo the ramp count, and the fade is
    // centred on the middle of the period. At 15.5 s with period 10 and duration 2, one period has
    // passed, so ramp 1 fades into 2; the window runs from 4 to 6 s and 5.5 s is 0.75 through it.
    // The blend ends a period at 1 and starts the next at 0 with the index moved on, so the
    // picture does not jump.
    struct Case {
        float time, period, duration;
        int32_t ramps, current, next;
        float blend;
    } cases[] = {
            {14.0f, 10.0f, 2.0f, 3, 1, 2, 0.0f},
            {15.0f, 10.0f, 2.0f, 3, 1, 2, 0.5f},
            {15.5f, 10.0f, 2.0f, 3, 1, 2, 0.75f},
            {16.0f, 10.0f, 2.0f, 3, 1, 2, 1.0f},
            {4.5f, 10.0f, 2.0f, 3, 0, 1, 0.25f},
            {30.0f, 10.0f, 2.0f, 3, 0, 1, 0.0f},
            {29.0f, 10.0f, 2.0f, 3, 2, 0, 1.0f},
            // A blend duration of the whole period fades across all of it.
            {12.5f, 10.0f, 10.0f, 2, 1, 0, 0.25f},
            {12.5f, 10.0f, 30.0f, 2, 1, 0, 0.25f},
            // No blend duration: a hard cut at the middle of the period.
            {14.99f, 10.0f, 0.0f, 3, 1, 2, 0.0f},
            {15.0f, 10.0f, 0.0f, 3, 1, 2, 1.0f},
            {15.01f, 10.0f, 0.0f, 3, 1, 2, 1.0f},
            {15.0f, 10.0f, -1.0f, 3, 1, 2, 1.0f},
            // Periods shorter than 0.01 s count as 0.01 s.
            {0.025f, 0.0f, 0.0f, 4, 2, 3, 1.0f},
            // One ramp fades into itself.
            {7.0f, 10.0f, 2.0f, 1, 0, 0, 1.0f},
    };
    for (const Case& c : cases) {
        const Fwd::Gradient2DNode::RampFade fade =
                Fwd::Gradient2DNode::ComputeRampFade(c.time, c.period, c.duration, c.ramps);
        EXPECT_EQ(fade.m_current, c.current) << c.time << " s, period " << c.period << ", duration " << c.duration;
        EXPECT_EQ(fade.m_next, c.next) << c.time << " s, period " << c.period << ", duration " << c.duration;
        // A duration of zero leaves a window of no width, where a plain division would give
        // infinity or NaN.
        EXPECT_TRUE(std::isfinite(fade.m_blend));
        EXPECT_NEAR(fade.m_blend, c.blend, 1e-4f) << c.time << " s, period " << c.period << ", duration " << c.duration;
    }
    // With no ramps there is no valid index, so only the blend is checked.
    const Fwd::Gradient2DNode::RampFade none = Fwd::Gradient2DNode::ComputeRampFade(5.0f, 10.0f, 2.0f, 0);
    EXPECT_EQ(none.m_blend, 0.0f);
}

TEST(Gradient2DRanges, OuterAtOrBelowInnerBecomesAHardEdgeAndThePowerStaysPositive)
{
    // Inner is raised to 0 before outer is compared with it. For -2 and -1, inner becomes 0, outer
    // is then below it and becomes 0.001; comparing first would have accepted the pair and left
    // outer under inner. The gap keeps outer - inner from being zero as a divisor.
    struct Case {
        float inner, outer, power;
        float expectedInner, expectedOuter, expectedPower;
    } cases[] = {
            {0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f},     {0.5f, 0.5f, 2.0f, 0.5f, 0.501f, 2.0f},
            {0.5f, 0.1f, 0.0f, 0.5f, 0.501f, 1e-6f},  {-0.2f, 0.5f, -3.0f, 0.0f, 0.5f, 1e-6f},
            {-2.0f, -1.0f, 1.0f, 0.0f, 0.001f, 1.0f},
    };
    for (const Case& c : cases) {
        const Fwd::Gradient2DNode::Ranges r = Fwd::Gradient2DNode::ClampRanges(c.inner, c.outer, c.power);
        EXPECT_NEAR(r.m_inner, c.expectedInner, 1e-6f) << c.inner << " " << c.outer;
        EXPECT_NEAR(r.m_outer, c.expectedOuter, 1e-6f) << c.inner << " " << c.outer;
        // The tolerance is much tighter than for the ranges because the smallest power is itself
        // 1e-6; a tolerance of that size would also accept zero.
        EXPECT_NEAR(r.m_power, c.expectedPower, 1e-9f) << c.power;
    }
}

class Gradient2DShadingGpuTest : public FwdGpuFixture {
protected:
    D3D11::RenderTargetCache& Cache() { return *m_device->GetRenderTargetCache(); }
};

TEST_F(Gradient2DShadingGpuTest, ObjectShadingTintsTheMaskedSurfaceColoursByTheGradient)
{
    // Surface colours with the object index in alpha (k / 256); without
    // "Affected Objects" links every object is tinted and alpha kept.
    std::vector<TiltRgba> surface(size_t(kTiltWidth * kTiltHeight));
    for (int y = 0; y < kTiltHeight; ++y)
        for (int x = 0; x < kTiltWidth; ++x) {
            // Multiples of 1/256 are exact in a float, so the index in alpha can be compared
            // almost to the bit after the pass.
            const int object = x < 20 ? 3 : (x < 40 ? 35 : 4);
            surface[size_t(y * kTiltWidth + x)] = {0.9f, 0.6f, 0.3f, float(object) / 256.0f};
        }
    struct Case {
        const char* name;
        int32_t mode;
    } cases[] = {{"linear", Fwd::Gradient2DNode::kLinear}, {"radial", Fwd::Gradient2DNode::kRadial}};
    for (const Case& c : cases) {
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0}, background);
        // Object shading depends on this flag; the last part of the test clears it and expects no
        // drawing.
        m_manager->m_deferredShading = true;
        m_layer->m_colourTarget = Cache().GetRenderTarget(kTiltWidth, kTiltHeight, Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
        ASSERT_NE(m_layer->m_colourTarget, nullptr);
        Context()->UpdateSubresource(m_layer->m_colourTarget->GetTexture()->GetTexture(), 0, nullptr, surface.data(),
                                     kTiltWidth * sizeof(TiltRgba), 0);
        // Unlike the linked gradients in the tilt-shift tests, this node keeps its default
        // m_applyMode, which is what lets ApplyGradient tint the surface.
        Fwd::Gradient2DNode gradient;
        gradient.m_mode = c.mode;
        gradient.m_outerRange.SetValue(1.0f);
        gradient.m_falloffPower.SetValue(1.0f);
        gradient.m_alpha.SetValue(1.0f);
        gradient.ApplyGradient(m_context.get(), m_manager);
        // The target is fetched from the layer again after the call, because the pass may leave a
        // different one there. The last check of this test relies on the same thing.
        const std::vector<uint8_t> bytes =
                ReadTexture(m_device->GetDevice(), Context(), m_layer->m_colourTarget->GetTexture()->GetTexture());
        ASSERT_GE(bytes.size(), surface.size() * sizeof(TiltRgba));
        std::vector<TiltRgba> out(surface.size());
        std::memcpy(out.data(), bytes.data(), out.size() * sizeof(TiltRgba));
        int wrong = 0;
        for (int y = 0; y < kTiltHeight; ++y)
            for (int x = 0; x < kTiltWidth; ++x) {
                // Coordinates are taken at the pixel's corner here, without the half pixel that
                // TiltReference adds. Row 16 therefore gives exactly 0 and turns black in the
                // linear case, and row 24 gives 0.5. Adding the half would shift the expected tint
                // by 1/32 vertically, far beyond the tolerance.
                const float nx = 2.0f * x / kTiltWidth - 1, ny = 2.0f * y / kTiltHeight - 1;
                const float d = c.mode == Fwd::Gradient2DNode::kLinear ? std::fabs(ny) : std::sqrt(nx * nx + ny * ny);
                // With inner 0, outer 1 and power 1 the tint is the distance itself. The clamp
                // matters in the radial corners, where the distance reaches about 1.41.
                const float tint = std::clamp(d, 0.0f, 1.0f);
                const TiltRgba& in = surface[size_t(y * kTiltWidth + x)];
                const TiltRgba& o = out[size_t(y * kTiltWidth + x)];
                for (size_t k = 0; k < 3; ++k) wrong += std::fabs(o[k] - in[k] * tint) > 1e-4f;
                wrong += std::fabs(o[3] - in[3]) > 1e-6f;
            }
        EXPECT_EQ(wrong, 0) << c.name;
    }
    // Without the deferred flag nothing is drawn.
    const float background[4] = {0, 0, 0, 1};
    BeginFrame({0}, background);
    m_manager->m_deferredShading = false;
    m_layer->m_colourTarget = Cache().GetRenderTarget(kTiltWidth, kTiltHeight, Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
    D3D11::RenderTarget* before = m_layer->m_colourTarget;
    Fwd::Gradient2DNode gradient;
    gradient.ApplyGradient(m_context.get(), m_manager);
    // An unchanged target pointer is taken as the sign that the pass did not run; the pixels are
    // not read back.
    EXPECT_EQ(m_layer->m_colourTarget, before);
}

} // namespace
