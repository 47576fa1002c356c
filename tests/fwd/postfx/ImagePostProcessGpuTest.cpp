// The image post-process base and its vision-operation members on float
// images: the two-step composite against the blend-state table (an exact
// copy at "Blend Amount" 0) and its shortcuts, the pass counts of the repeated filters, the
// members against their formulas on the CPU, the empty range of the range
// remap, the edge-aware blur on a noisy step against its CPU kernel, and
// members that skip leaving the buffer and the cache as they were.
#include "ImagePostProcessReference.h"
#include "PostEffectTestSupport.h"

#include "core/system/Ref.h"
#include "d3d11/Texture.h"
#include "fwd/postfx/VisionFilterPostProcessNodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace TessTest;
namespace PostRef = TessTest::ImagePostReference;

namespace {

constexpr int kImageW = 16, kImageH = 12;
// The composite reads each pixel's own texel: what is left is the float
// rounding of the blend arithmetic.
constexpr float kCompositeTolerance = 1e-6f;

// Adds a check for borrowed render targets to the GPU fixture: each Run compares the cache's count
// of lent targets with the count taken before the test began.
class ImagePostProcessGpuTest : public PostEffectGpuFixture {
protected:
    void SetUp() override
    {
        PostEffectGpuFixture::SetUp();
        // Taken after the base's SetUp, which has to have prepared the cache. Comparing with this
        // count and not with zero leaves out targets that were already lent.
        m_lent = CountLent(Cache());
    }

    // The node over the image; the output (the input when the node left
    // the buffer). Every borrowed target is back in the cache afterwards.
    VisionImage Run(Fwd::BasePostProcessNode& node, const VisionImage& image, bool* replaced = nullptr)
    {
        VisionImage out(image.width, image.height);
        // The caller may pass no flag when it does not care whether the node replaced the buffer.
        out.texels = RunFloat(node, image.texels, uint32_t(image.width), uint32_t(image.height), replaced);
        // GoogleTest's fatal assertions need a function that returns void, so this one is an
        // EXPECT and the run goes on to return its image.
        EXPECT_EQ(CountLent(Cache()), m_lent) << "targets left lent";
        return out;
    }

