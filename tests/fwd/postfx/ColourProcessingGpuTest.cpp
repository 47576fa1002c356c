// The colour post effects on float images against CPU references: tint and
// strobe (their edge cases and the strobe's phase rule), colour grading,
// local contrast, the tone map's operators, luminance chain, adaptation
// and linear-to-gamma flag, and combined colour grades over colour
// correction and tint against the same chain applied directly.
#include "BlurPostProcessReference.h"
#include "ImagePostProcessReference.h"
#include "PostEffectTestSupport.h"

#include "fwd/postfx/ColourCorrectionNode.h"
#include "fwd/postfx/ColourGradingNode.h"
#include "fwd/postfx/CombineColourGradesPostProcess.h"
#include "fwd/postfx/LocalContrastPostProcessNode.h"
#include "fwd/postfx/StrobePostProcess.h"
#include "fwd/postfx/TintPostProcess.h"
#include "fwd/postfx/ToneMapPostProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

using namespace TessTest;

namespace {

using Fwd::ColourGradingNode;
using Fwd::StrobePostProcess;
using Fwd::TintPostProcess;
using Fwd::ToneMapPostProcess;

// A w x h image whose texels run through the colour cube and a little
// above 1 (hdr) or within 0..1.
std::vector<PostTexel> ColourRampImage(uint32_t w, uint32_t h, float top)
{
    std::vector<PostTexel> texels(w * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            // Both sides have to be at least 2 texels, or the division is by zero.
            const float u = float(x) / float(w - 1), v = float(y) / float(h - 1);
            // Blue falls from top at the first texel to 0 at the opposite corner while red and
            // green rise. Alpha runs from 0.25 to 0.75, so a node that overwrites or drops it is
            // noticed.
            texels[y * w + x] = {top * u, top * v, top * (1.0f - 0.5f * u - 0.5f * v), 0.25f + 0.5f * u};
        }
    return texels;
}

// Returns the largest absolute difference over the first channels of each texel. Images of
// different size give at least 1e9, so a failed or empty read cannot pass a tolerance.
float ColourWorst(const std::vector<PostTexel>& a, const std::vector<PostTexel>& b, int channels = 4)
{
    float worst = a.size() == b.size() ? 0.0f : 1e9f;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        for (int c = 0; c < channels; ++c) worst = std::max(worst, std::fabs(a[i][c] - b[i][c]));
    return worst;
}

class ColourProcessingGpuTest : public PostEffectGpuFixture {};

TEST_F(ColourProcessingGpuTest, TintBlendsItsColourAndSkipsWhenInactive)
{
    struct Case {
        const char* name;
        // Runs on a fresh node, so whatever a case does not set stays at the node's defaults.
        std::function<void(TintPostProcess&)> set;
        PostTexel input, expected;
        bool replaces;
    } cases[] = {
            {"multiply tints",
             [](TintPostProcess& n) {
                 // Mode 4 multiplies channel by channel: 0.8 x 0.5 = 0.4, 0.6 x 1 = 0.6 and 0.4 x
                 // 0.25 = 0.1.
                 n.m_blendModeColour = 4;
                 n.m_colourR.SetValue(0.5f);
                 n.m_colourG.SetValue(1.0f);
                 n.m_colourB.SetValue(0.25f);
             },
             {0.8f, 0.6f, 0.4f, 1.0f},
             {0.4f, 0.6f, 0.1f, 1.0f},
             true},
            {"solid at full amount gives the flat colour",
             [](TintPostProcess& n) {
                 n.m_blendModeColour = 0;
                 n.m_colourR.SetValue(0.2f);
                 n.m_colourG.SetValue(0.3f);
                 n.m_colourB.SetValue(0.9f);
             },
             {0.8f, 0.6f, 0.4f, 1.0f},
             {0.2f, 0.3f, 0.9f, 1.0f},
             true},
            {"half a blend",
             [](TintPostProcess& n) {
                 // Black at amount 0.5 leaves half of the input, 0.8 becoming 0.4.
                 n.m_blendModeColour = 1;
                 n.m_blendAmount.SetValue(0.5f);
                 n.m_colourR.SetValue(0.0f);
                 n.m_colourG.SetValue(0.0f);
                 n.m_colourB.SetValue(0.0f);
             },
             {0.8f, 0.6f, 0.4f, 1.0f},
             {0.4f, 0.3f, 0.2f, 0.5f}, // alpha mode 0: the amount times the colour's alpha
             true},
            {"negative results clamp to 0",
             [](TintPostProcess& n) {
                 // Only red is set. Green and blue keep their defaults and are expected to end at
                 // 0 as well.
                 n.m_blendModeColour = 3;
                 n.m_colourR.SetValue(2.0f);
             },
             {0.8f, 0.6f, 0.4f, 1.0f},
             {0.0f, 0.0f, 0.0f, 1.0f},
             true},
            {"active 0.05 leaves the buffer",
             [](TintPostProcess& n) {
                 // An activity of 0.05 counts as off. The red of 0 would show at once if the node
                 // drew after all.
                 n.m_active.SetValue(0.05f);
                 n.m_colourR.SetValue(0.0f);
             },
             {0.8f, 0.6f, 0.4f, 1.0f},
             {0.8f, 0.6f, 0.4f, 1.0f},
             false},
    };
    for (const Case& c : cases) {
        TintPostProcess node;
        ASSERT_NE(node.GetOwnEffect(), nullptr);
        c.set(node);
        bool replaced = false;
        const std::vector<PostTexel> out = RunFloat(node, std::vector<PostTexel>(16 * 16, c.input), 16, 16, &replaced);
        ASSERT_EQ(out.size(), 256u) << c.name;
        EXPECT_EQ(replaced, c.replaces) << c.name;
        // The input is uniform, so one texel stands for all; 37 is column 5 of row 2, away from
        // the border.
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(out[37][k], c.expected[k], 1e-5f) << c.name << " channel " << k;
    }
}

TEST(StrobePhase, FramesAndSecondsFollowTheRateRule)
{
    // In mode 0 the rate is the length of a phase in frames, and odd phases flash: at rate 3,
    // frames 0 to 2 are normal and 3 to 5 flash.
    struct Case {
        const char* name;
        int32_t mode;
        float rate;
        // The rates just below a whole number guard the rounding. Truncating 1.9999999 would give
        // 1 and flash frame 1 already, and truncating 0.999 would give 0 and never flash, yet 0.5
        // has to stay off.
        std::vector<bool> flashes; // frames 0.. (mode 0) or the times below (mode 1)
    } cases[] = {
            {"rate 2: two normal, two flashed", 0, 2.0f, {false, false, true, true, false, false, true}},
            {"rate 0 never flashes", 0, 0.0f, {false, false, false, false}},
            {"rate 0.5 never flashes", 0, 0.5f, {false, false, false, false}},
            {"rate 0.999 counts as 1", 0, 0.999f, {false, true, false, true}},
            {"an animated 1.9999999 counts as 2", 0, 1.9999999f, {false, false, true, true}},
            {"a rate of 3", 0, 3.0f, {false, false, false, true, true, true, false}},
    };
    for (const Case& c : cases)
        for (size_t f = 0; f < c.flashes.size(); ++f)
            EXPECT_EQ(StrobePostProcess::IsFlashFrame(c.mode, c.rate, uint32_t(f), 0.0f), c.flashes[f])
                    << c.name << " frame " << f;
    // Seconds: rate 1 flashes in every odd second; rate 4 in odd quarters.
    const struct {
        // In mode 1 the rate counts phases per second, so a higher rate flashes faster, the
        // reverse of mode 0. At rate 4, 0.3 s is phase 1 (1.2 cut down) and flashes, while 0.6 s
        // is phase 2 and does not.
        float rate, time;
        bool flash;
    } seconds[] = {{1, 0.5f, false}, {1, 1.5f, true}, {1, 2.5f, false}, {1, 3.2f, true},
                   {4, 0.1f, false}, {4, 0.3f, true}, {4, 0.6f, false}, {4, 0.8f, true}};
    for (const auto& s : seconds)
        EXPECT_EQ(StrobePostProcess::IsFlashFrame(1, s.rate, 0, s.time), s.flash) << s.rate << " at " << s.time;
}

TEST_F(ColourProcessingGpuTest, StrobeFlashesInvertsAndHoldsItsPhaseWhilePaused)
{
    StrobePostProcess node;
    ASSERT_NE(node.GetOwnEffect(), nullptr);
    // A rate of 1 alternates on every frame, so two runs show both phases.
    node.m_rate.SetValue(1.0f);
    node.m_strobeMode = 1; // invert, white, full amount: the negative
    const PostTexel input{0.25f, 0.5f, 0.75f, 0.4f};
    // The counter moves only while the frame's delta time is above 0, so the running frames need a
    // real step.
    m_context->m_deltaTime = 1.0f / 60.0f;
    // Frame 0 normal, frame 1 flashed (the negative, the input's alpha).
    std::vector<PostTexel> out = RunFloat(node, std::vector<PostTexel>(64, input), 8, 8);
    ASSERT_EQ(out.size(), 64u);
    EXPECT_NEAR(out[9][0], 0.25f, 1e-6f);
    out = RunFloat(node, std::vector<PostTexel>(64, input), 8, 8);
    ASSERT_EQ(out.size(), 64u);
    const PostTexel negative{0.75f, 0.5f, 0.25f, 0.4f};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(out[9][k], negative[k], 1e-6f) << k;
    // Paused: the counter stands, frame 2 stays ahead.
    m_context->m_deltaTime = 0.0f;
    // The two runs above left the counter at 2. Three more would take it to 5 if paused frames
    // counted.
    for (int i = 0; i < 3; ++i) RunFloat(node, std::vector<PostTexel>(64, input), 8, 8);
    EXPECT_EQ(node.m_frameCounter, 2u);
    // A constant colour at half amount; inactive frames do not count.
    node.m_strobeMode = 0;
    node.m_blendAmount.SetValue(0.5f);
    node.m_strobeColour[0] = 1.0f;
    node.m_strobeColour[1] = node.m_strobeColour[2] = 0.0f;
    // Time runs again here, so it is the low activity alone that must hold the counter.
    node.m_active.SetValue(0.05f);
    m_context->m_deltaTime = 1.0f / 60.0f;
    RunFloat(node, std::vector<PostTexel>(64, input), 8, 8);
    EXPECT_EQ(node.m_frameCounter, 2u);
    node.m_active.SetValue(1.0f);
    // At rate 1 an odd count flashes, so the counter is set to 1; the 2 it holds would give a
    // normal frame.
    node.m_frameCounter = 1;
    out = RunFloat(node, std::vector<PostTexel>(64, input), 8, 8);
    ASSERT_EQ(out.size(), 64u);
    // Halfway between the input and pure red: (0.25 + 1) / 2 = 0.625, 0.5 / 2 = 0.25 and 0.75 / 2
    // = 0.375. The alpha remains the input's.
    const PostTexel mixed{0.625f, 0.25f, 0.375f, 0.4f};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(out[9][k], mixed[k], 1e-6f) << k;
}

// ---------------------------------------------------------------- grading

float GradeChannel(float c, int k, const ColourGradingNode& n)
{
    // The CPU version of the grade for one channel, with its settings read from the node. Entries
    // are centred on 0.5: with every tint and offset at 0.5, s, m and h all equal c, the offsets
    // add nothing and the global step gives c back.
    const auto& g = n.m_grading;
    const float mp = g[ColourGradingNode::kMidtonePoint][k];
    const float d = c - mp;
    auto sat = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    // Three weights say how strongly each offset acts. The shadow weight is 1 at black and reaches
    // 0 at 1 / falloff, the midtone weight peaks at the midtone point, and the highlight weight is
    // 0 up to that point and rises above it. With a shadow falloff of 3, an input of 0.2 gets a
    // shadow weight of 0.4.
    const float ws = 1.0f - sat(c * n.m_shadowFalloff.GetValue());
    const float wm = 1.0f - sat(std::fabs(d) * n.m_midtoneFalloff.GetValue());
    const float wh = sat(d * n.m_highlightFalloff.GetValue());
    const float s = 2 * c * g[ColourGradingNode::kShadowTint][k];
    const float m = 2 * c * g[ColourGradingNode::kMidtoneTint][k];
    const float h = 2 * c * g[ColourGradingNode::kHighlightTint][k];
    // Up to 0.5 the tint moves from shadow to midtone, above it from midtone to highlight. The
    // switch sits at 0.5 but d is measured from the midtone point, so with a point of 0.6 an input
    // of 0.55 gives 2d = -0.1, which max holds at 0. Nothing limits the upper end: an input of 1.2
    // with a point of 0.5 goes 1.4 times the way to the highlight.
    float x = c > 0.5f ? m + std::max(2 * d, 0.0f) * (h - m) : s + sat(2 * c) * (m - s);
    x += (g[ColourGradingNode::kShadowOffset][k] - 0.5f) * ws + (g[ColourGradingNode::kMidtoneOffset][k] - 0.5f) * wm
         + (g[ColourGradingNode::kHighlightOffset][k] - 0.5f) * wh;
    // The global tint and offset come last, and only the lower end is clamped, so bright values
    // stay above 1.
    return std::max(2 * x * g[ColourGradingNode::kGlobalTint][k] + g[ColourGradingNode::kGlobalOffset][k] - 0.5f,
                    0.0f);
}

TEST_F(ColourProcessingGpuTest, ColourGradingMatchesTheCpuGrade)
{
    struct Case {
        const char* name;
        std::function<void(ColourGradingNode&)> set;
    } cases[] = {
            {"defaults", [](ColourGradingNode&) {}},
            {"shadow offset in red",
             [](ColourGradingNode& n) { n.m_grading[ColourGradingNode::kShadowOffset][0] = 1.0f; }},
            {"highlight tint doubles",
             [](ColourGradingNode& n) { n.m_grading[ColourGradingNode::kHighlightTint][1] = 1.0f; }},
            {"everything",
             [](ColourGradingNode& n) {
                 // Every row differs from 0.5 in at least one channel, so each setting takes part.
                 // The rows follow the index order of m_grading.
                 const float values[9][3] = {{0.6f, 0.5f, 0.4f}, {0.45f, 0.5f, 0.55f}, {0.3f, 0.5f, 0.7f},
                                             {0.5f, 0.6f, 0.4f}, {0.55f, 0.45f, 0.5f}, {0.4f, 0.6f, 0.5f},
                                             {0.7f, 0.6f, 0.3f}, {0.5f, 0.5f, 0.6f}, {0.4f, 0.5f, 0.6f}};
                 for (int i = 0; i < 9; ++i)
                     for (int k = 0; k < 3; ++k) n.m_grading[i][k] = values[i][k];
                 n.m_shadowFalloff.SetValue(3.0f);
                 n.m_midtoneFalloff.SetValue(1.5f);
                 n.m_highlightFalloff.SetValue(4.0f);
             }},
    };
    // The top of 1.2 takes the grade past 1, where the highlight blend is no longer an
    // interpolation.
    const std::vector<PostTexel> image = ColourRampImage(32, 32, 1.2f);
    for (const Case& c : cases) {
        ColourGradingNode node;
        ASSERT_NE(node.GetOwnEffect(), nullptr);
        c.set(node);
        std::vector<PostTexel> expected(image.size());
        for (size_t i = 0; i < image.size(); ++i) {
            // Since the reference reads the node's own fields, the "defaults" case follows the
            // node's initial values without a second copy of them here.
            for (int k = 0; k < 3; ++k) expected[i][k] = GradeChannel(image[i][k], k, node);
            expected[i][3] = 1.0f; // alpha mode 0 at full amount takes the grade's alpha
        }
        EXPECT_LE(ColourWorst(RunFloat(node, image, 32, 32), expected), 1e-5f) << c.name;
    }
    // The edge list's figures: a shadow offset of 1 raises red by 0.5 at black,
    // 0.25 at 0.25 and nothing from 0.5.
    ColourGradingNode node;
    node.m_grading[ColourGradingNode::kShadowOffset][0] = 1.0f;
    EXPECT_NEAR(GradeChannel(0.0f, 0, node), 0.5f, 1e-6f);
    // The figures are results, not increases: 0.25 plus an offset of 0.5 at weight 0.5 gives 0.5.
    // At 0.6 the shadow weight is 0 and the input stays.
    EXPECT_NEAR(GradeChannel(0.25f, 0, node), 0.5f, 1e-6f);
    EXPECT_NEAR(GradeChannel(0.6f, 0, node), 0.6f, 1e-6f);
}

TEST_F(ColourProcessingGpuTest, LocalContrastChangesDetailOnly)
{
    constexpr uint32_t kW = 64, kH = 16;
    std::vector<PostTexel> edge(kW * kH);
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x) edge[y * kW + x] = x < kW / 2 ? PostTexel{0.2f, 0.3f, 0.2f, 1} : PostTexel{0.8f, 0.7f, 0.9f, 1};
    struct Case {
        const char* name;
        // The weight goes into m_localAreaSize, which scales the difference from the blurred copy.
        // At 0 no pixel moves towards the new contrast whatever that is; with brightness and
        // contrast 1 the target equals the input, so even a full weight changes nothing.
        float brightness, contrast, weight;
    } unchanged[] = {
            {"area size 0", 1.0f, 2.0f, 0.0f},
            {"brightness 1, contrast 1", 1.0f, 1.0f, 100.0f},
    };
    for (const Case& c : unchanged) {
        Fwd::LocalContrastPostProcessNode node;
        ASSERT_NE(node.GetOwnEffect(), nullptr);
        node.m_brightness.SetValue(c.brightness);
        node.m_contrast.SetValue(c.contrast);
        node.m_localAreaSize.SetValue(c.weight);
        EXPECT_LE(ColourWorst(RunFloat(node, edge, kW, kH), edge), 1e-5f) << c.name;
    }
    {
        // A flat field has no detail: it passes unchanged whatever the
        // contrast, away from the rim where the blur reads outside the image.
        constexpr uint32_t kFlat = 128;
        const std::vector<PostTexel> flat(kFlat * kFlat, PostTexel{0.3f, 0.6f, 0.9f, 1});
        Fwd::LocalContrastPostProcessNode node;
        // At full weight these settings would turn the green of 0.6 into (1.3 x 0.6 - 0.5) x 2 +
        // 0.5 = 1.06, so detail found where there is none would be plain to see.
        node.m_brightness.SetValue(1.3f);
        node.m_contrast.SetValue(2.0f);
        node.m_localAreaSize.SetValue(100.0f);
        const std::vector<PostTexel> out = RunFloat(node, flat, kFlat, kFlat);
        ASSERT_EQ(out.size(), flat.size());
        float worst = 0;
        // The square keeps 48 texels from each side, which is 12 texels of a copy halved twice, to
        // stay clear of what the blur takes in at the rim.
        for (uint32_t y = 48; y < 80; ++y)
            for (uint32_t x = 48; x < 80; ++x)
                for (int k = 0; k < 4; ++k) worst = std::max(worst, std::fabs(out[y * kFlat + x][k] - flat[0][k]));
        EXPECT_LE(worst, 1e-5f);
    }
    {
        // Against the CPU: two pyramid halvings, three smoothings, the
        // weight from the bilinear blurred copy, the matrix, the blend.
        const VisionImage shapes = TessTest::ImagePostReference::Shapes(48, 32);
        VisionImage blurred = RefPyrDownsample(RefPyrDownsample(shapes, 0), 0);
        // The order matters: the smoothing runs on the small copy, where each pass reaches four
        // times as far in the full image.
        for (int i = 0; i < 3; ++i) blurred = RefSmooth(blurred);
        const float b = 1.2f, k = 1.6f, weight = 2.5f;
        const VisionImage expected = MakeVisionImage(48, 32, [&](int x, int y) {
            const VisionTexel c = shapes.at(x, y);
            // Coordinates are normalised pixel centres of the full 48 x 32 image, so the smaller
            // copy is read at the same place and interpolated up.
            const VisionTexel s = TessTest::BlurReference::Sample(blurred, TessTest::BlurReference::Centre(x, 48),
                                                                  TessTest::BlurReference::Centre(y, 32),
                                                                  TessTest::BlurReference::Address::Clamp);
            // The mean absolute difference of the three colour channels, scaled and held to 0..1.
            // With a weight of 2.5 a mean difference of about 0.4 already gives the full effect.
            const float w = std::clamp(
                    (std::fabs(c[0] - s[0]) + std::fabs(c[1] - s[1]) + std::fabs(c[2] - s[2])) * 0.3333f * weight, 0.0f,
                    1.0f);
            VisionTexel out = c;
            // A weight of 0 keeps the colour and 1 takes the brightness and contrast result: 0.8
            // becomes (1.2 x 0.8 - 0.5) x 1.6 + 0.5 = 1.236. Alpha is not part of the loop and
            // stays the input's.
            for (int ch = 0; ch < 3; ++ch) out[ch] = std::max(c[ch] + w * ((b * c[ch] - 0.5f) * k + 0.5f - c[ch]), 0.0f);
            return out;
        });
        Fwd::LocalContrastPostProcessNode node;
        node.m_brightness.SetValue(b);
        node.m_contrast.SetValue(k);
        node.m_localAreaSize.SetValue(weight);
        const std::vector<PostTexel> out =
                RunFloat(node, std::vector<PostTexel>(shapes.texels.begin(), shapes.texels.end()), 48, 32);
        ASSERT_EQ(out.size(), shapes.texels.size());
        float worst = 0, changed = 0;
        for (size_t i = 0; i < out.size(); ++i)
            for (int ch = 0; ch < 4; ++ch) {
                worst = std::max(worst, std::fabs(out[i][ch] - expected.texels[i][ch]));
                changed = std::max(changed, std::fabs(expected.texels[i][ch] - shapes.texels[i][ch]));
            }
        EXPECT_LE(worst, 2e-3f);
        // Makes sure the comparison means something: if the reference hardly moved, a node that
        // does nothing would pass the check above.
        EXPECT_GT(changed, 0.1f) << "the detail takes the new contrast";
    }
    // Contrast 2 with a large weight: the pixels beside the edge take
    // (c - 0.5) x 2 + 0.5, clamped only below.
    Fwd::LocalContrastPostProcessNode node;
    node.m_brightness.SetValue(1.0f);
    node.m_contrast.SetValue(2.0f);
    // With 1000 a mean difference of about 0.001 is enough for full weight, so the pixels at the
    // edge show the pure contrast formula.
    node.m_localAreaSize.SetValue(1000.0f);
    const std::vector<PostTexel> out = RunFloat(node, edge, kW, kH);
    ASSERT_EQ(out.size(), edge.size());
    // Columns 31 and 32 of row 8 lie on either side of the edge. Dark red gives (0.2 - 0.5) x 2 +
    // 0.5 = -0.1, clamped to 0, and bright blue gives 0.9 to 1.3, which is kept.
    const PostTexel& dark = out[8 * kW + kW / 2 - 1];
    const PostTexel& bright = out[8 * kW + kW / 2];
    EXPECT_NEAR(dark[0], 0.0f, 1e-5f);
    EXPECT_NEAR(dark[1], 0.1f, 1e-5f);
    EXPECT_NEAR(bright[0], 1.1f, 1e-5f);
    EXPECT_NEAR(bright[2], 1.3f, 1e-5f);
}

