// Glow and directional blur on float images against CPU references: the
// glow's blur weights, its level sizes and its whole chain (threshold per
// channel and by luminance, blur, summing up, composite), and the
// directional blur's 50 taps with constant and image-driven angle and
// length, the border darkening and a zero length.
#include "BlurPostProcessReference.h"
#include "PostEffectTestSupport.h"

#include "core/system/Ref.h"
#include "d3d11/Texture.h"
#include "fwd/postfx/DirectionalBlurNode.h"
#include "fwd/postfx/GlowPostProcess.h"
#include "fwd/render/DrawCallBatch.h"
#include "fwd/render/RenderLayer.h"
#include "scenegraph/Node.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "support/VisionReferenceFilters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace TessTest;
using Tessarine::Fwd::DirectionalBlurNode;
using Tessarine::Fwd::GlowPostProcess;

namespace {

using TessTest::BlurReference::Address;

// The two blurs treat reads outside the image differently. The glow passes false, so its edge
// texels repeat; the directional blur passes true, so taps beyond the edge take the border colour.
VisionTexel BlurGlowSample(const VisionImage& image, float u, float v, bool border)
{
    return TessTest::BlurReference::Sample(image, u, v, border ? Address::Border : Address::Clamp);
}

std::vector<PostTexel> BlurGlowTexels(const VisionImage& image)
{
    return std::vector<PostTexel>(image.texels.begin(), image.texels.end());
}

// Copying stops at the shorter of the two lists, so a run that returns too few texels leaves the
// rest as the image constructor made them instead of reading past the end.
VisionImage BlurGlowImage(const std::vector<PostTexel>& texels, int w, int h)
{
    VisionImage out(w, h);
    for (size_t i = 0; i < texels.size() && i < out.texels.size(); ++i) out.texels[i] = texels[i];
    return out;
}

// One set of values drives both sides of a comparison: GlowApplySettings puts it on the node and
// GlowReference computes from it. The mask is the exception, because GlowApplySettings does not
// pass it on; a test that changes it must also link a matching image to the node.
struct GlowSettings {
    float intensity = 1.5f, blurScale = 1.0f, threshold = 0.3f, softness = 0.7f;
    float shapingX = 1.0f, shapingY = 1.5f;
    // Each shift is added to the shaping width of its channel. With these defaults red blurs with
    // a width of 1.0 + 0.5 = 1.5 along x and 1.5 + 0.5 = 2.0 along y, while green and blue keep
    // 1.0 and 1.5.
    float shift[3] = {0.5f, 0.0f, 0.0f};
    int thresholdMode = 0, levels = 3, blendMode = 2;
    float amount = 1.0f;
    float mask[4] = {1, 1, 1, 1}; // a glow mask image's value, everywhere
};

// The settings on the node.
void GlowApplySettings(GlowPostProcess& node, const GlowSettings& s)
{
    node.m_intensity.SetValue(s.intensity);
    node.m_blurScale.SetValue(s.blurScale);
    node.m_threshold.SetValue(s.threshold);
    node.m_softness.SetValue(s.softness);
    node.m_blurShapingX.SetValue(s.shapingX);
    node.m_blurShapingY.SetValue(s.shapingY);
    node.m_chromaticShiftRed.SetValue(s.shift[0]);
    node.m_chromaticShiftGreen.SetValue(s.shift[1]);
    node.m_chromaticShiftBlue.SetValue(s.shift[2]);
    node.m_thresholdMode = s.thresholdMode;
    node.m_levelCount = s.levels;
    // Alpha has its own blend mode on the node, which is left alone here. GlowReference blends
    // alpha with mode 0, so a test that changes the node's alpha mode can no longer compare alpha
    // with it.
    node.m_blendModeColour = s.blendMode;
    node.m_blendAmount.SetValue(s.amount);
}

// The glow of the input; its bright part taken from source when given
// (the chosen objects' pixels weighted by their glow), else from the input.
VisionImage GlowReference(const VisionImage& input, const GlowSettings& s, const VisionImage* source = nullptr)
{
    int lw[GlowPostProcess::kMaxLevels], lh[GlowPostProcess::kMaxLevels];
    // The level sizes, like the blur weights further down, come from the node's own static
    // functions. An error in them would show up on both sides and cancel out here, which is why
    // GlowLevelsTest and GlowWeightsTest check them against independent numbers.
    const int n = GlowPostProcess::LevelSizes(input.width, input.height, s.levels, lw, lh);
    std::vector<VisionImage> levels;
    for (int j = 0; j < n; ++j) {
        // This may refer to an element of levels. The new image is complete before push_back can
        // move the vector's storage, so the reference is not read after it could dangle.
        const VisionImage& from = j == 0 ? (source ? *source : input) : levels.back();
        // Each texel is the mean of a 2 x 2 block of the level before. Sizes round down, so an odd
        // last row or column is dropped: going from 67 rows to 33 reads rows 0 to 65.
        levels.push_back(MakeVisionImage(lw[j], lh[j], [&](int x, int y) {
            VisionTexel m{};
            for (int c = 0; c < 4; ++c)
                m[size_t(c)] = 0.25f * (VisionLoad(from, 2 * x, 2 * y)[c] + VisionLoad(from, 2 * x + 1, 2 * y)[c] +
                                        VisionLoad(from, 2 * x, 2 * y + 1)[c] + VisionLoad(from, 2 * x + 1, 2 * y + 1)[c]);
            // The threshold applies to the first level alone. Smaller levels are built from values
            // that already passed it, and a second subtraction would dim them again.
            if (j > 0) return m;
            // Thresholding follows the averaging, so a lone bright pixel counts with a quarter of
            // its weight. In the 48 x 40 input the dot's blue of 1.0 averages with its dark
            // neighbours to about 0.365, and at a threshold of 0.3 about 0.065 passes.
            if (s.thresholdMode == 0) {
                // Alpha is cut as well in this mode: an opaque 1.0 leaves 0.7 at a threshold of
                // 0.3.
                for (float& c : m) c = std::max(c - s.threshold, 0.0f);
                return m;
            }
            // Scaling all three colours by one factor keeps their ratios, and the floor of 0.001
            // avoids dividing by zero on black. For the square's (1.0, 0.7, 0.2) the luminance is
            // about 0.633; at a threshold of 0.5 the factor is 0.133 / 0.633, about 0.21, which
            // gives (0.21, 0.147, 0.042). Alpha passes unchanged.
            const float l = std::max((m[0] + m[1] + m[2]) * 0.3333f, 0.001f);
            const float k = std::max(l - s.threshold, 0.0f) / l;
            return VisionTexel{m[0] * k, m[1] * k, m[2] * k, m[3]};
        }));
    }
    // The first index is the tap, from 0 for the outermost to 3 for the centre; the second is the
    // channel.
    float wx[4][4], wy[4][4];
    GlowPostProcess::ComputeBlurWeights(s.shapingX, s.shift, wx);
    GlowPostProcess::ComputeBlurWeights(s.shapingY, s.shift, wy);
    // The order runs from the smallest level to the largest. Each level is blurred, then added to
    // the next larger one before that one is blurred in turn, so the wide glow reaches level 0.
    // With three levels and a softness of 0.7, the smallest arrives there weighted by 0.7 x 0.7 =
    // 0.49.
    for (int k = n - 1; k >= 0; --k) {
        VisionImage& level = levels[size_t(k)];
        // The tap spacing is counted in texels of the current level, so the same scale reaches
        // about twice as far across the picture at each smaller level. A scale of 2.5 puts odd
        // taps between texel centres.
        const float sx = s.blurScale / float(level.width), sy = s.blurScale / float(level.height);
        // Each pass writes to a new image, so no tap reads a texel that the same pass has already
        // blurred.
        auto blur = [&](const VisionImage& from, bool vertical, const float (*w)[4]) {
            return MakeVisionImage(from.width, from.height, [&](int x, int y) {
                const float u = (float(x) + 0.5f) / float(from.width), v = (float(y) + 0.5f) / float(from.height);
                VisionTexel sum{};
                // Seven taps share four weights by symmetry: d = -3 and d = 3 both use w[0], and d
                // = 0 uses w[3].
                for (int d = -3; d <= 3; ++d) {
                    const VisionTexel t = BlurGlowSample(from, u + (vertical ? 0 : float(d) * sx),
                                                         v + (vertical ? float(d) * sy : 0), false);
                    for (int c = 0; c < 4; ++c) sum[size_t(c)] += w[3 - std::abs(d)][c] * t[size_t(c)];
                }
                return sum;
            });
        };
        // The horizontal pass runs first with the x weights, and the vertical pass then works on
        // its result with the y weights.
        level = blur(blur(level, false, wx), true, wy);
        if (k > 0) {
            VisionImage& larger = levels[size_t(k - 1)];
            for (int y = 0; y < larger.height; ++y)
                for (int x = 0; x < larger.width; ++x) {
                    // Sampling by normalised position handles sizes that are not exact doubles,
                    // such as 33 rows spread over 67.
                    const VisionTexel t = BlurGlowSample(level, (float(x) + 0.5f) / float(larger.width),
                                                         (float(y) + 0.5f) / float(larger.height), false);
                    for (int c = 0; c < 4; ++c) larger.at(x, y)[size_t(c)] += t[size_t(c)] * s.softness;
                }
        }
    }
    // Without levels there is nothing to composite, and levels[0] below would not exist.
    if (n == 0) return input;
    return MakeVisionImage(input.width, input.height, [&](int x, int y) {
        const VisionTexel in = input.at(x, y);
        VisionTexel g = BlurGlowSample(levels[0], (float(x) + 0.5f) / float(input.width),
                                       (float(y) + 0.5f) / float(input.height), false);
        VisionTexel out{};
        for (int c = 0; c < 4; ++c) {
            // r is the glow after intensity, i the input and b the blend amount weighted by the
            // mask. For i = 0.15, r = 0.3 and b = 0.6, mode 0 gives 0.18, mode 1 gives 0.24 and
            // mode 2 gives 0.33.
            const float r = g[size_t(c)] * s.intensity, i = in[size_t(c)], b = s.amount * s.mask[c];
            // Alpha uses mode 0 whatever the colour mode is, so the output alpha comes from the
            // glow and not from the input.
            const int mode = c < 3 ? s.blendMode : 0;
            float o = r;
            if (mode == 0) o = b * r;
            if (mode == 1) o = i + b * (r - i);
            if (mode == 2) o = i + b * r;
            // Negative results are cut to zero, but values above one stay, since the targets hold
            // floats.
            out[size_t(c)] = std::max(o, 0.0f);
        }
        return out;
    });
}

// A dark ramp with a bright square and a bright dot.
VisionImage GlowInput(int w, int h)
{
    // The ramp stays below 0.3 in red, green and blue, so under the default per-channel threshold
    // the colour glow comes from the square and the dot. At 48 x 40 the square covers x 12 to 23
    // and y 10 to 19, and the dot is the single pixel (36, 30).
    return MakeVisionImage(w, h, [&](int x, int y) {
        VisionTexel t{0.1f + 0.2f * float(x) / float(w), 0.15f, 0.2f * float(y) / float(h), 1.0f};
        if (x >= w / 4 && x < w / 2 && y >= h / 4 && y < h / 2) t = {1.0f, 0.7f, 0.2f, 1.0f};
        if (x == 3 * w / 4 && y == 3 * h / 4) t = {0.2f, 0.9f, 1.0f, 1.0f};
        return t;
    });
}

class BlurGlowGpuTest : public PostEffectGpuFixture {
protected:
    void SetUp() override
    {
        PostEffectGpuFixture::SetUp();
        // This is the baseline for the leak check in Run. A test that keeps targets of its own
        // must count again after creating them, or Run reports those as left lent.
        m_lent = CountLent(Cache());
    }

