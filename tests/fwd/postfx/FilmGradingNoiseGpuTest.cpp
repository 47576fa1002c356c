// "Film Grading" and "Noise": the grade's blur taps, chromatic offsets,
// tone curve and vignette against a CPU reference with the same bilinear
// taps; its grain only statistically (sin differs between GPU and CPU in
// the last bits). Noise: the technique a setting selects, the time-filtered
// flashes against a CPU reference (integer hash, no sine), the cell and
// line structure, the lit share, the frozen pattern at rate 0, and the
// pass-through of the time-filtered mode at rate or amount 0.
#include "PostEffectTestSupport.h"

#include "fwd/postfx/FilmGradingPostProcess.h"
#include "fwd/postfxbase/NoisePostProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace TessTest;

namespace {

using Fwd::FilmGradingPostProcess;
using Fwd::NoisePostProcess;

// Bilinear, clamped sampling of one channel of a float image at (u, v).
float FgSample(const std::vector<PostTexel>& image, int w, int h, float u, float v, int channel)
{
    // Texel centres sit at half-integers, so the half is taken off first: for w = 32, u = 0.5
    // gives x = 15.5, an equal blend of texels 15 and 16.
    const float x = u * float(w) - 0.5f, y = v * float(h) - 0.5f;
    // floor, not a cast to int: u = 0 gives x = -0.5, which has to become texel -1 with fraction
    // 0.5. Truncation would give texel 0 with fraction -0.5 and extrapolate.
    const float x0 = std::floor(x), y0 = std::floor(y);
    const float fx = x - x0, fy = y - y0;
    auto at = [&](int px, int py) {
        // Clamping here, after the +1 of the neighbours, covers taps at any distance outside the
        // image: they read the nearest edge texel.
        px = std::clamp(px, 0, w - 1);
        py = std::clamp(py, 0, h - 1);
        return image[size_t(py * w + px)][size_t(channel)];
    };
    const int ix = int(x0), iy = int(y0);
    const float top = at(ix, iy) + fx * (at(ix + 1, iy) - at(ix, iy));
    const float bottom = at(ix, iy + 1) + fx * (at(ix + 1, iy + 1) - at(ix, iy + 1));
    return top + fy * (bottom - top);
}

// The subtracted E / F equals the fraction's value at x = 0 (0.004 / 0.06), so black stays exactly
// black.
float FgCurve(float x)
{
    const float A = 0.15f, B = 0.35f, C = 0.1f, D = 0.2f, E = 0.02f, F = 0.3f;
    return (x * (A * x + C * B) + D * E) / (x * (A * x + B) + D * F) - E / F;
}

float FgTone(float average, float toneGamma)
{
    // The average goes to linear light before the curve and back after it. Dividing by
    // FgCurve(3.2) makes an input of 3.2 come out as 1; an average of 1 reaches that at toneGamma
    // 1.6. The average must not be negative, or pow returns NaN.
    const float x = std::pow(average, 2.2f) * toneGamma * 2.0f;
    return std::pow(FgCurve(x) / FgCurve(3.2f), 1.0f / 2.2f);
}

// The tests fill this by position, so reordering the fields silently changes each case.
struct FgSettings {
    float blurAmount, blurScale, chromatic, vignette, toneGamma, centreX, centreY;
    int normalise;
};

// The grade of one pixel without grain.
PostTexel FgReference(const std::vector<PostTexel>& image, int w, int h, int px, int py, const FgSettings& s)
{
    // The count and step come from the node's own function, so a mistake in it would not show up
    // here; the FilmGradingTaps test checks those numbers separately.
    const FilmGradingPostProcess::Taps taps =
            FilmGradingPostProcess::ComputeTaps(s.blurScale, s.normalise != 0, uint32_t(w));
    // No half texel is added, so even the first tap falls between texels: pixel 16 of 32 gives u =
    // 0.5, which FgSample blends from texels 15 and 16. Pixel 0 maps to q = -1, while pixel 31
    // only reaches 0.9375.
    const float u = float(px) / float(w), v = float(py) / float(h);
    const float qx = u * 2 - 1, qy = v * 2 - 1;
    // The vertical centre has the opposite sign to the horizontal one: centre (0.2, 0.1) lies at
    // qx = 0.2, qy = -0.1, which is u = 0.6, v = 0.45.
    const float dx = qx - s.centreX, dy = qy + s.centreY;
    const float len = std::sqrt(dx * dx + dy * dy);
    // A unit vector from the pixel towards the centre. At the centre itself the length is nearly
    // zero, so the raw difference is used instead of dividing by it.
    const float ux = len > 1e-5f ? -dx / len : -dx, uy = len > 1e-5f ? -dy / len : -dy;
    // Blur begins at distance 1 - blurAmount and grows linearly from there. With amount 0.6 a
    // corner at distance 1.414 gets strength 1.014, and pixels within 0.4 get none.
    const float strength = std::max(len - std::clamp(1.0f - s.blurAmount, 0.0f, 1.0f), 0.0f);
    const float k = 1 + s.chromatic;
    // Red, green and blue walk the same direction with growing steps: chromatic 1 gives 1, 2, 4
    // and chromatic 0 keeps the channels together.
    const float scale[3] = {1, k, k * k};
    // The vignette is measured from the middle of the image, not from the movable blur centre.
    const float vignette = std::clamp(1.0f - (qx * qx + qy * qy) * s.vignette, 0.0f, 1.0f);
    PostTexel out{};
    for (int c = 0; c < 3; ++c) {
        float sum = 0;
        for (int i = 0; i < taps.m_count; ++i) {
            // Tap 0 stays at the pixel and the rest move towards the centre. With the default
            // settings the corner's last red tap is 19 x 1.014 / 1920, about 0.01 in uv or a third
            // of a texel at width 32; blue goes four times as far.
            const float step = float(i) * strength * taps.m_step * scale[c];
            sum += FgSample(image, w, h, u + ux * step, v + uy * step, c);
        }
        out[size_t(c)] = std::max(FgTone(sum / float(taps.m_count), s.toneGamma) * vignette, 0.0f);
    }
    // Alpha is copied from the pixel's own texel, without the blur, curve or vignette.
    out[3] = image[size_t(py * w + px)][3];
    return out;
}

// The noise amount is not set here; the grain test sets it on the node itself.
void FgApply(FilmGradingPostProcess& node, const FgSettings& s)
{
    node.m_blurAmount.SetValue(s.blurAmount);
    node.m_blurScale.SetValue(s.blurScale);
    node.m_chromaticAmount.SetValue(s.chromatic);
    node.m_vignetteWidth.SetValue(s.vignette);
    node.m_toneMapGamma.SetValue(s.toneGamma);
    node.m_centreX.SetValue(s.centreX);
    node.m_centreY.SetValue(s.centreY);
    node.m_normaliseSteps = s.normalise;
}

TEST(FilmGradingTaps, CountAndLengthFollowTheWidthUnlessNormalised)
{
    // In each row taps times step is 20 x scale / 1920, so the blur keeps its reach. Scale 10
    // would need 200 taps: the count stops at 100 and the step doubles. Scale 0 still keeps one
    // tap, so the average has a non-zero divisor.
    struct Case {
        float scale;
        bool normalised;
        uint32_t width;
        int32_t taps;
        float step; // in 1/1920ths
    } cases[] = {
            {1, true, 64, 20, 1.0f},      {1, false, 1920, 20, 1.0f}, {1, false, 3840, 40, 0.5f},
            {10, false, 1920, 100, 2.0f}, {0, false, 64, 1, 0.0f},    {3, true, 1920, 20, 3.0f},
    };
    for (const Case& c : cases) {
        const FilmGradingPostProcess::Taps t = FilmGradingPostProcess::ComputeTaps(c.scale, c.normalised, c.width);
        EXPECT_EQ(t.m_count, c.taps) << c.scale << " " << c.width;
        EXPECT_NEAR(t.m_step * 1920.0f, c.step, 1e-4f) << c.scale << " " << c.width;
    }
}

class FilmGradingGpuTest : public PostEffectGpuFixture {};

TEST_F(FilmGradingGpuTest, BlurTapsChromaticOffsetsToneAndVignetteMatchTheCpuGrade)
{
    constexpr int kW = 32, kH = 32;
    // Each colour channel varies differently, so a mixed-up offset or channel shows. Alpha is 0.75
    // rather than 1 to reveal a grade that overwrites it.
    std::vector<PostTexel> image(kW * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            image[size_t(y * kW + x)] = {0.5f + 0.4f * std::sin(x * 0.45f), 0.5f + 0.4f * std::cos(y * 0.3f + x * 0.2f),
                                         float(x + y) / float(kW + kH), 0.75f};
    const FgSettings cases[] = {
            {0.6f, 1, 1, 0, 1, 0, 0, 1},               // the defaults: 20 taps of 1/1920
            {1.0f, 40, 1, 0.5f, 1.2f, 0.2f, 0.1f, 0},  // 13 long taps towards an off-centre point
            {0.0f, 60, 0, 1.0f, 0.8f, -0.3f, 0.4f, 0}, // no blur within 1 of the centre, no chromatic split
            {0.5f, 25, 2, 0.25f, 1, 0, 0, 1},          // blue nine times as far as red
    };
    for (const FgSettings& s : cases) {
        FilmGradingPostProcess node;
        FgApply(node, s);
        const std::vector<PostTexel> out = RunFloat(node, image, kW, kH);
        ASSERT_EQ(out.size(), image.size());
        int wrong = 0;
        float worst = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const PostTexel expected = FgReference(image, kW, kH, x, y, s);
                for (int c = 0; c < 4; ++c) {
                    const float d = std::abs(out[size_t(y * kW + x)][size_t(c)] - expected[size_t(c)]);
                    worst = std::max(worst, d);
                    // Counts channel values that are off by more than two 8-bit steps; worst only
                    // feeds the failure message.
                    wrong += d > 2.0f / 255.0f;
                }
            }
        EXPECT_EQ(wrong, 0) << "blur " << s.blurAmount << " scale " << s.blurScale << ": worst " << worst;
    }
}

TEST_F(FilmGradingGpuTest, VignetteDarkensTowardsTheCornersAndGrainIsUniformOnAverage)
{
    constexpr int kW = 64, kH = 64;
    // On a flat image every tap reads 0.5, even beyond the edges, so blur and chromatic offsets
    // drop out and only tone, vignette and grain remain.
    const std::vector<PostTexel> grey(kW * kH, PostTexel{0.5f, 0.5f, 0.5f, 1});
    const float toned = FgTone(0.5f, 1.0f);
    // "Tone Map Gamma" 1 on 0.5: the curve's input is 0.5^2.2 x 2.
    EXPECT_NEAR(std::pow(0.5f, 2.2f) * 2.0f, 0.435f, 1e-3f);

    FilmGradingPostProcess node;
    FgApply(node, {0.6f, 1, 1, 0.5f, 1, 0, 0, 1});
    const std::vector<PostTexel> plain = RunFloat(node, grey, kW, kH);
    ASSERT_EQ(plain.size(), grey.size());
    // With vignette 0.5 these points run from black to untouched: (0, 0) has squared distance 2
    // and factor 0, (32, 32) has factor 1, and (16, 48) has 1 - 0.5 x 0.5 = 0.75.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{32, 32}, std::pair{63, 0}, std::pair{16, 48}}) {
        const float qx = float(x) / kW * 2 - 1, qy = float(y) / kH * 2 - 1;
        const float vignette = std::clamp(1.0f - (qx * qx + qy * qy) * 0.5f, 0.0f, 1.0f);
        EXPECT_NEAR(plain[size_t(y * kW + x)][0], toned * vignette, 1e-3f) << x << "," << y;
    }