// ---------------------------------------------------------------- tone map

struct ToneCpu {
    // One set of camera values serves both sides: the operator test copies these into the node and
    // hands the same struct to the CPU formulas.
    float exposure = 0.01f, iso = 100, fstop = 2.8f, gamma = 2.2f;
    bool linearLighting = false;
};

float ToneCpuLinearise(float c, const ToneCpu& s) { return s.linearLighting ? c : std::pow(c, 2.2f); }
// The floor at 0 comes before the power, which has no real result for a negative base.
float ToneCpuDisplay(float c) { return std::pow(std::max(c, 0.0f), 0.454545f); }

// The CPU counterpart of one operator for one channel. The average is the adapted luminance, or
// the maximum for mode 4. It is never below 0.1 when it comes from ToneCpuAverage, so the
// divisions by it hold.
float ToneCpuChannel(int mode, float c, float average, const ToneCpu& s)
{
    c = std::max(c, 0.0f);
    const float l = ToneCpuLinearise(c, s);
    // The lower limit keeps the divisor above 0 when the exposure is 0. The factor of 100 brings
    // an exposure of 0.01 to 1.
    const float exposure = std::max(s.exposure, ToneMapPostProcess::kMinimumExposure) * 100.0f;
    switch (mode) {
    case 0: return l;
    // Without linear lighting the values are already for display, so linearising and converting
    // back would cancel out and the colour passes as it is.
    case 1: return s.linearLighting ? ToneCpuDisplay(c) : c;
    case 2: {
        const float x = l / (average * exposure);
        // Compresses any brightness into 0..1: x = 1 gives 0.5 before the display curve and about
        // 0.73 after it.
        return ToneCpuDisplay(x / (1 + x));
    }
    case 3: {
        const float x = l / (average * exposure), v = 2 * x;
        // Subtracting 0.066667 (0.004 / 0.06) brings black to 0. The rounded constant leaves a
        // tiny negative value there, which the max below removes before the power.
        const float y = ((v * (0.3f * x + 0.05f) + 0.004f) / (v * (0.3f * x + 0.5f) + 0.06f) - 0.066667f) * 1.379064f;
        return ToneCpuDisplay(std::max(y, 0.0f));
    }
    // Here the average holds the brightest luminance, so that pixel ends near 1. The small
    // addition keeps the divisor off 0.
    case 4: return ToneCpuDisplay(l / (average + 0.0001f));
    case 5: return ToneCpuDisplay(l * ToneMapPostProcess::CameraScaleFactor(s.exposure, s.fstop, s.iso, s.gamma));
    // In this mode the gamma setting acts as an exposure in powers of two and not as a curve: 2.2
    // gives 2^-2.446, about 0.18, so a higher value darkens.
    case 6: return ToneCpuDisplay(l * 1.25f / average * std::exp2(-1.11171f * s.gamma));
    // The scale shrinks as the scene gets brighter; an average of 1 gives about 0.54.
    case 7: return ToneCpuDisplay(l * std::pow(1.740161f / (std::pow(average, 0.4f) + 1.219f), 2.5f));
    default: return c;
    }
}