    VisionImage Run(Tessarine::Fwd::BasePostProcessNode& node, const VisionImage& image, bool* replaced = nullptr)
    {
        const std::vector<PostTexel> out =
                RunFloat(node, BlurGlowTexels(image), uint32_t(image.width), uint32_t(image.height), replaced);
        EXPECT_EQ(CountLent(Cache()), m_lent) << "targets left lent";
        return BlurGlowImage(out, image.width, image.height);
    }

    // A fresh frame whose material table holds two materials of these glow
    // factors; their indices.
    std::pair<int, int> TwoGlowMaterials(float first, float second)
    {
        // The reset comes before the materials are added and the upload after both, so the
        // uploaded table holds the two entries whose indices are returned. The differing
        // luminosities keep the entries apart even for equal glow factors.
        m_manager->ResetFrame();
        Tessarine::Fwd::DrawCallBatch a, b;
        a.m_glowiness = first;
        a.m_luminosity = 0.1f;
        b.m_glowiness = second;
        b.m_luminosity = 0.2f;
        const std::pair<int, int> indices{m_manager->FindOrAddDrawCallBatch(a), m_manager->FindOrAddDrawCallBatch(b)};
        EXPECT_NE(indices.first, indices.second);
        m_manager->UploadDrawCallBatches();
        return indices;
    }