    // Grain: g2 is uniform on [0, 0.1) per pixel, so the centre's mean
    // drops by 0.05 and its spread is 0.1 / sqrt(12).
    node.m_vignetteWidth.SetValue(0);
    node.m_noiseAmount.SetValue(1);
    m_context->m_time = 1.25f;
    const std::vector<PostTexel> grainy = RunFloat(node, grey, kW, kH);
    ASSERT_EQ(grainy.size(), grey.size());
    double sum = 0, squares = 0;
    for (const PostTexel& t : grainy) {
        // Grain darkens, so the toned grey minus the output recovers it. The toned value is about
        // 0.52, far enough above 0.1 that the clamp at 0 cannot distort the statistics.
        const double d = double(toned - t[0]);
        sum += d;
        squares += d * d;
    }
    const double mean = sum / double(grainy.size());
    const double spread = std::sqrt(squares / double(grainy.size()) - mean * mean);
    // Over 4096 pixels the mean's standard error is about 0.0005, so the tolerance allows for a
    // different sine but not for a wrong range.
    EXPECT_NEAR(mean, 0.05, 0.006);
    EXPECT_NEAR(spread, 0.1 / std::sqrt(12.0), 0.006);
    // The grain follows the current time; without it the image is static.
    m_context->m_time = 2.5f;
    EXPECT_NE(RunFloat(node, grey, kW, kH), grainy);
    node.m_noiseAmount.SetValue(0);
    const std::vector<PostTexel> still = RunFloat(node, grey, kW, kH);
    m_context->m_time = 7.0f;
    EXPECT_EQ(RunFloat(node, grey, kW, kH), still);
}