float ToneCpuAverage(const std::vector<PostTexel>& image, bool maximum)
{
    double sum = 0;
    float top = 0;
    for (const PostTexel& t : image) {
        // The floor of 0.1 applies to each pixel before averaging, not to the result: one black
        // pixel and one of 0.9 average to about 0.5, not 0.45.
        const float l = std::max((t[0] + t[1] + t[2]) * 0.3333f, 0.1f);
        sum += l;
        top = std::max(top, l);
    }
    return maximum ? top : float(sum / double(image.size()));
}

class ToneMapGpuTest : public PostEffectGpuFixture {
protected:
    void SetUp() override
    {
        PostEffectGpuFixture::SetUp();
        m_context->m_renderManager = m_manager;
        // The node starts its history again below 0.01 s, so the scene time has to lie above that
        // for adaptation to carry over from run to run.
        m_context->m_time = 1.0f;
    }
    // Reads the adapted luminance back from one texel, column 9 of row 7 in a 16-wide float
    // texture. It returns -1 when there is no history or too little data, a value no measurement
    // can give because luminance is at least 0.1.
    float HistoryValue(const ToneMapPostProcess& node)
    {
        if (!node.GetHistory()) return -1.0f;
        const std::vector<uint8_t> bytes =
                ReadTexture(m_device->GetDevice(), Context(), node.GetHistory()->GetTexture()->GetTexture());
        float v = -1.0f;
        if (bytes.size() >= 4 * 16 * 16) std::memcpy(&v, &bytes[4 * (16 * 7 + 9)], 4);
        return v;
    }
};