    int m_lent = 0;
};

TEST(GlowWeightsTest, EachChannelSumsToOneAndAZeroWidthKeepsTheCentreTap)
{
    struct Case {
        float width;
        float shift[3];
    } cases[] = {{1, {0, 0, 0}}, {1, {1, 0, 0}}, {2.5f, {0, -0.5f, 3}}, {0, {0, 0, 0}}, {0.3f, {-0.3f, 0, 0}}};
    // The widths that matter are sums. In the third case green gets 2.5 - 0.5 = 2 and blue 2.5 + 3
    // = 5.5; in the last, red gets 0.3 - 0.3 = 0 while the other channels keep 0.3, so one call
    // covers both branches below.
    for (const Case& c : cases) {
        float w[4][4];
        GlowPostProcess::ComputeBlurWeights(c.width, c.shift, w);
        for (int ch = 0; ch < 4; ++ch) {
            const std::string what = "width " + std::to_string(c.width) + " channel " + std::to_string(ch);
            // The three outer weights count twice, once for each side of the centre.
            const float sum = 2 * (w[0][ch] + w[1][ch] + w[2][ch]) + w[3][ch];
            EXPECT_NEAR(sum, 1.0f, 1e-6f) << what;
            for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isfinite(w[i][ch])) << what;
            const float sigma = c.width + (ch < 3 ? c.shift[ch] : 0.0f);
            if (sigma == 0.0f) {
                EXPECT_EQ(w[3][ch], 1.0f) << what;
                EXPECT_EQ(w[0][ch] + w[1][ch] + w[2][ch], 0.0f) << what;
            } else {
                // The Gaussian's own shape: neighbouring taps differ by exp((2d - 1) / 2 sigma^2).
                EXPECT_NEAR(w[2][ch] / w[3][ch], std::exp(-1.0 / (2 * sigma * sigma)), 1e-5) << what;
            }
        }
    }
    // A red shift of 1 widens red only: its centre weighs less.
    float w[4][4];
    const float redShift[3] = {1, 0, 0};
    GlowPostProcess::ComputeBlurWeights(1, redShift, w);
    EXPECT_LT(w[3][0], w[3][1]);
    EXPECT_EQ(w[3][1], w[3][2]);
}