    int m_lent = 0;
};

TEST_F(ImagePostProcessGpuTest, TheCompositeFollowsTheBlendStatesAndAZeroAmountCopiesTheInputExactly)
{
    // A smooth image: the composite's filtered reads stay close to exact.
    const VisionImage input = MakeVisionImage(kImageW, kImageH, [](int x, int y) {
        // All four channels stay within 0..1 (the third reaches 0.2 + 26/64, about 0.61, and alpha
        // falls to 0.625), and so do their complements.
        return VisionTexel{float(x) / kImageW, float(y) / kImageH, 0.2f + float(x + y) / 64.0f, 1.0f - float(x) / 40.0f};
    });
    Fwd::RangeRemapPostEffectNode node; // 0..1 onto 1..0: the complement
    // The lower input end stays at its default of 0, so the remap is 1 + v x (0 - 1): 0.25 becomes
    // 0.75.
    node.m_inMax.SetValue(1.0f);
    node.m_outMin.SetValue(1.0f);
    node.m_outMax.SetValue(0.0f);
    for (const float amount : {0.0f, 0.5f, 1.0f})
        for (int32_t mode = 0; mode <= 11; ++mode) {
            node.m_blendAmount.SetValue(amount);
            node.m_blendModeColour = mode;
            // The amount already acts inside the remap, before the composite applies it again. For
            // a channel of 0.2 at amount 0.5 the remap gives 0.2 + 0.5 x (0.8 - 0.2) = 0.5, and
            // Composite then starts from that.
            const VisionImage complement = MakeVisionImage(kImageW, kImageH, [&](int x, int y) {
                const VisionTexel c = input.at(x, y);
                return Lerp(c, {1 - c[0], 1 - c[1], 1 - c[2], 1 - c[3]}, amount);
            });
            const VisionImage out = Run(node, input);
            const std::string what = "mode " + std::to_string(mode) + " amount " + std::to_string(amount);
            if (amount == 0.0f) {
                // Fatal, since the memcmp below reads the input's full length, 16 bytes for each
                // four-float texel, from both buffers. Comparing bits shows even a difference that
                // a tolerance would let through.
                ASSERT_EQ(out.texels.size(), input.texels.size());
                EXPECT_EQ(std::memcmp(out.texels.data(), input.texels.data(), input.texels.size() * 16), 0) << what;
            } else {
                ExpectVisionImagesNear(out, PostRef::Composite(input, complement, mode, amount), kCompositeTolerance,
                                       what);
            }
        }
}

// Runs no node: the static shortcut function is held against the reference composite alone.
TEST_F(ImagePostProcessGpuTest, TheCompositeShortcutsGiveWhatTheBlendTableGives)
{
    // Over every colour mode and amounts at and between the ends: where the
    // shortcut claims to know the outcome, the blend table agrees exactly,
    // and the shortcuts cover the replacing modes at full amount.
    using Shortcut = Fwd::BaseImagePostProcessNode::Shortcut;
    const VisionImage input = PostRef::BytePattern(kImageW, kImageH, 3);
    const VisionImage result = PostRef::BytePattern(kImageW, kImageH, 17);
    // 0.25 and 1.5 are amounts at which no shortcut may be claimed, the second because only an
    // amount of exactly 1 counts as full.
    for (const float amount : {0.0f, 0.25f, 1.0f, 1.5f})
        for (int32_t mode = 0; mode <= 12; ++mode) {
            const std::string what = "mode " + std::to_string(mode) + " amount " + std::to_string(amount);
            const VisionImage table = PostRef::Composite(input, result, mode, amount);
            // What a full replacement gives: the result's colour with the input's alpha, which the
            // composite does not touch.
            const VisionImage colourOfResult = MakeVisionImage(kImageW, kImageH, [&](int x, int y) {
                const VisionTexel r = result.at(x, y);
                return VisionTexel{r[0], r[1], r[2], input.at(x, y)[3]};
            });
            const Shortcut shortcut = Fwd::BaseImagePostProcessNode::CompositeShortcut(mode, amount);
            // The comparisons are exact, because a shortcut stands in for the whole blend. For
            // Shortcut::None neither is made, and only the last check of the loop applies.
            if (shortcut == Shortcut::KeepInput) {
                EXPECT_TRUE(table.texels == input.texels) << what;
            }
            if (shortcut == Shortcut::TakeResultColour) {
                EXPECT_TRUE(table.texels == colourOfResult.texels) << what;
            }
            // Modes 0 and 1 and those from 9 up replace the colour at full amount. Mode 9 must
            // thus have a shortcut at 1 but none at 0.25, mode 5 has none at 1, and at 0 every
            // mode tried has one.
            const bool replacing = mode == 0 || mode == 1 || mode >= 9;
            EXPECT_EQ(shortcut != Shortcut::None, amount == 0.0f || (amount == 1.0f && replacing)) << what;
        }
}

TEST_F(ImagePostProcessGpuTest, RangeRemapWithAnEmptyInputRangeIsAStepAtThatValue)
{
    const VisionImage input = PostRef::BytePattern(kImageW, kImageH, 11);
    Fwd::RangeRemapPostEffectNode node;
    // With both ends at 0.5 the usual division by their difference would be one by zero, so this
    // case needs a defined outcome of its own.
    node.m_inMin.SetValue(0.5f);
    node.m_inMax.SetValue(0.5f);
    node.m_outMin.SetValue(0.2f);
    node.m_outMax.SetValue(0.8f);
    // Both outputs, 0.2 and 0.8, lie inside the output range, so clamping must make no difference.
    for (const int32_t clamp : {0, 1}) {
        node.m_clamp = clamp;
        const VisionImage out = Run(node, input);
        const VisionImage expected = MakeVisionImage(kImageW, kImageH, [&](int x, int y) {
            VisionTexel t = input.at(x, y);
            // A value of exactly 0.5 belongs to the upper side.
            for (int c = 0; c < 3; ++c) t[size_t(c)] = t[size_t(c)] >= 0.5f ? 0.8f : 0.2f;
            return t; // the composite keeps the input's alpha
        });
        ExpectVisionImagesNear(out, expected, kCompositeTolerance, "clamp " + std::to_string(clamp));
    }
}

TEST_F(ImagePostProcessGpuTest, RepeatedFiltersRunTheIntegerPartOfTheirCountAndNoneLeavesTheImage)
{
    const VisionImage input = PostRef::BytePattern(kImageW, kImageH, 5);
    // Feeds the filter its own output n times. The image comes in by value, so the input is
    // untouched, and n = 0 returns it unchanged.
    auto repeat = [](int n, const std::function<VisionImage(const VisionImage&)>& f, VisionImage image) {
        for (int i = 0; i < n; ++i) image = f(image);
        return image;
    };
    auto smooth = [](const VisionImage& i) { return RefSmooth(i); };
    // The arguments after the image are the neighbourhood, whether to dilate, and the amount; the
    // neighbourhood must agree with the m_mode of the cases that use the lambda.
    auto dilate = [](const VisionImage& i) { return RefMorphology(i, 0, true, 1.0f); };
    auto erodeRow = [](const VisionImage& i) { return RefMorphology(i, 1, false, 1.0f); };
    auto median = [](const VisionImage& i) { return RefMedian3x3(i, 1.0f); };

    struct Case {
        const char* name;
        std::function<std::unique_ptr<Fwd::BasePostProcessNode>()> make;
        // The passes the node must run, not the count it is given: 0.9 gives 0, 2.7 gives 2 and -1
        // gives 0. Mode 7, for which there is no neighbourhood, also runs none.
        int passes;
        std::function<VisionImage(const VisionImage&)> filter;
        // Whether the node puts its filtered image through the composite, which restores the
        // input's alpha. Dilate and Erode do not, so their alpha is filtered too.
        bool composite;
    } cases[] = {
            {"blur 0.9", [] { auto n = std::make_unique<Fwd::BlurPostProcessNode>(); n->m_iterations.SetValue(0.9f); return n; }, 0, smooth, true},
            {"blur 2.7", [] { auto n = std::make_unique<Fwd::BlurPostProcessNode>(); n->m_iterations.SetValue(2.7f); return n; }, 2, smooth, true},
            {"dilate 2.9", [] { auto n = std::make_unique<Fwd::DilatePostProcessNode>(); n->m_iterations.SetValue(2.9f); return n; }, 2, dilate, false},
            {"erode -1", [] { auto n = std::make_unique<Fwd::ErodePostProcessNode>(); n->m_iterations.SetValue(-1.0f); return n; }, 0, erodeRow, false},
            {"erode row 1", [] { auto n = std::make_unique<Fwd::ErodePostProcessNode>(); n->m_mode = 1; return n; }, 1, erodeRow, false},
            {"dilate mode 7", [] { auto n = std::make_unique<Fwd::DilatePostProcessNode>(); n->m_mode = 7; return n; }, 0, dilate, false},
            {"median 0", [] { auto n = std::make_unique<Fwd::MedianFilterPostProcessNode>(); n->m_iterations = 0; return n; }, 0, median, true},
            {"median 2", [] { auto n = std::make_unique<Fwd::MedianFilterPostProcessNode>(); n->m_iterations = 2; return n; }, 2, median, true},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Fwd::BasePostProcessNode> node = c.make();
        bool replaced = false;
        const VisionImage out = Run(*node, input, &replaced);
        // (Two passes may hand the input's target back out of the cache.)
        if (c.passes == 0) {
            // Checked only for zero passes, where the buffer must not have been swapped at all.
            EXPECT_FALSE(replaced) << c.name;
        }
        const VisionImage filtered = repeat(c.passes, c.filter, input);
        // With no passes the node stops before the composite, so the input itself is expected.
        // Otherwise the composite is taken in mode 1 at full amount.
        const VisionImage expected = c.composite && c.passes > 0 ? PostRef::Composite(input, filtered, 1, 1.0f) : filtered;
        ExpectVisionImagesNear(out, expected, c.composite ? kCompositeTolerance : 1e-5f, c.name);
    }
    // Converting a float to an integer is undefined in C++ when the value does not fit or is NaN,
    // so both must be caught before the conversion: the huge count ends at the limit and NaN gives
    // no pass.
    EXPECT_EQ(Fwd::BaseImagePostProcessNode::PassCount(1e9f), Fwd::BaseImagePostProcessNode::kMaxPasses);
    EXPECT_EQ(Fwd::BaseImagePostProcessNode::PassCount(std::nanf("")), 0);
}

TEST_F(ImagePostProcessGpuTest, MembersMatchTheirFormulasAndBlendAmountActsTwiceWhereTheyComposite)
{
    const VisionImage input = PostRef::BytePattern(kImageW, kImageH, 9);
    // Strictly between 0 and 1, so no composite shortcut applies and an amount applied once
    // differs from one applied twice.
    const float amount = 0.6f;
    // For the members that composite. Their reference function has already been given the amount,
    // and this applies it a second time. Bit crush goes without it and so uses the amount once;
    // the swizzle and crop expectations do not use it at all.
    auto composite = [&](const VisionImage& result) { return PostRef::Composite(input, result, 1, amount); };

    struct Case {
        const char* name;
        std::function<std::unique_ptr<Fwd::BasePostProcessNode>()> make;
        // A function, so that each reference is worked out only when its case runs. It reads the
        // input and amount by reference, and both outlive the loop.
        std::function<VisionImage()> expected;
        float tolerance;
    } cases[] = {
            {"bit crush",
             [] { auto n = std::make_unique<Fwd::BitCrushPostProcessNode>(); n->m_levelCount.SetValue(4.0f); return n; },
             [&] { return RefBitCrush(input, 4.0f, amount); }, 1e-5f},
            {"threshold above, colour",
             [] {
                 auto n = std::make_unique<Fwd::ThresholdPostProcessNode>();
                 n->m_threshold.SetValue(0.4f), n->m_falloffRange.SetValue(0.3f), n->m_falloffPower.SetValue(2.0f);
                 return n;
             },
             [&] { return composite(RefThreshold(input, 0.4f, 0.3f, 2.0f, 0, false, amount)); }, kCompositeTolerance},
            {"threshold band, mask",
             [] {
                 auto n = std::make_unique<Fwd::ThresholdPostProcessNode>();
                 n->m_threshold.SetValue(0.5f), n->m_falloffRange.SetValue(0.2f), n->m_falloffPower.SetValue(1.0f);
                 // These two correspond to the 2 and the true handed to RefThreshold below; the
                 // first case leaves both at their defaults and passes 0 and false.
                 n->m_mode = 2, n->m_outputMode = 1;
                 return n;
             },
             [&] { return composite(RefThreshold(input, 0.5f, 0.2f, 1.0f, 2, true, amount)); }, kCompositeTolerance},
            {"histogram",
             [] {
                 auto n = std::make_unique<Fwd::HistogramNormalisePostProcessNode>();
                 n->m_minLevel.SetValue(0.1f), n->m_maxLevel.SetValue(0.9f);
                 return n;
             },
             [&] {
                 // Levels 0.1 and 0.9 select bins 25 and 229; the operation writes 8 bits.
                 return composite(VisionEdges::NormaliseLuminanceHistogram(input, 25, 229, amount).Quantised());
             },
             kCompositeTolerance + 0.5f / 255.0f},
            {"median", [] { return std::make_unique<Fwd::MedianFilterPostProcessNode>(); },
             [&] { return composite(RefMedian3x3(input, amount)); }, kCompositeTolerance},
            {"swizzle 2 1 0 3",
             [] { auto n = std::make_unique<Fwd::SwizzlePostProcessNode>(); n->m_sources[0] = 2, n->m_sources[2] = 0; return n; },
             [&] { return MakeVisionImage(kImageW, kImageH, [&](int x, int y) { const VisionTexel c = input.at(x, y); return VisionTexel{c[2], c[1], c[0], c[3]}; }); },
             1e-6f},
            {"swizzle 4 4 4 5",
             [] {
                 auto n = std::make_unique<Fwd::SwizzlePostProcessNode>();
                 // Source 4 stands for the grey mean of the three colours and 5 for a constant 1,
                 // while 0 to 3 pick a channel. The case before sets only entries 0 and 2, so
                 // entries 1 and 3 keep their own channels.
                 n->m_sources[0] = n->m_sources[1] = n->m_sources[2] = 4, n->m_sources[3] = 5;
                 return n;
             },
             [&] {
                 return MakeVisionImage(kImageW, kImageH, [&](int x, int y) {
                     const float g = 0.333333f * (input.at(x, y)[0] + input.at(x, y)[1] + input.at(x, y)[2]);
                     return VisionTexel{g, g, g, 1};
                 });
             },
             1e-5f},
            {"crop defaults", [] { return std::make_unique<Fwd::CropPostProcessNode>(); }, [&] { return input; }, 0.0f},
            {"crop right half",
             [] { auto n = std::make_unique<Fwd::CropPostProcessNode>(); n->m_cropLeft.SetValue(0.5f); return n; },
             [&] { return MakeVisionImage(kImageW, kImageH, [&](int x, int y) { return x < kImageW / 2 ? VisionTexel{0, 0, 0, 0} : input.at(x, y); }); },
             0.0f},
    };
    // The levels as the node cuts them.
    int32_t low = -1, high = -1;
    // 0.1 x 255 = 25.5 and 0.9 x 255 = 229.5, both cut down to the whole bin.
    Fwd::HistogramNormalisePostProcessNode::LevelBins(0.1f, 0.9f, low, high);
    EXPECT_EQ(low, 25);
    EXPECT_EQ(high, 229);
    // Levels in the wrong order still have to give a range that is not empty: 0.001 would fall
    // into bin 0, so the high bin is raised to 1, and the low one, at 0.5, is brought down below
    // it to 0.
    Fwd::HistogramNormalisePostProcessNode::LevelBins(0.5f, 0.001f, low, high);
    EXPECT_EQ(high, 1);
    EXPECT_EQ(low, 0);

    for (const Case& c : cases) {
        std::unique_ptr<Fwd::BasePostProcessNode> node = c.make();
        // Set on all the cases, including the members whose expected image ignores it, which shows
        // that they do.
        node->m_blendAmount.SetValue(amount);
        ExpectVisionImagesNear(Run(*node, input), c.expected(), c.tolerance, c.name);
    }
}

TEST_F(ImagePostProcessGpuTest, RecolourLooksTheScaledBrightnessUpInItsFallbackPalette)
{
    // Four colours; the palette is read with linear filtering, wrapping.
    const std::vector<uint8_t> palette = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    Tessarine::Core::Ref<D3D11::Texture> texture = MakeTexture(4, 1, palette);
    ASSERT_TRUE(texture);
    const VisionImage input = PostRef::BytePattern(kImageW, kImageH, 17);
    Fwd::RecolourPostProcessingNode node;
    // Nothing is linked to "Source Image", so the lookup falls back on this texture.
    node.m_paletteTexture = texture;
    node.m_inputScale.SetValue(1.5f);
    node.m_inputOffset.SetValue(0.1f);
    node.m_blendAmount.SetValue(0.75f);
    const VisionImage expected = MakeVisionImage(kImageW, kImageH, [&](int x, int y) {
        const VisionTexel c = input.at(x, y);
        const float l = (c[0] + c[1] + c[2]) / 3.0f * 1.5f;
        // Texel coordinate of u = l (1 - 1/4) + 0.5/4 + offset, centres at i + 0.5.
        const float t = (l * 0.75f + 0.125f + 0.1f) * 4.0f - 0.5f;
        // A scaled brightness of 0.5 gives (0.375 + 0.225) x 4 - 0.5 = 1.9: base 1 and f 0.9, so a
        // tenth of the green texel 1 and nine tenths of the blue texel 2.
        const float base = std::floor(t), f = t - base;
        VisionTexel out = c;
        for (int ch = 0; ch < 3; ++ch) {
            // The remainder of a negative number is negative in C++, hence the added 4 and the
            // second remainder: 5 wraps to 1 and -1 would wrap to 3. At full brightness t reaches
            // 4.9, so the wrap is really used.
            auto at = [&](int i) { return float(palette[size_t(((i % 4) + 4) % 4) * 4 + size_t(ch)]) / 255.0f; };
            const float p = at(int(base)) * (1 - f) + at(int(base) + 1) * f;
            // Only the three colours are mixed towards the palette by the blend amount; alpha
            // keeps the value copied from c.
            out[size_t(ch)] = c[size_t(ch)] + 0.75f * (p - c[size_t(ch)]);
        }
        return out;
    });
    // Filtering weights of 8 bits: a palette step of 1 may be off by 1/256.
    ExpectVisionImagesNear(Run(node, input), expected, 1.5f / 255.0f, "recolour");
    node.m_paletteTexture = nullptr;
}

TEST_F(ImagePostProcessGpuTest, MembersThatSkipLeaveTheBufferAsItWas)
{
    const VisionImage input = PostRef::BytePattern(kImageW, kImageH, 13);
    // Each case gives the node one reason to do nothing: no palette, an "Active" value that is too
    // low, or the node being disabled.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<Fwd::BasePostProcessNode>()> make;
    } cases[] = {
            // No "Source Image" link and no fallback palette.
            {"recolour without palette", [] { return std::make_unique<Fwd::RecolourPostProcessingNode>(); }},
            {"bit crush below active", [] { auto n = std::make_unique<Fwd::BitCrushPostProcessNode>(); n->m_active.SetValue(0.09f); return n; }},
            {"threshold disabled", [] { auto n = std::make_unique<Fwd::ThresholdPostProcessNode>(); n->m_enabled = false; return n; }},
            {"crop below active", [] { auto n = std::make_unique<Fwd::CropPostProcessNode>(); n->m_active.SetValue(0.05f); return n; }},
            {"edge-aware smoothing below active", [] { auto n = std::make_unique<Fwd::SegmentedSmoothPostProcessingNode>(); n->m_active.SetValue(0.05f); return n; }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Fwd::BasePostProcessNode> node = c.make();
        // Starts as true, so the check below passes only if the run clears it.
        bool replaced = true;
        // A tolerance of zero: a skipped node has to leave the picture exactly as it was.
        ExpectVisionImagesNear(Run(*node, input, &replaced), input, 0.0f, c.name);
        EXPECT_FALSE(replaced) << c.name;
    }
}

// The colour-guided bilateral kernel on the CPU: the weighted mean over
// every second texel of an 11 x 11 window (inside the image), weights
// 2^(-|rgb difference| x threshold), mixed in by the amount.
VisionImage RefBilateralColour(const VisionImage& in, float threshold, float amount)
{
    return MakeVisionImage(in.width, in.height, [&](int x, int y) {
        const VisionTexel own = in.at(x, y);
        VisionTexel sum{0, 0, 0, 0};
        float total = 0;
        for (int j = -5; j <= 5; ++j)
            for (int i = -5; i <= 5; ++i) {
                const int qx = x + 2 * i, qy = y + 2 * j;
                // Samples beyond the border are left out and not clamped, so fewer of them count
                // there. The centre is always inside with weight 1, so the total is at least 1 and
                // the division below is defined.
                if (qx < 0 || qy < 0 || qx >= in.width || qy >= in.height) continue;
                const VisionTexel c = in.at(qx, qy);
                float distance = 0;
                for (int ch = 0; ch < 3; ++ch)
                    distance += (own[size_t(ch)] - c[size_t(ch)]) * (own[size_t(ch)] - c[size_t(ch)]);
                // At a threshold of 9, a grey difference of 0.6 across a step has distance 1.04
                // and weight 2^-9.4, about 0.0015. A noise difference of 0.04 has distance 0.07
                // and weight 0.65, so noise is averaged and the step is not.
                const float w = std::exp2(-std::sqrt(distance) * threshold);
                // Alpha is averaged with the same weights, though it has no part in the distance.
                for (int ch = 0; ch < 4; ++ch) sum[size_t(ch)] += w * c[size_t(ch)];
                total += w;
            }
        VisionTexel out;
        for (int ch = 0; ch < 4; ++ch)
            out[size_t(ch)] = own[size_t(ch)] + amount * (sum[size_t(ch)] / total - own[size_t(ch)]);
        return out;
    });
}

TEST_F(ImagePostProcessGpuTest, EdgeAwareBlurSmoothsTheNoiseOfAStepAndKeepsTheStep)
{
    // A grey step of 0.2 | 0.8 at x = 16 with noise of up to 0.04.
    constexpr int kSide = 32;
    // A fixed start makes the noise the same in each run. The lambda below changes it at every
    // call, so the picture also depends on the order in which the texels are made.
    uint32_t seed = 12345;
    const VisionImage input = MakeVisionImage(kSide, kSide, [&](int x, int) {
        seed = seed * 1664525u + 1013904223u;
        // The shift keeps 24 bits, so the quotient lies in 0..1 with 1 excluded, and the noise
        // within -0.04 to 0.04: 0.16 to 0.24 on the left, 0.76 to 0.84 on the right.
        const float v = (x < kSide / 2 ? 0.2f : 0.8f) + 0.08f * (float(seed >> 8) / float(1u << 24) - 0.5f);
        return VisionTexel{v, v, v, 1.0f};
    });
    // Spread of the values in columns [from, to) around their mean, and
    // their mean.
    auto spread = [](const VisionImage& image, int from, int to, float& mean) {
        double sum = 0, squares = 0;
        int n = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = from; x < to; ++x, ++n) {
                const double v = image.at(x, y)[0];
                sum += v, squares += v * v;
            }
        mean = float(sum / n);
        // The variance is the mean of the squares less the square of the mean. Rounding can take
        // it slightly below zero for nearly equal values, and the square root would then be NaN.
        return float(std::sqrt(std::max(0.0, squares / n - (sum / n) * (sum / n))));
    };
    Fwd::SegmentedSmoothPostProcessingNode node;
    node.m_sharpness.SetValue(3.0f); // colour weights 2^(-9 |difference|)
    for (const float amount : {1.0f, 0.5f}) {
        SCOPED_TRACE(amount);
        node.m_blendAmount.SetValue(amount);
        bool replaced = false;
        const VisionImage out = Run(node, input, &replaced);
        EXPECT_TRUE(replaced);
        // The reference takes the colour weight itself, 9 for a sharpness of 3, so a change to the
        // sharpness above needs a new figure here.
        ExpectVisionImagesNear(out, RefBilateralColour(input, 9.0f, amount), 1e-4f, "bilateral");
        // At half amount about half the noise stays by design, so the limit of a third below can
        // hold only for the full effect.
        if (amount != 1.0f) continue;
        float inLeft = 0, inRight = 0, outLeft = 0, outRight = 0;
        const float noiseLeft = spread(input, 0, 16, inLeft), noiseRight = spread(input, 16, 32, inRight);
        const float smoothLeft = spread(out, 0, 16, outLeft), smoothRight = spread(out, 16, 32, outRight);
        EXPECT_LT(smoothLeft, noiseLeft / 3) << "left";
        EXPECT_LT(smoothRight, noiseRight / 3) << "right";
        // Each side keeps its level right up to the step.
        for (int y = 0; y < kSide; ++y) {
            // Columns 15 and 16 touch the step, where a plain blur would pull both towards 0.5.
            // The limit of 0.03 is also tighter than the input's own noise of 0.04.
            EXPECT_NEAR(out.at(15, y)[0], 0.2f, 0.03f) << y;
            EXPECT_NEAR(out.at(16, y)[0], 0.8f, 0.03f) << y;
        }
    }
}