TEST_F(ToneMapGpuTest, EachOperatorMatchesTheCpuOnAnHdrRamp)
{
    const std::vector<PostTexel> image = ColourRampImage(16, 16, 4.0f);
    const ToneCpu settings;
    for (int mode = 0; mode < ToneMapPostProcess::kModeCount; ++mode) {
        ToneMapPostProcess node;
        ASSERT_NE(node.GetOwnEffect(), nullptr);
        node.m_mode = mode;
        node.m_exposure.SetValue(settings.exposure);
        node.m_iso.SetValue(settings.iso);
        node.m_fstop.SetValue(settings.fstop);
        node.m_gamma.SetValue(settings.gamma);
        // A rate of 0.5 would leave the first frame halfway if it adapted from some starting
        // value, so the history check below also shows that the first frame does not adapt.
        node.m_adaptionRate.SetValue(0.5f);
        const std::vector<PostTexel> out = RunFloat(node, image, 16, 16);
        ASSERT_EQ(out.size(), image.size()) << mode;
        const float average = ToneCpuAverage(image, mode == 4);
        if (ToneMapPostProcess::DownsampleTechnique(mode)) {
            // The first frame takes the measured value.
            EXPECT_NEAR(HistoryValue(node), average, 1e-4f * average) << mode;
        }
        float worst = 0;
        for (size_t i = 0; i < image.size(); ++i) {
            for (int k = 0; k < 3; ++k) {
                const float expected = ToneCpuChannel(mode, image[i][k], average, settings);
                // The error is relative above 1 and absolute below. Mode 0 turns 4 into about
                // 21.1, where a fixed tolerance of 1e-3 would be far stricter than for dark
                // colours.
                worst = std::max(worst, std::fabs(out[i][k] - expected) / std::max(1.0f, std::fabs(expected)));
            }
            EXPECT_EQ(out[i][3], image[i][3]) << mode;
        }
        EXPECT_LE(worst, 1e-3f) << ToneMapPostProcess::ToneTechnique(mode);
    }
}