TEST(GlowLevelsTest, TheChainHalvesUpToEightLevelsNoneBelowFourPixels)
{
    struct Case {
        int w, h, count;
        // The cases end the chain for different reasons: 1920 x 1080 by the requested count, 20 x
        // 20 because the next level would be 2 x 2, 4096 x 4096 by the cap of eight, 7 x 64
        // because its first level would be 3 wide, and the last because no level is asked for.
        std::vector<std::pair<int, int>> sizes;
    } cases[] = {
            {1920, 1080, 6, {{960, 540}, {480, 270}, {240, 135}, {120, 67}, {60, 33}, {30, 16}}},
            {20, 20, 10, {{10, 10}, {5, 5}}},
            {4096, 4096, 10, {{2048, 2048}, {1024, 1024}, {512, 512}, {256, 256}, {128, 128}, {64, 64}, {32, 32}, {16, 16}}},
            {7, 64, 6, {}},
            {64, 64, 0, {}},
    };
    for (const Case& c : cases) {
        int lw[8], lh[8];
        const int n = GlowPostProcess::LevelSizes(c.w, c.h, c.count, lw, lh);
        // This must stop the test on a mismatch, since the loop below indexes the expected sizes
        // by n.
        ASSERT_EQ(n, int(c.sizes.size())) << c.w << "x" << c.h;
        for (int i = 0; i < n; ++i) EXPECT_EQ(std::make_pair(lw[i], lh[i]), c.sizes[size_t(i)]) << c.w << " level " << i;
    }
}