// The integer hash of the noise cells.
uint32_t NzHash(uint32_t n)
{
    // Unsigned arithmetic wraps modulo 2^32 by definition, which the hash relies on. The mask
    // keeps 31 bits, so dividing by 2^31 in NzFlash gives a value from 0 to 1.
    const uint32_t m = (n << 13) ^ n;
    return (m * (m * m * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
}

// The time-filtered flash of the pixel.
float NzFlash(int x, int y, uint32_t width, float scale, float amount, float rate, float attack, float decay,
              float time)
{
    // Pixels whose scaled coordinates truncate to the same integers share a cell: at scale 0.25,
    // columns 0 to 3 are cell 0.
    const int cx = int(float(x) * scale), cy = int(float(y) * scale);
    const float ha = float(NzHash(uint32_t(cx) * width + uint32_t(cy))) / 2147483648.0f;
    // Swapping the coordinates gives a second value for the start delay, separate from the one for
    // the period; the two coincide where cx equals cy.
    const float hb = float(NzHash(uint32_t(cy) * width + uint32_t(cx))) / 2147483648.0f;
    const float a = rate * 0.01f;
    // Seconds between flashes. Rate 1000 and amount 0.2 give 0.25 to 0.75 s depending on the cell.
    // Neither rate nor amount may be 0.
    const float period = (ha + 0.5f) / a / amount;
    // Each cell starts up to 5 s late, so the cells do not flash in step. Until its delay has
    // passed, t is not positive and the cell stays dark.
    const float t = time - hb * 5.0f;
    const float k = std::floor(t / period);
    const float since = t - k * period, until = (k + 1) * period - t;
    // The rise leads up to the next flash, and the fall follows the last one. Attack 0.1 at rate
    // 1000 lasts 0.01 s and decay 0.8 lasts 0.08 s. The 1e-5 floor keeps the divisor above zero.
    const float rise = 1 - std::clamp(until / (std::max(attack, 1e-5f) / a), 0.0f, 1.0f);
    const float fall = 1 - std::clamp(since / (std::max(decay, 1e-5f) / a), 0.0f, 1.0f);
    // Taking the larger of the two keeps overlapping ramps within 1. They do overlap at rate 50,
    // attack 2, decay 4, amount 1: 4 s and 8 s ramps against periods of 1 to 3 s.
    return (t > 0 ? 1.0f : 0.0f) * std::max(rise, fall);
}

// Mode, white dots and cross fade are left as constructed. Call this before a case's own settings,
// because it overwrites the six values below.
void NzDefaults(NoisePostProcess& node)
{
    node.m_amount.SetValue(0.2f);
    node.m_scale.SetValue(1);
    node.m_intensity.SetValue(1);
    node.m_animationRate.SetValue(1000);
    node.m_attack.SetValue(0.1f);
    node.m_decay.SetValue(0.8f);
}

TEST(NoiseTechnique, ModeThenWhiteDotsThenCrossFadeSelectTheTechnique)
{
    // The time-filtered mode wins over both flags, and white dots win over cross fade. Mode 1
    // shares its technique with mode 0.
    struct Case {
        int32_t mode, white, fade;
        const char* technique;
    } cases[] = {
            {0, 0, 0, "ApplyNoise"},
            {1, 0, 0, "ApplyNoise"},
            {0, 0, 1, "ApplyNoiseInterpolated"},
            {0, 1, 1, "ApplyRGBNoise"},
            {2, 1, 1, "ApplyTimeFilteredNoise"},
            {2, 0, 0, "ApplyTimeFilteredNoise"},
    };
    for (const Case& c : cases) {
        NoisePostProcess node;
        node.m_mode = c.mode;
        node.m_whiteDots = c.white;
        node.m_crossFade = c.fade;
        EXPECT_STREQ(node.SelectTechnique(), c.technique) << c.mode << c.white << c.fade;
    }
}

class NoiseGpuTest : public PostEffectGpuFixture {};

TEST_F(NoiseGpuTest, TimeFilteredFlashesMatchTheCpuAndRateOrAmountZeroPassesThrough)
{
    constexpr int kW = 48, kH = 24;
    // On black the output is the flash value itself, so it can be compared directly with NzFlash.
    const std::vector<PostTexel> black(kW * kH, PostTexel{0, 0, 0, 1});
    struct Case {
        float scale, amount, rate, attack, decay, time;
    } cases[] = {
            {1, 0.2f, 1000, 0.1f, 0.8f, 6.0f},
            {0.25f, 0.7f, 300, 0.0f, 0.3f, 9.5f}, // attack 0 sent as 1e-5: flashes start at once
            {0.5f, 1.0f, 50, 2.0f, 4.0f, 3.2f},
    };
    for (const Case& c : cases) {
        NoisePostProcess node;
        NzDefaults(node);
        node.m_mode = NoisePostProcess::kModeTimeFiltered;
        node.m_scale.SetValue(c.scale);
        node.m_amount.SetValue(c.amount);
        node.m_animationRate.SetValue(c.rate);
        node.m_attack.SetValue(c.attack);
        node.m_decay.SetValue(c.decay);
        m_context->m_time = c.time;
        const std::vector<PostTexel> out = RunFloat(node, black, kW, kH);
        ASSERT_EQ(out.size(), black.size());
        // Cells are numbered across the device's viewport width (a standard value).
        const uint32_t hashWidth = uint32_t(m_device->GetViewport().Width);
        // lit guards against an empty success: a dark output matching a dark reference would
        // otherwise pass.
        int wrong = 0, lit = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const float expected = NzFlash(x, y, hashWidth, c.scale, c.amount, c.rate, c.attack, c.decay, c.time);
                lit += expected > 0.01f;
                wrong += std::abs(out[size_t(y * kW + x)][0] - expected) > 2e-3f;
            }
        // Floors of t / period may tip the other way for a pixel or two.
        EXPECT_LE(wrong, kW * kH / 100) << c.time;
        EXPECT_GT(lit, 0) << c.time;
    }
    // Rate 0 or amount 0 would divide by zero in the period: the image passes.
    const std::vector<PostTexel> grey(kW * kH, PostTexel{0.3f, 0.3f, 0.3f, 1});
    for (const auto& [rate, amount] : {std::pair{0.0f, 0.2f}, std::pair{1000.0f, 0.0f}}) {
        NoisePostProcess node;
        NzDefaults(node);
        node.m_mode = NoisePostProcess::kModeTimeFiltered;
        node.m_animationRate.SetValue(rate);
        node.m_amount.SetValue(amount);
        // Starts as true so that the check below passes only if RunFloat actually sets it to
        // false.
        bool replaced = true;
        EXPECT_EQ(RunFloat(node, grey, kW, kH, &replaced), grey) << rate << " " << amount;
        EXPECT_FALSE(replaced);
    }
}

TEST_F(NoiseGpuTest, CellsLinesLitShareAndTheFrozenPattern)
{
    constexpr int kW = 64, kH = 64;
    const std::vector<PostTexel> black(kW * kH, PostTexel{0, 0, 0, 1});
    auto value = [](const std::vector<PostTexel>& image, int x, int y) { return image[size_t(y * kW + x)][0]; };
    // A fixed frame step makes the noise time after a given number of runs predictable; the last
    // block depends on it.
    m_context->m_deltaTime = 1.0f / 30.0f;
    // set runs after NzDefaults, so a case lists only what it changes; check then receives the
    // rendered image.
    struct Case {
        const char* name;
        std::function<void(NoisePostProcess&)> set;
        std::function<void(const std::vector<PostTexel>&)> check;
    } cases[] = {
            {"amount 0 lights nothing", [](NoisePostProcess& n) { n.m_amount.SetValue(0); },
             [&](const std::vector<PostTexel>& out) {
                 for (const PostTexel& t : out) ASSERT_EQ(t[0], 0.0f);
             }},
            {"amount 1 white dots light everything",
             [](NoisePostProcess& n) {
                 n.m_amount.SetValue(1);
                 n.m_whiteDots = 1;
             },
             [&](const std::vector<PostTexel>& out) {
                 // White dots have full brightness in every channel, unlike the varying brightness
                 // tested in the last case.
                 for (const PostTexel& t : out) ASSERT_EQ(t, (PostTexel{1, 1, 1, 1}));
             }},
            {"scale 0.25 makes 4 x 4 cells",
             [](NoisePostProcess& n) {
                 n.m_scale.SetValue(0.25f);
                 n.m_amount.SetValue(0.5f);
             },
             [&](const std::vector<PostTexel>& out) {
                 for (int y = 0; y < kH; ++y)
                     for (int x = 0; x < kW; ++x)
                         ASSERT_EQ(value(out, x, y), value(out, x & ~3, y & ~3)) << x << "," << y;
             }},
            {"lines share one value per row band",
             [](NoisePostProcess& n) {
                 n.m_mode = 1;
                 n.m_scale.SetValue(0.5f);
                 n.m_amount.SetValue(0.5f);
             },
             [&](const std::vector<PostTexel>& out) {
                 int lit = 0;
                 for (int y = 0; y < kH; ++y) {
                     lit += value(out, 0, y) > 0;
                     // Scale 0.5 makes bands two rows high, so row 5 must equal row 4 across its
                     // whole width.
                     for (int x = 0; x < kW; ++x) ASSERT_EQ(value(out, x, y), value(out, 0, y & ~1)) << x << "," << y;
                 }
                 // Some rows must be lit and some dark; a uniform image would also satisfy the
                 // band check.
                 EXPECT_GT(lit, 0);
                 EXPECT_LT(lit, kH);
             }},
            {"the lit share is the amount, brightness 0.1 to 1 times intensity",
             [](NoisePostProcess& n) {
                 n.m_amount.SetValue(0.3f);
                 n.m_intensity.SetValue(0.5f);
             },
             [&](const std::vector<PostTexel>& out) {
                 int lit = 0;
                 for (const PostTexel& t : out) {
                     lit += t[0] > 0;
                     if (t[0] > 0) {
                         ASSERT_TRUE(t[0] >= 0.05f - 1e-6f && t[0] <= 0.5f + 1e-6f) << t[0];
                     }
                 }
                 // At scale 1 each of the 4096 pixels is its own cell, so the share's standard
                 // deviation is about 0.007 and 0.04 leaves ample room.
                 EXPECT_NEAR(double(lit) / double(out.size()), 0.3, 0.04);
             }},
    };
    for (const Case& c : cases) {
        NoisePostProcess node;
        NzDefaults(node);
        c.set(node);
        const std::vector<PostTexel> out = RunFloat(node, black, kW, kH);
        ASSERT_EQ(out.size(), black.size()) << c.name;
        SCOPED_TRACE(c.name);
        // A failed ASSERT inside check returns only from that lambda, so the remaining cases still
        // run.
        c.check(out);
    }

    // The "Points" pattern moves with the noise time, and freezes at rate 0.
    for (const float rate : {1000.0f, 0.0f}) {
        // Both runs use the same node because the noise time accumulates in it.
        NoisePostProcess node;
        NzDefaults(node);
        node.m_animationRate.SetValue(rate);
        const std::vector<PostTexel> first = RunFloat(node, black, kW, kH);
        const std::vector<PostTexel> second = RunFloat(node, black, kW, kH);
        EXPECT_NEAR(node.GetNoiseTime(), 2.0 / 30.0, 1e-6);
        // The index is the noise time multiplied by the rate and cut to a whole number: 2/30 x
        // 1000 = 66.7 gives 66. At rate 0 the time still advances but the index stays 0, so both
        // images match.
        EXPECT_EQ(node.GetSequenceIndex(), rate == 0 ? 0u : 66u);
        EXPECT_EQ(first == second, rate == 0) << rate;
    }
}

} // namespace