TEST_F(ToneMapGpuTest, AdaptationClosesItsRateOfTheGapEachFrame)
{
    ToneMapPostProcess node;
    ASSERT_NE(node.GetOwnEffect(), nullptr);
    node.m_mode = 2;
    node.m_exposure.SetValue(0.01f);
    node.m_adaptionRate.SetValue(0.1f);
    const std::vector<PostTexel> dark(16 * 16, PostTexel{0.3f, 0.3f, 0.3f, 1});
    const std::vector<PostTexel> bright(16 * 16, PostTexel{3.0f, 3.0f, 3.0f, 1});
    RunFloat(node, dark, 16, 16);
    // The luminance formula for a grey of 0.3, which gives 0.29997 because the weights are 0.3333
    // and not exactly a third.
    float expected = 0.3f * 0.3333f * 3;
    EXPECT_NEAR(HistoryValue(node), expected, 1e-5f);
    const float target = 3.0f * 0.3333f * 3;
    for (int frame = 0; frame < 5; ++frame) {
        RunFloat(node, bright, 16, 16);
        // Each step starts from the last adapted value: 0.29997 moves by a tenth of the way to
        // 2.9997 and becomes about 0.57, and later steps get smaller.
        expected += 0.1f * (target - expected);
        EXPECT_NEAR(HistoryValue(node), expected, 1e-4f) << frame;
    }
    // Leaving the range gives the history back.
    node.ReleaseFrameResources();
    EXPECT_EQ(node.GetHistory(), nullptr);
    RunFloat(node, bright, 16, 16);
    EXPECT_NEAR(HistoryValue(node), target, 1e-4f);
    // A scene time below 0.01 s starts again from the measured value.
    m_context->m_time = 0.0f;
    RunFloat(node, dark, 16, 16);
    EXPECT_NEAR(HistoryValue(node), 0.3f * 0.3333f * 3, 1e-5f);
    // The luminance chain of a non-square image: the mean of its pixels.
    ToneMapPostProcess wide;
    wide.m_mode = 6;
    m_context->m_time = 1.0f;
    const std::vector<PostTexel> ramp = ColourRampImage(32, 8, 2.0f);
    RunFloat(wide, ramp, 32, 8);
    // Halving stops when the shorter side reaches 1: 32 x 8, 16 x 4, 8 x 2 and 4 x 1 make four
    // levels, and 16 x 16 needs five.
    EXPECT_EQ(ToneMapPostProcess::LuminanceMipCount(32, 8), 4u);
    EXPECT_EQ(ToneMapPostProcess::LuminanceMipCount(1, 1), 1u);
    EXPECT_EQ(ToneMapPostProcess::LuminanceMipCount(16, 16), 5u);
    // Four levels of 32 x 8 end at 4 x 1, sampled between its middle texels.
    EXPECT_GT(HistoryValue(wide), 0.1f);
    // A single pixel is its own average, at least 0.1.
    for (const auto& [texel, average] : {std::pair<PostTexel, float>{{0.6f, 0.3f, 0.3f, 1}, 1.2f * 0.3333f},
                                         std::pair<PostTexel, float>{{0.05f, 0.05f, 0.0f, 1}, 0.1f}}) {
        // A fresh node has no history, so it takes the measured value at once. The first texel
        // gives 1.2 x 0.3333; the second would give 0.033 and is raised to 0.1.
        ToneMapPostProcess single;
        single.m_mode = 2;
        RunFloat(single, {texel}, 1, 1);
        EXPECT_NEAR(HistoryValue(single), average, 1e-5f);
    }
}