TEST_F(BlurGlowGpuTest, GlowFollowsTheCpuChain)
{
    const VisionImage input = GlowInput(48, 40);
    struct Case {
        const char* name;
        GlowSettings s;
    } cases[4];
    cases[0].name = "per channel, chromatic shift";
    cases[1].name = "luminance threshold";
    cases[1].s.thresholdMode = 1;
    cases[1].s.threshold = 0.5f;
    cases[2].name = "wide taps, one level, blend mode";
    cases[2].s.levels = 1;
    cases[2].s.blurScale = 2.5f;
    cases[2].s.blendMode = 1;
    cases[2].s.amount = 0.6f;
    cases[3].name = "zero shaping width";
    cases[3].s.shapingX = 0;
    // Red's shift has to go as well, or red would still blur with a width of 0.5 along x. With
    // both at zero the horizontal pass keeps the centre tap alone, while the vertical pass still
    // blurs with 1.5.
    cases[3].s.shift[0] = 0;
    for (const Case& c : cases) {
        // A new node for each case keeps settings from carrying over.
        GlowPostProcess node;
        GlowApplySettings(node, c.s);
        bool replaced = false;
        const VisionImage out = Run(node, input, &replaced);
        EXPECT_TRUE(replaced) << c.name;
        ExpectVisionImagesNear(out, GlowReference(input, c.s), 2.0f / 255.0f, c.name);
    }
}

TEST_F(BlurGlowGpuTest, GlowWithoutIntensityOrLevelsLeavesTheImageOrBlacksItOut)
{
    const VisionImage input = GlowInput(32, 32);
    GlowPostProcess node;
    node.m_intensity.SetValue(0.0f);
    node.m_blendModeColour = 2;
    // The comparison with the input covers alpha too. Adding a zero glow preserves alpha, whereas
    // mode 0 would multiply it down to zero.
    node.m_blendModeAlpha = 2;
    ExpectVisionImagesNear(Run(node, input), input, 1e-3f, "additive, no intensity");
    // Mode 1 moves the colour towards the glow by the blend amount, so a glow of zero at full
    // amount ends in black.
    node.m_blendModeColour = 1;
    const VisionImage black = Run(node, input);
    for (const VisionTexel& t : black.texels) ASSERT_NEAR(t[0] + t[1] + t[2], 0.0f, 1e-4f);
    // Too small for one 4 x 4 level: untouched.
    const VisionImage tiny = GlowInput(7, 7);
    // Starting from true means the run itself has to report false. The intensity is restored as
    // well, so the image size is what stops the effect.
    bool replaced = true;
    node.m_intensity.SetValue(1);
    Run(node, tiny, &replaced);
    EXPECT_FALSE(replaced);
}