TEST_F(ImagePostProcessGpuTest, NormalMapInversionBitsFlipOnlyTheirComponents)
{
    const VisionImage input = PostRef::Shapes(kImageW, kImageH);
    const std::vector<uint8_t> rgba = input.Bytes();
    Fwd::GenerateNormalMapPostProcessNode node;
    node.m_depthScale.SetValue(0.5f);
    // The first run counts as the map without inversion, which holds only while no bit is set by
    // default.
    EXPECT_EQ(node.m_blendChannels, 0);
    const std::vector<uint8_t> plain = RunBytes(node, rgba, kImageW, kImageH);
    // Bits 1 and 2 are set, which must invert the first and second components and leave the third
    // alone.
    node.m_blendChannels = 3;
    const std::vector<uint8_t> flipped = RunBytes(node, rgba, kImageW, kImageH);
    ASSERT_EQ(plain.size(), flipped.size());
    // Together with the check before it, this keeps the indexing of both outputs within four bytes
    // per pixel.
    ASSERT_EQ(plain.size(), rgba.size());
    int wrong = 0, sloped = 0;
    for (size_t i = 0; i < plain.size(); i += 4) {
        // Inversion turns a stored byte p into 255 - p, so 200 becomes 55. One level is allowed
        // because the two runs round to bytes separately.
        wrong += std::abs(int(flipped[i]) - (255 - int(plain[i]))) > 1;
        wrong += std::abs(int(flipped[i + 1]) - (255 - int(plain[i + 1]))) > 1;
        // The third component has to be the same byte in both runs, as neither bit concerns it.
        wrong += flipped[i + 2] != plain[i + 2];
        // A flat spot stores 128 in both components (0.5 x 255 rounded), and its inverse, 127,
        // lies within the allowed level. Only tilted pixels therefore prove that anything was
        // flipped.
        sloped += plain[i] != 128 || plain[i + 1] != 128;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(sloped, 0) << "the shapes' edges tilt the normals";
}

} // namespace