TEST_F(ToneMapGpuTest, OnlyAToneMapThatRanClearsTheLinearToGammaFlag)
{
    struct Case {
        int mode;
        float exposure, fstop;
        // The flag is cleared exactly when the buffer is replaced, so cleared serves both checks.
        // Whether the picture changes is separate: mode 1 writes a new buffer with the same
        // colours.
        bool cleared, changes;
    } cases[] = {
            {6, 0.01f, 2.8f, true, true},
            {1, 0.01f, 2.8f, true, false}, // linear to gamma without linear lighting passes the colour
            {8, 0.01f, 2.8f, false, false},
            {-1, 0.01f, 2.8f, false, false},
            {5, 0.0f, 0.0f, true, true}, // the run-time defaults: no division by zero
            {2, 0.0f, 2.8f, true, true},
    };
    const std::vector<PostTexel> image = ColourRampImage(16, 16, 2.0f);
    for (const Case& c : cases) {
        ToneMapPostProcess node;
        node.m_mode = c.mode;
        node.m_exposure.SetValue(c.exposure);
        node.m_fstop.SetValue(c.fstop);
        node.m_iso.SetValue(100.0f);
        // Set again for each case, since a tone map that ran has cleared it.
        m_manager->m_linearToGammaPending = true;
        bool replaced = false;
        const std::vector<PostTexel> out = RunFloat(node, image, 16, 16, &replaced);
        EXPECT_EQ(!m_manager->m_linearToGammaPending, c.cleared) << c.mode;
        EXPECT_EQ(replaced, c.cleared) << c.mode;
        EXPECT_EQ(ColourWorst(out, image) > 1e-3f, c.changes) << c.mode;
        for (const PostTexel& t : out)
            for (float v : t) ASSERT_TRUE(std::isfinite(v)) << c.mode;
        // Out-of-range modes still measure and adapt.
        EXPECT_NE(node.GetHistory(), nullptr) << c.mode;
    }
    // An f-stop of 1 and a gamma of 0 leave only exposure, ISO and the constant: 2 x 100 x 0.065 =
    // 13.
    EXPECT_NEAR(ToneMapPostProcess::CameraScaleFactor(2.0f, 1.0f, 100.0f, 0.0f), 2.0f * 100.0f * 0.065f, 1e-4f);
    EXPECT_TRUE(std::isfinite(ToneMapPostProcess::CameraScaleFactor(0.0f, 0.0f, 100.0f, 2.2f)));
}