TEST_F(BlurGlowGpuTest, OpaqueOnlyGlowTakesTheChosenObjectsPixelsWeightedByTheirMaterial)
{
    const int w = 32, h = 24;
    const VisionImage input = GlowInput(w, h);
    // The G-buffer: the left half drew with a material of glow 1, the right
    // half with one of glow 0.5; object indices 3 and 40 (bit 8).
    const std::pair<int, int> materials = TwoGlowMaterials(1.0f, 0.5f);
    const int fullIndex = materials.first, halfIndex = materials.second;
    const VisionImage colour = MakeVisionImage(w, h, [&](int x, int) {
        // The colour target's alpha carries the object index and the normal target's alpha the
        // material index, both divided by 256.
        return VisionTexel{0.5f, 0.5f, 0.5f, (x < w / 2 ? 3.0f : 40.0f) / 256.0f};
    });
    const VisionImage normal = MakeVisionImage(w, h, [&](int x, int) {
        return VisionTexel{0.5f, 0.5f, 1.0f, float(x < w / 2 ? fullIndex : halfIndex) / 256.0f};
    });
    auto upload = [&](const VisionImage& image) {
        return UploadFloat(BlurGlowTexels(image), uint32_t(w), uint32_t(h));
    };
    m_layer = std::make_unique<Tessarine::Fwd::RenderLayer>();
    m_layer->m_colourTarget = upload(colour);
    m_layer->m_normalTarget = upload(normal);
    m_manager->AddRenderLayer(m_layer.get());
    m_manager->m_deferredShading = true;
    m_lent = CountLent(Cache()); // the G-buffer stays lent
    m_context->m_renderManager = m_manager;

    GlowSettings s;
    const VisionImage weighted = MakeVisionImage(w, h, [&](int x, int y) {
        VisionTexel t = input.at(x, y);
        // The weight applies before the threshold, which is not the same as dimming the finished
        // glow. A value of 0.5 on the right half becomes 0.25 and falls below 0.3, while
        // thresholding first would leave 0.2 x 0.5 = 0.1.
        for (float& c : t) c *= x < w / 2 ? 1.0f : 0.5f;
        return t;
    });
    GlowPostProcess node;
    GlowApplySettings(node, s);
    node.m_solidGeometryOnly = true;
    ExpectVisionImagesNear(Run(node, input), GlowReference(input, s, &weighted), 2.0f / 255.0f, "every object");
    // Limited to a node that drew nothing this frame: the mask is empty and
    // nothing glows.
    Tessarine::Scenegraph::Node nothing;
    node.m_affectedObjects.AddLink(&nothing);
    // An all-zero source still goes through the composite: the additive blend leaves the input's
    // colours, and alpha drops to zero because mode 0 takes it from the glow.
    const VisionImage none = MakeVisionImage(w, h, [](int, int) { return VisionTexel{0, 0, 0, 0}; });
    ExpectVisionImagesNear(Run(node, input), GlowReference(input, s, &none), 2.0f / 255.0f, "no object");
    // Without the opaque-only flag the G-buffer is not read.
    node.m_affectedObjects.RemoveLink(&nothing);
    node.m_solidGeometryOnly = false;
    ExpectVisionImagesNear(Run(node, input), GlowReference(input, s), 2.0f / 255.0f, "whole image");
    // These targets were lent to the test and not to the node, so the test returns them itself and
    // clears the layer's pointers, leaving nothing that refers to targets the cache may lend
    // again.
    Cache().UnlockRenderTarget(m_layer->m_colourTarget);
    Cache().UnlockRenderTarget(m_layer->m_normalTarget);
    m_layer->m_colourTarget = m_layer->m_normalTarget = nullptr;
}

