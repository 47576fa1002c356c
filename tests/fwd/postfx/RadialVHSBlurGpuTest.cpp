// Radial and VHS blur on float images against CPU references: the radial
// source threshold, its six passes towards the middle or towards a linked
// node, and its output blend; the VHS blur's per-channel sizes, its
// wrapping seven-tap blurs and its colour gain.
#include "BlurPostProcessReference.h"
#include "PostEffectTestSupport.h"

#include "fwd/postfx/RadialBlurPostProcess.h"
#include "fwd/postfx/VHSBlurPostProcess.h"
#include "fwd/render/RenderLayer.h"
#include "scenegraph/Node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace TessTest;
using Tessarine::Fwd::RadialBlurPostProcess;
using Tessarine::Fwd::VHSBlurPostProcess;
using TessTest::BlurReference::Address;
using TessTest::BlurReference::Centre;
using TessTest::BlurReference::Sample;

namespace {

// The background stays dim, with red 0.1, green under 0.5 and blue under 0.3, so at a threshold of
// 0.5 colour is left in just the 4 x 3 block and the single pixel. At 32 x 24 the block starts at
// (16, 6) and the pixel lies at (6, 18), both off the middle, so that rays in a wrong direction
// show.
VisionImage StreakInput(int w, int h)
{
    return MakeVisionImage(w, h, [&](int x, int y) {
        VisionTexel t{0.1f, 0.2f + 0.3f * float(x) / float(w), 0.3f * float(y) / float(h), 1.0f};
        if (x >= w / 2 && x < w / 2 + 4 && y >= h / 4 && y < h / 4 + 3) t = {1.0f, 0.9f, 0.4f, 1.0f};
        if (x == w / 5 && y == 3 * h / 4) t = {0.2f, 1.0f, 1.0f, 0.5f};
        return t;
    });
}

// The modes scale, interpolate and add; another number returns the ray value untouched by the
// amount. With i 0.5, r 1 and b 0.7 they give 0.7, 0.85, 1.2 and 1. The first three stop at zero
// from below but have no upper bound, as the images are float.
float StreakBlend(float i, float r, float b, int mode)
{
    if (mode == 0) return std::max(b * r, 0.0f);
    if (mode == 1) return std::max(i + b * (r - i), 0.0f);
    if (mode == 2) return std::max(i + b * r, 0.0f);
    return r;
}

VisionImage RadialReference(const VisionImage& in, float threshold, float scale, float intensity, float cx, float cy,
                            int mode, float amount)
{
    // The threshold is subtracted, not just compared, and alpha is cut too: 0.9 at a threshold of
    // 0.2 becomes 0.7. A threshold above the brightest channel leaves the rays without a source.
    VisionImage level = MakeVisionImage(in.width, in.height, [&](int x, int y) {
        VisionTexel t = in.at(x, y);
        for (float& c : t) c = std::max(c - threshold, 0.0f);
        return t;
    });
    const float weights[8] = {1, 0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f};
    for (int n = 1; n <= 6; ++n) {
        // The lambda reads the previous pass while the new image is made. The assignment follows
        // the last pixel, so no tap sees a half-written level.
        level = MakeVisionImage(in.width, in.height, [&](int x, int y) {
            const float px = 2 * Centre(x, in.width) - 1, py = 2 * Centre(y, in.height) - 1;
            VisionTexel sum{};
            for (int j = 0; j < 8; ++j) {
                // k shrinks the distance to the centre. Tap 0 stays on the pixel; at scale 1, tap
                // 7 lands at 0.93 of the distance in pass 1 and at 0.58 in pass 6. At scale 0 the
                // eight taps coincide and the passes change nothing.
                const float k = 1 - 0.01f * float(j) * float(n) * scale;
                const VisionTexel s = Sample(level, 0.5f * (cx + (px - cx) * k) + 0.5f,
                                             0.5f * (cy + (py - cy) * k) + 0.5f, Address::Clamp);
                // 5.2 is the sum of the eight weights, so a flat image keeps its brightness
                // through the six passes.
                for (size_t c = 0; c < 4; ++c) sum[c] += weights[j] * s[c] / 5.2f;
            }
            return sum;
        });
    }
    return MakeVisionImage(in.width, in.height, [&](int x, int y) {
        const VisionTexel i = in.at(x, y), r = level.at(x, y);
        // Intensity scales the rays before the blend. Alpha takes neither image: mode 0 with the
        // amount passed twice gives its square, so 0.7 writes 0.49 whatever the colour mode is.
        return VisionTexel{StreakBlend(i[0], r[0] * intensity, amount, mode),
                           StreakBlend(i[1], r[1] * intensity, amount, mode),
                           StreakBlend(i[2], r[2] * intensity, amount, mode), StreakBlend(i[3], amount, amount, 0)};
    });
}

class RadialVHSBlurGpuTest : public PostEffectGpuFixture {
protected:
    // The cache's lent count must be the same after the run as before it, so a target that the
    // effect borrows and does not return fails here. The copy stops at the shorter of the two
    // sizes, so a short readback cannot run past the end.
    VisionImage Run(Tessarine::Fwd::BasePostProcessNode& node, const VisionImage& image)
    {
        const int lent = CountLent(Cache());
        std::vector<PostTexel> texels(image.texels.begin(), image.texels.end());
        const std::vector<PostTexel> out = RunFloat(node, texels, uint32_t(image.width), uint32_t(image.height));
        EXPECT_EQ(CountLent(Cache()), lent) << "targets left lent";
        VisionImage result(image.width, image.height);
        for (size_t i = 0; i < out.size() && i < result.texels.size(); ++i) result.texels[i] = out[i];
        return result;
    }
};

TEST_F(RadialVHSBlurGpuTest, RadialBlurStreamsTheBrightPartTowardsItsCentre)
{
    const VisionImage input = StreakInput(32, 24);
    Tessarine::Scenegraph::Node controller;
    // The world x and y are expected as screen coordinates from -1 to 1 as they stand, with y
    // turned over because image rows run down: (0.4, 0.25) gives the centre (0.4, -0.25). The
    // depth of 3 must have no effect.
    controller.m_worldMatrix.SetTranslation(0.4f, 0.25f, 3.0f);
    struct Case {
        const char* name;
        float threshold, scale, intensity;
        bool linked;
        int mode;
        float amount;
    } cases[] = {
            {"middle of the screen, blend", 0.2f, 1.0f, 1.5f, false, 1, 1.0f},
            {"linked centre, additive", 0.5f, 2.0f, 0.8f, true, 2, 0.7f},
            {"no reach: the thresholded image", 0.3f, 0.0f, 1.0f, false, 0, 1.0f},
            {"threshold above everything", 1.5f, 1.0f, 1.0f, false, 1, 1.0f},
    };
    for (const Case& c : cases) {
        RadialBlurPostProcess node;
        node.m_threshold.SetValue(c.threshold);
        node.m_blurScale.SetValue(c.scale);
        node.m_intensity.SetValue(c.intensity);
        node.m_blendModeColour = c.mode;
        node.m_blendAmount.SetValue(c.amount);
        if (c.linked) node.m_transformController.AddLink(&controller);
        float centre[2];
        node.GetBlurCentre(centre);
        // The reference below takes its centre from the node, so the centre is first held against
        // fixed numbers; otherwise both sides could agree on a wrong one.
        EXPECT_FLOAT_EQ(centre[0], c.linked ? 0.4f : 0.0f) << c.name;
        EXPECT_FLOAT_EQ(centre[1], c.linked ? -0.25f : 0.0f) << c.name;
        const VisionImage expected =
                RadialReference(input, c.threshold, c.scale, c.intensity, centre[0], centre[1], c.mode, c.amount);
        ExpectVisionImagesNear(Run(node, input), expected, 2.0f / 255.0f, c.name);
    }
}

TEST_F(RadialVHSBlurGpuTest, RadialBlurLimitedToObjectsReadsTheGBufferOnlyInFramesThatHaveOne)
{
    const int w = 24, h = 16;
    const VisionImage input = StreakInput(w, h);
    // A G-buffer whose every pixel drew object 5.
    std::vector<PostTexel> colour(size_t(w * h), PostTexel{0.5f, 0.5f, 0.5f, 5.0f / 256.0f});
    m_layer = std::make_unique<Tessarine::Fwd::RenderLayer>();
    m_layer->m_colourTarget = UploadFloat(colour, uint32_t(w), uint32_t(h));
    m_manager->ResetFrame();
    m_manager->AddRenderLayer(m_layer.get());
    m_context->m_renderManager = m_manager;
    // Linked to a node that drew nothing: the mask is empty.
    Tessarine::Scenegraph::Node nothing;
    for (const bool gbufferFrame : {false, true}) {
        // This flag is the one difference between the two runs. The layer, its target and the link
        // stay, so a node that went by the presence of a colour target would mask in both.
        m_manager->m_deferredShading = gbufferFrame;
        RadialBlurPostProcess node;
        node.m_threshold.SetValue(0.2f);
        node.m_blurScale.SetValue(1.0f);
        node.m_intensity.SetValue(1.0f);
        node.m_blendModeColour = 2;
        node.m_affectedObjects.AddLink(&nothing);
        // With a G-buffer no pixel is the chosen objects': no rays; without
        // one the mask has no say.
        const VisionImage expected =
                gbufferFrame ? RadialReference(input, 2.0f, 1.0f, 1.0f, 0, 0, 2, 1.0f)
                             : RadialReference(input, 0.2f, 1.0f, 1.0f, 0, 0, 2, 1.0f);
        // A reference threshold of 2 lies above the input's highest value, 1, so it stands for the
        // empty mask: the additive blend then adds nothing to the input's colours. The node's own
        // threshold is 0.2 in both runs.
        ExpectVisionImagesNear(Run(node, input), expected, 2.0f / 255.0f,
                               gbufferFrame ? "masked source" : "plain source");
    }
    // The test borrowed this target itself, so it gives it back, and it clears the pointer so that
    // the layer does not hold a target the cache may lend again.
    Cache().UnlockRenderTarget(m_layer->m_colourTarget);
    m_layer->m_colourTarget = nullptr;
}

TEST_F(RadialVHSBlurGpuTest, RadialBlurOverAMultisampledLayerResolvesToTheSingleSampledResult)
{
    constexpr uint32_t kSamples = 4;
    const int w = 24, h = 16;
    const VisionImage input = StreakInput(w, h);
    const std::vector<PostTexel> texels(input.texels.begin(), input.texels.end());
    // A multisampled G-buffer whose every pixel drew object 5.
    RadialBlurPostProcess node;
    m_layer = std::make_unique<Tessarine::Fwd::RenderLayer>();
    m_layer->m_colourTarget = UploadFloatSamples(
            std::vector<PostTexel>(size_t(w * h), PostTexel{0.5f, 0.5f, 0.5f, 5.0f / 256.0f}), uint32_t(w),
            uint32_t(h), kSamples, node);
    ASSERT_NE(m_layer->m_colourTarget, nullptr);
    // Two samples are the least that exercise the multisampled path; with one, the test could pass
    // without trying it.
    ASSERT_GE(m_layer->m_colourTarget->GetSampleCount(), 2u) << "the device has no multisampling";
    m_manager->ResetFrame();
    m_manager->AddRenderLayer(m_layer.get());
    m_manager->m_deferredShading = true;
    m_context->m_renderManager = m_manager;
    // Counted after the G-buffer was borrowed, so that target is part of the baseline and the runs
    // alone are measured.
    const int lent = CountLent(Cache());
    Tessarine::Scenegraph::Node nothing;
    node.m_threshold.SetValue(0.2f);
    node.m_blurScale.SetValue(1.0f);
    node.m_intensity.SetValue(1.0f);
    node.m_blendModeColour = 2;
    struct Case {
        const char* name;
        bool limited;
        float threshold; // of the reference: above everything when no pixel is chosen
    } cases[] = {{"every object", false, 0.2f}, {"limited to a node that drew nothing", true, 2.0f}};
    for (const Case& c : cases) {
        // One node serves both cases and the link is not removed, so the unlimited case has to
        // come first.
        if (c.limited) node.m_affectedObjects.AddLink(&nothing);
        const std::vector<PostTexel> out = RunFloatSamples(node, texels, uint32_t(w), uint32_t(h), kSamples);
        VisionImage result(w, h);
        for (size_t i = 0; i < out.size() && i < result.texels.size(); ++i) result.texels[i] = out[i];
        ExpectVisionImagesNear(result, RadialReference(input, c.threshold, 1.0f, 1.0f, 0, 0, 2, 1.0f), 2.0f / 255.0f,
                               c.name);
        EXPECT_EQ(CountLent(Cache()), lent) << c.name;
    }
    Cache().UnlockRenderTarget(m_layer->m_colourTarget);
    m_layer->m_colourTarget = nullptr;
}

TEST_F(RadialVHSBlurGpuTest, VHSBlurSmearsEachChannelByItsOwnSizeAndWraps)
{
    const VisionImage input = StreakInput(32, 20);
    struct Case {
        const char* name;
        float scale, chromaticScale, gain, bias[3];
    } cases[] = {
            {"the type's defaults", 1.0f, 0.4f, 0.4f, {1.0f, 0.0f, 0.5f}},
            {"all zero: the input", 0.0f, 0.0f, 0.0f, {0, 0, 0}},
            {"no chromatic scale: alike", 1.5f, 0.0f, 0.0f, {3.0f, -1.0f, 2.0f}},
            {"red gain off", 0.7f, 1.0f, -1.0f, {0.5f, 2.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        VHSBlurPostProcess node;
        node.m_blurScale.SetValue(c.scale);
        node.m_chromaticBlurScale.SetValue(c.chromaticScale);
        node.m_chromaticIntensityScale.SetValue(c.gain);
        node.m_chromaticBiasR.SetValue(c.bias[0]);
        node.m_chromaticBiasG.SetValue(c.bias[1]);
        node.m_chromaticBiasB.SetValue(c.bias[2]);
        float gain[3];
        node.GetChromaticGain(gain);
        // The gain setting is an offset from 1, and blue gets half of it: 0.4 gives 1.4 and 1.2,
        // while -1 turns red off and leaves blue at 0.5.
        EXPECT_FLOAT_EQ(gain[0], c.gain + 1) << c.name;
        EXPECT_FLOAT_EQ(gain[2], 0.5f * c.gain + 1) << c.name;
        const float kernel[7] = {1 / 22.f, 2 / 22.f, 4 / 22.f, 8 / 22.f, 4 / 22.f, 2 / 22.f, 1 / 22.f};
        VisionImage blurred[3];
        for (int k = 0; k < 3; ++k) {
            // A channel's size grows with its bias. The defaults give 1.4 for red, 1 for green and
            // 1.2 for blue; with a chromatic scale of 0 the biases drop out and the three sizes
            // are the plain scale.
            const float s = c.scale * (1 + c.chromaticScale * c.bias[k]);
            EXPECT_FLOAT_EQ(node.ChannelBlurSize(k), s) << c.name;
            // Taps lie three pixels apart per unit of size across, but one pixel apart down. Red
            // at size 1.4 thus reaches 12.6 pixels sideways and 4.2 vertically at its outer taps.
            const float sx = 3 * s / float(input.width), sy = s / float(input.height);
            VisionImage source = MakeVisionImage(input.width, input.height, [&](int x, int y) {
                const float v = input.at(x, y)[size_t(k)];
                return VisionTexel{v, v, v, v};
            });
            // Four passes run in the order across, down, across, down, each on the finished image
            // of the one before. Wrapping makes taps beyond the left edge read from the right one.
            for (int iteration = 0; iteration < 2; ++iteration)
                for (const bool vertical : {false, true})
                    source = MakeVisionImage(input.width, input.height, [&](int x, int y) {
                        float sum = 0;
                        for (int i = -3; i <= 3; ++i)
                            sum += kernel[i + 3] * Sample(source, Centre(x, input.width) + (vertical ? 0 : float(i) * sx),
                                                          Centre(y, input.height) + (vertical ? float(i) * sy : 0),
                                                          Address::Wrap)[0];
                        return VisionTexel{sum, sum, sum, sum};
                    });
            blurred[k] = source;
        }
        // The gain is applied after the blurs, and alpha comes from the input unblurred.
        const VisionImage expected = MakeVisionImage(input.width, input.height, [&](int x, int y) {
            return VisionTexel{blurred[0].at(x, y)[0] * gain[0], blurred[1].at(x, y)[0] * gain[1],
                               blurred[2].at(x, y)[0] * gain[2], input.at(x, y)[3]};
        });
        ExpectVisionImagesNear(Run(node, input), expected, 2.0f / 255.0f, c.name);
    }
}

} // namespace