// ---------------------------------------------------------------- combined grades

TEST_F(ColourProcessingGpuTest, CombinedGradesMatchTheChainAppliedDirectlyWithinATableStep)
{
    const std::vector<PostTexel> image = ColourRampImage(32, 32, 1.0f);
    // Both routes take their settings from here, so the direct chain and the children of the
    // combined node cannot drift apart.
    auto setChain = [](Fwd::ColourCorrectionNode& correction, TintPostProcess& tint) {
        correction.m_saturation.SetValue(0.6f);
        correction.m_gamma.SetValue(1.3f);
        correction.m_brightness.SetValue(1.1f);
        tint.m_blendModeColour = 4;
        tint.m_colourR.SetValue(0.9f);
        tint.m_colourG.SetValue(0.7f);
        tint.m_colourB.SetValue(1.0f);
    };
    // Directly: the correction, then the tint.
    Fwd::ColourCorrectionNode correction;
    TintPostProcess tint;
    setChain(correction, tint);
    // The nodes are called directly here, so the test sets the frame size itself.
    m_context->m_frameWidth = m_context->m_frameHeight = 32;
    D3D11::RenderTarget* buffer = UploadFloat(image, 32, 32);
    // Both nodes work on the same buffer in turn. Their order matters, because saturation mixes
    // the channels and the tint then scales them one by one.
    correction.ProcessColourBuffer(buffer, m_context.get());
    tint.ProcessColourBuffer(buffer, m_context.get());
    const std::vector<PostTexel> direct = ReadFloat(buffer);
    // The pixels are already copied out, so the target can go back to the cache before the
    // combined runs.
    Cache().UnlockRenderTarget(buffer);

    for (int hdr = 0; hdr < 2; ++hdr) {
        // The children outlive the node (it does not own them).
        Fwd::ColourCorrectionNode childCorrection;
        TintPostProcess childTint;
        setChain(childCorrection, childTint);
        Fwd::CombineColourGradesPostProcess combine;
        ASSERT_NE(combine.GetOwnEffect(), nullptr);
        combine.AddChild(&childCorrection);
        combine.AddChild(&childTint);
        combine.m_hdr = hdr;
        const std::vector<PostTexel> combined = RunFloat(combine, image, 32, 32);
        ASSERT_NE(combine.GetTable3D(), nullptr);
        // A second run in the frame reuses the table.
        Tessarine::D3D11::VolumeTexture* table = combine.GetTable3D();
        RunFloat(combine, image, 32, 32);
        EXPECT_EQ(combine.GetTable3D(), table);
        // Leaving the range gives the table back.
        combine.ReleaseFrameResources();
        EXPECT_EQ(combine.GetTable3D(), nullptr);
        // Allows one step of a 32-entry axis plus two byte steps, about 0.04. Alpha is left out
        // here and checked for exact equality below.
        EXPECT_LE(ColourWorst(combined, direct, 3), 1.0f / 31.0f + 2.0f / 255.0f) << "hdr " << hdr;
        for (size_t i = 0; i < image.size(); ++i) ASSERT_EQ(combined[i][3], image[i][3]);
    }
    // No children: the identity within a step; "Max Range" 0.5 counts as 1.
    Fwd::CombineColourGradesPostProcess identity;
    // If 0.5 were taken as it stands, everything above it would read the last entry and white
    // would be off by half.
    identity.m_maxRange.SetValue(0.5f);
    EXPECT_LE(ColourWorst(RunFloat(identity, image, 32, 32), image, 3), 1.0f / 31.0f + 1.0f / 255.0f);
    uint32_t across = 0, down = 0;
    Fwd::CombineColourGradesPostProcess::TileLayout(32, across, down);
    EXPECT_EQ(across, 8u);
    EXPECT_EQ(down, 4u);
}