// Multisampled layers: the chain takes sample 0 of each pixel (every sample
// here holds the pixel's texel) and the composite runs per sample, so the
// resolved output is the single-sampled glow; the chosen-object path reads
// a multisampled G-buffer.
TEST_F(BlurGlowGpuTest, AMultisampledLayerGlowsAsASingleSampledOne)
{
    constexpr uint32_t kSamples = 4;
    const int w = 32, h = 24;
    GlowPostProcess node;
    const VisionImage input = GlowInput(w, h);
    // The G-buffer: objects 3 (left) and 5 (right), of materials of glow
    // 0.5 and 0.
    const std::pair<int, int> materials = TwoGlowMaterials(0.5f, 0.0f);
    const int halfIndex = materials.first, noneIndex = materials.second;
    auto samples = [&](const VisionImage& image) {
        return UploadFloatSamples(BlurGlowTexels(image), uint32_t(w), uint32_t(h), kSamples, node);
    };
    m_layer = std::make_unique<Tessarine::Fwd::RenderLayer>();
    m_layer->m_colourTarget = samples(MakeVisionImage(w, h, [&](int x, int) {
        return VisionTexel{0.5f, 0.5f, 0.5f, (x < w / 2 ? 3.0f : 5.0f) / 256.0f};
    }));
    m_layer->m_normalTarget = samples(MakeVisionImage(w, h, [&](int x, int) {
        return VisionTexel{0.5f, 0.5f, 1.0f, float(x < w / 2 ? halfIndex : noneIndex) / 256.0f};
    }));
    ASSERT_NE(m_layer->m_colourTarget, nullptr);
    // The device may grant fewer samples than requested; any count from two up still exercises the
    // multisampled path.
    ASSERT_GE(m_layer->m_colourTarget->GetSampleCount(), 2u) << "the device has no multisampling";
    m_manager->AddRenderLayer(m_layer.get());
    m_manager->m_deferredShading = true;
    m_context->m_renderManager = m_manager;
    m_lent = CountLent(Cache());

    GlowSettings s;
    const VisionImage leftHalf = MakeVisionImage(w, h, [&](int x, int y) {
        VisionTexel t = input.at(x, y);
        // Inside the square, red goes from 1.0 to 0.5 and leaves 0.2 after the threshold, green
        // from 0.7 to 0.35 and leaves 0.05, and blue leaves nothing. The dot lies in the right
        // half and contributes no glow at all.
        for (float& c : t) c *= x < w / 2 ? 0.5f : 0.0f;
        return t;
    });
    struct Case {
        const char* name;
        bool opaqueOnly;
        const VisionImage* source;
    } cases[] = {{"whole layer", false, nullptr}, {"opaque only, by material", true, &leftHalf}};
    GlowApplySettings(node, s);
    for (const Case& c : cases) {
        node.m_solidGeometryOnly = c.opaqueOnly;
        const std::vector<PostTexel> out = RunFloatSamples(node, BlurGlowTexels(input), uint32_t(w), uint32_t(h),
                                                           kSamples);
        ExpectVisionImagesNear(BlurGlowImage(out, w, h), GlowReference(input, s, c.source), 2.0f / 255.0f, c.name);
        // RunFloatSamples is called directly here, so the leak check that Run makes has to be
        // repeated.
        EXPECT_EQ(CountLent(Cache()), m_lent) << c.name;
    }
    Cache().UnlockRenderTarget(m_layer->m_colourTarget);
    Cache().UnlockRenderTarget(m_layer->m_normalTarget);
    m_layer->m_colourTarget = m_layer->m_normalTarget = nullptr;
}

// An image input with a fixed one-texel picture, which gives the same value wherever it is
// sampled. It owns the texture and hands out a bare pointer, so it must stay alive while a linked
// node renders.
class BlurGlowImageSource final : public Tessarine::Fwd::VideoProcessingBaseNode {
public:
    D3D11::Texture* GetOutputTexture() override { return m_texture.Get(); }
    // A 1 x 1 image of the colour, in range for good.
    bool Fill(const uint8_t rgba[4])
    {
        SetEndTime(100000);
        m_texture = Tessarine::Core::Ref<D3D11::Texture>(new D3D11::Texture());
        return m_texture->Create(1, 1, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, rgba, 4, Gpu::FORMAT_UNKNOWN, false,
                                 Gpu::FORMAT_UNKNOWN);
    }
    Tessarine::Core::Ref<D3D11::Texture> m_texture;
};

TEST_F(BlurGlowGpuTest, AGlowMaskImageWeighsTheBlendPerChannel)
{
    const VisionImage input = GlowInput(32, 24);
    BlurGlowImageSource source;
    const uint8_t texel[4] = {255, 0, 128, 255};
    ASSERT_TRUE(source.Fill(texel));
    GlowSettings s;
    // These values mirror the texel above: red and alpha stay at 1, green gets no glow and keeps
    // the input's value, and blue gets 128 / 255, about half.
    s.mask[1] = 0.0f;
    s.mask[2] = 128.0f / 255.0f;
    GlowPostProcess node;
    GlowApplySettings(node, s);
    node.m_glowMaskImage.AddLink(&source);
    ExpectVisionImagesNear(Run(node, input), GlowReference(input, s), 2.0f / 255.0f, "masked");
}

TEST_F(BlurGlowGpuTest, DirectionalBlurAveragesFiftyTapsAlongItsLine)
{
    const int w = 24, h = 20;
    const VisionImage input = MakeVisionImage(w, h, [&](int x, int y) {
        const bool inside = x >= 8 && x < 14 && y >= 6 && y < 12;
        return inside ? VisionTexel{0.9f, 0.6f, 0.3f, 1.0f}
                      : VisionTexel{0.1f + 0.02f * float(x), 0.05f * float(y % 7), 0.2f, 1.0f};
    });
    struct Case {
        const char* name;
        float angle, length;
        int lengthGrey = -1, angleGrey = -1; // 0..255 image values, -1 none
    } cases[] = {
            {"along x", 0, 0.4f},
            {"ninety degrees: 1.5708 x 6.213 radians", 90, 0.3f},
            {"thirty degrees, long", 30, 1.0f},
            {"zero length", 45, 0},
            {"length image halves the line", 0, 0.6f, 128, -1},
            {"angle image turns it", 10, 0.3f, -1, 128},
            {"both images", 20, 0.5f, 64, 200},
    };
    for (const Case& c : cases) {
        DirectionalBlurNode node;
        node.m_angle.SetValue(c.angle);
        node.m_blurLength.SetValue(c.length);
        BlurGlowImageSource lengthSource, angleSource;
        for (auto [grey, source, input_] : {std::tuple{c.lengthGrey, &lengthSource, &node.m_blurLengthImage},
                                            std::tuple{c.angleGrey, &angleSource, &node.m_angleImage}}) {
            if (grey < 0) continue;
            const uint8_t texel[4] = {uint8_t(grey), uint8_t(grey), uint8_t(grey), 255};
            ASSERT_TRUE(source->Fill(texel));
            input_->AddLink(source);
        }
        // The node's angle is in degrees, and the factor of 6.213 below is applied on top of the
        // conversion, so the line does not point where the setting suggests. An angle of 90
        // becomes 1.5708 x 6.213 = 9.759 radians, which is about 199 degrees after one full turn.
        const double radians = double(float(double(c.angle) * 0.017453293));
        // A missing image must have no effect: the length image multiplies, so its neutral value
        // is 1, and the angle image adds, so its neutral value is 0.
        const float lengthMean = c.lengthGrey < 0 ? 1.0f : float(c.lengthGrey) / 255.0f;
        const float angleMean = c.angleGrey < 0 ? 0.0f : float(c.angleGrey) / 255.0f;
        // The angle image is added before the factor, so a grey of 128 turns the line by 0.502 x
        // 6.213 = 3.12 radians. The step is a fiftieth of the length: 0.4 gives 0.008 per tap, and
        // the last tap lies at 49 x 0.008 = 0.392 of the image.
        const float a = (float(radians) + angleMean) * 6.213f, step = c.length * 0.02f * lengthMean;
        const VisionImage expected = MakeVisionImage(w, h, [&](int x, int y) {
            const float u = (float(x) + 0.5f) / float(w), v = (float(y) + 0.5f) / float(h);
            VisionTexel sum{};
            // The line starts at the pixel and runs one way, not to both sides. Every tap weighs
            // 0.02 even outside the image, so the sum is not rescaled near the border.
            for (int k = 0; k < 50; ++k) {
                const VisionTexel t = BlurGlowSample(input, u + float(k) * step * std::cos(a),
                                                     v + float(k) * step * std::sin(a), true);
                for (int ch = 0; ch < 4; ++ch) sum[size_t(ch)] += t[size_t(ch)] * 0.02f;
            }
            return sum;
        });
        const VisionImage out = Run(node, input);
        ExpectVisionImagesNear(out, c.length == 0 ? input : expected, 2.0f / 255.0f, c.name);
    }
}

TEST_F(BlurGlowGpuTest, DirectionalBlurDarkensTowardsTheImageEdge)
{
    const VisionImage input = VisionFilled(16, 16, {0.8f, 0.8f, 0.8f, 1.0f});
    DirectionalBlurNode node;
    node.m_blurLength.SetValue(0.5f); // the line reaches 0.49 of the image
    const VisionImage out = Run(node, input);
    // Left of the middle every tap lands inside; the right edge loses most.
    EXPECT_NEAR(out.at(2, 8)[0], 0.8f, 2.0f / 255.0f);
    EXPECT_LT(out.at(15, 8)[0], 0.1f);
    // Column 9 keeps about 41 taps inside and column 12 about 22, so the brightness falls steadily
    // towards the edge.
    EXPECT_LT(out.at(12, 8)[0], out.at(9, 8)[0]);
}

} // namespace