TEST_F(ColourProcessingGpuTest, CombinedGradesSkipInactiveChildrenAndClampAboveTheirRange)
{
    // An inactive child leaves the lattice for the next one: the result is
    // the second tint alone. Values above "Max Range" take the last entry.
    TintPostProcess inactive, tint;
    // As a solid colour with red at 0 this child would wipe out the red of the table if it ran.
    inactive.m_active.SetValue(0.05f);
    inactive.m_blendModeColour = 0;
    inactive.m_colourR.SetValue(0.0f);
    tint.m_blendModeColour = 4;
    tint.m_colourR.SetValue(0.5f);
    tint.m_colourG.SetValue(0.25f);
    // Declared after its children, so it is destroyed before them.
    Fwd::CombineColourGradesPostProcess combine;
    combine.AddChild(&inactive);
    combine.AddChild(&tint);
    combine.m_hdr = 1;
    combine.m_maxRange.SetValue(2.0f);
    // Black, the top of the range, a texel beyond it in every channel, and the middle.
    const std::vector<PostTexel> image = {{0.0f, 0.0f, 0.0f, 1}, {2.0f, 2.0f, 2.0f, 1}, {3.0f, 5.0f, 2.5f, 0.5f},
                                          {1.0f, 1.0f, 1.0f, 1}};
    const std::vector<PostTexel> out = RunFloat(combine, image, 2, 2);
    ASSERT_EQ(out.size(), 4u);
    // The 32 entries are spread over 0..2, so a step is about 0.065, twice that of a range of 1.
    // An input of 1 falls between entries 15 and 16.
    const float step = 2.0f / 31.0f;
    // The third texel is held to 2 in each channel and then tinted: 2 x 0.5 = 1, 2 x 0.25 = 0.5
    // and 2 for blue, the same as the second. Only its alpha of 0.5 tells them apart.
    const PostTexel expected[4] = {{0, 0, 0, 1}, {1.0f, 0.5f, 2.0f, 1}, {1.0f, 0.5f, 2.0f, 0.5f}, {0.5f, 0.25f, 1.0f, 1}};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(out[size_t(i)][k], expected[i][k], step + 2e-3f) << i << " " << k;
}

TEST_F(ColourProcessingGpuTest, GreyscaleCombinedGradesTakeTheTableColourOfTheLuminance)
{
    TintPostProcess tint;
    tint.m_blendModeColour = 4;
    tint.m_colourR.SetValue(1.0f);
    tint.m_colourG.SetValue(0.5f);
    tint.m_colourB.SetValue(0.25f);
    Fwd::CombineColourGradesPostProcess combine;
    combine.AddChild(&tint);
    combine.m_greyscaleInputOnly = 1;
    const std::vector<PostTexel> image = ColourRampImage(16, 16, 1.0f);
    const std::vector<PostTexel> out = RunFloat(combine, image, 16, 16);
    // The greyscale setting has to take the 1D route, since a single luminance selects the entry.
    ASSERT_NE(combine.GetTable1D(), nullptr);
    ASSERT_EQ(out.size(), image.size());
    for (size_t i = 0; i < image.size(); ++i) {
        // The weights add up to 1, so white stays 1. The last texel of the first row, (1, 0, 0.5),
        // has a luminance of 0.3496 and comes out as 0.3496, 0.1748 and 0.0874, whatever its own
        // hue was.
        const float y = 0.3086f * image[i][0] + 0.6094f * image[i][1] + 0.082f * image[i][2];
        const float expected[3] = {y, 0.5f * y, 0.25f * y};
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(out[i][k], expected[k], 2.0f / 1023.0f + 1.0f / 255.0f) << i;
    }
}

} // namespace
