// "Edge Detect" on float images against its CPU reference: the simple
// detector at two widths, the three Sobel sizes, the Canny-style pair
// (gradient through half floats, then non-maximum suppression into 8 bits),
// the blend modes with the edge-weighted "Blend", and the settings that
// leave the image unchanged (a flat image in "Blend", an unknown mode or
// Sobel size).
#include "ImagePostProcessReference.h"
#include "PostEffectTestSupport.h"

#include "fwd/postfx/EdgeDetectPostProcessingNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace TessTest;
namespace PostRef = TessTest::ImagePostReference;

namespace {

// Checks the node by running the same settings on the GPU and through a CPU formula, then
// comparing the two images. One settings record feeds both sides: Configure copies it into the
// node, while the reference functions read it directly. Run uploads an image, lets the node swap
// the target, reads the result back and returns the target to the cache. The Canny test does these
// steps itself, because it also asserts the output format. Configure has to come before each run,
// since the node keeps its settings between runs.
constexpr int kEdgeW = 24, kEdgeH = 16;

// The tests name just the fields that differ from these defaults, and designated initialisers must
// follow the order of declaration. With threshold 0.05 and scale 10, a difference of 0.05 gives
// edge 0 and one of 0.15 gives edge 1.
struct EdgeSettings {
    int32_t mode = 0, kernelWidth = 1, sobelSize = 0, colourMode = 1, alphaMode = 1, channels = 7;
    float threshold = 0.05f, scale = 10.0f, amount = 1.0f;
    VisionTexel tint{1.0f, 0.5f, 0.25f, 1.0f};
};

float EdgeLuminance(const VisionTexel& t) { return 0.57f * t[0] + 0.28f * t[1] + 0.15f * t[2]; }

// Bit c of the mask switches channel c on. Mask 7 with amount 0.5 gives (0.5, 0.5, 0.5, 0), so
// alpha keeps weight 0; mask 15 includes it.
VisionTexel EdgeWeights(const EdgeSettings& s)
{
    VisionTexel w;
    for (int c = 0; c < 4; ++c) w[size_t(c)] = (s.channels >> c) & 1 ? s.amount : 0.0f;
    return w;
}

// The detector's output for the simple and Sobel modes.
VisionImage EdgeReference(const VisionImage& in, const EdgeSettings& s)
{
    return MakeVisionImage(in.width, in.height, [&](int x, int y) {
        float edge;
        if (s.mode == 0) {
            const int k = s.kernelWidth;
            // The two samples lie 2k pixels apart, centred on x. At the image border one of them
            // falls outside, so the clamped load is needed.
            const float dx = EdgeLuminance(VisionLoadClamped(in, x + k, y)) - EdgeLuminance(VisionLoadClamped(in, x - k, y));
            const float dy = EdgeLuminance(VisionLoadClamped(in, x, y + k)) - EdgeLuminance(VisionLoadClamped(in, x, y - k));
            // The larger of the two differences counts, not their length. A largest difference of
            // 0.12 with the default settings gives (0.12 - 0.05) * 10 = 0.7; below the threshold
            // the clamp yields 0.
            edge = std::clamp((std::max(std::fabs(dx), std::fabs(dy)) - s.threshold) * s.scale, 0.0f, 1.0f);
        } else {
            // The setting counts from 0 while the reference takes 1, 2 or 3 for the 3x3, 5x5 and
            // 7x7 kernels.
            const float e = PostRef::SobelMagnitude(in, x, y, s.sobelSize + 1);
            edge = std::clamp(std::max(e - s.threshold, 0.0f) * s.scale, 0.0f, 1.0f);
        }
        return PostRef::EdgeBlend(in.at(x, y), edge, s.tint, EdgeWeights(s), s.colourMode, s.alphaMode);
    });
}

// The Canny-style pair: the 3 x 3 gradient of the strongest channel (kept
// in half floats), then the magnitudes that are maxima across it.
VisionImage CannyReference(const VisionImage& in, const EdgeSettings& s)
{
    // Threshold and scale go in here, before the suppression, so the magnitudes compared below
    // already include them.
    VisionImage gradient = VisionEdges::EdgeDetectSobelXY(in, s.threshold, s.scale);
    // Rounding must come before any magnitude is taken: the suppression compares neighbours, and a
    // tiny difference in precision could decide whether a pixel survives.
    for (VisionTexel& t : gradient.texels) t = {PostRef::ThroughHalf(t[0]), PostRef::ThroughHalf(t[1]), 0, 1};
    auto magnitude = [&](int x, int y) {
        const VisionTexel t = VisionLoadClamped(gradient, x, y);
        return std::sqrt(t[0] * t[0] + t[1] * t[1]);
    };
    return MakeVisionImage(in.width, in.height, [&](int x, int y) {
        const VisionTexel g = gradient.at(x, y);
        const float m = std::sqrt(g[0] * g[0] + g[1] * g[1]);
        // The second component changes sign before it serves as a step in y. A zero component
        // counts as positive in the signs below.
        const float dx = g[0], dy = -g[1];
        const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
        int ax = 0, ay = 0;
        float t = 0.0f;
        // The neighbour across the gradient lies between an axis pixel and a diagonal one, and t
        // is the diagonal's share. For dx = 0.4, dy = 0.1, t is 0.25, so ahead is 0.75 of (x+1, y)
        // plus 0.25 of (x+1, y+1). The test on dx avoids 0/0 where there is no gradient; in the
        // other branch dy cannot be zero.
        if (std::fabs(dx) >= std::fabs(dy)) {
            ax = sx;
            t = std::fabs(dx) > 0 ? std::fabs(dy) / std::fabs(dx) : 0.0f;
        } else {
            ay = sy;
            t = std::fabs(dx) / std::fabs(dy);
        }
        const float ahead = magnitude(x + ax, y + ay) * (1 - t) + magnitude(x + sx, y + sy) * t;
        const float behind = magnitude(x - ax, y - ay) * (1 - t) + magnitude(x - sx, y - sy) * t;
        // A tie is allowed on one side only. With m = 0.5, ahead 0.5 and behind 0.2 the pixel
        // survives, so a ridge two pixels wide keeps both; a plateau equal on both sides is
        // dropped, as is zero magnitude.
        const bool survives = (m >= ahead && m > behind) || (m > ahead && m >= behind);
        const float edge = survives ? std::min(m, 1.0f) : 0.0f;
        return PostRef::EdgeBlend(in.at(x, y), edge, s.tint, EdgeWeights(s), s.colourMode, s.alphaMode);
    });
}

class EdgeDetectGpuTest : public PostEffectGpuFixture {
protected:
    // The node after the device: its shared quad needs one.
    void SetUp() override
    {
        PostEffectGpuFixture::SetUp();
        m_edge = std::make_unique<Fwd::EdgeDetectPostProcessingNode>();
    }
    void TearDown() override
    {
        // The node goes before the base fixture is torn down, the reverse of SetUp.
        m_edge.reset();
        PostEffectGpuFixture::TearDown();
    }
    // Writes every field of the settings, so no case in a loop inherits a value from the one
    // before.
    void Configure(const EdgeSettings& s)
    {
        m_edge->m_mode = s.mode;
        m_edge->m_kernelWidth = s.kernelWidth;
        m_edge->m_sobelSize = s.sobelSize;
        m_edge->m_blendModeColour = s.colourMode;
        m_edge->m_blendModeAlpha = s.alphaMode;
        m_edge->m_blendChannels = s.channels;
        m_edge->m_threshold.SetValue(s.threshold);
        m_edge->m_scale.SetValue(s.scale);
        m_edge->m_blendAmount.SetValue(s.amount);
        Tessarine::Scenegraph::Envelope* tint[4] = {&m_edge->m_colourR, &m_edge->m_colourG, &m_edge->m_colourB, &m_edge->m_colourA};
        for (int c = 0; c < 4; ++c) tint[c]->SetValue(s.tint[size_t(c)]);
    }
    // The detector over the image; the output read in its format (8 bits
    // after the Canny pair).
    VisionImage Run(const VisionImage& image, bool* replaced = nullptr)
    {
        // Counted before the upload, so the input target is covered too. If the node replaces the
        // input, only the new target is unlocked below, and the counts agree only when the input
        // has been given back as well.
        const int lent = CountLent(Cache());
        m_context->m_frameWidth = image.width;
        m_context->m_frameHeight = image.height;
        D3D11::RenderTarget* input = UploadFloat(image.texels, uint32_t(image.width), uint32_t(image.height));
        // A second pointer, because the call may redirect it; input stays as it was for the
        // comparison.
        D3D11::RenderTarget* buffer = input;
        m_edge->ProcessColourBuffer(buffer, m_context.get());
        if (replaced) *replaced = buffer != input;
        VisionImage out(image.width, image.height);
        if (buffer->GetFormat() == Gpu::FORMAT_R8G8B8A8_UNORM)
            out = VisionEdges::FromBytes(image.width, image.height, ReadBytes(buffer));
        else
            out.texels = ReadFloat(buffer);
        Cache().UnlockRenderTarget(buffer);
        EXPECT_EQ(CountLent(Cache()), lent) << "targets left lent";
        return out;
    }

    std::unique_ptr<Fwd::EdgeDetectPostProcessingNode> m_edge;
};

TEST_F(EdgeDetectGpuTest, SimpleAndSobelDetectorsMatchTheirReferenceUnderEachBlend)
{
    ASSERT_NE(m_edge->GetOwnEffect(), nullptr) << "made with the device";
    const VisionImage shapes = PostRef::Shapes(kEdgeW, kEdgeH);
    struct Case {
        const char* name;
        EdgeSettings s;
    } cases[] = {
            {"simple width 1, blend", {}},
            {"simple width 3, multiply", {.kernelWidth = 3, .colourMode = 4}},
            {"sobel 3x3, solid", {.mode = 1, .colourMode = 0, .scale = 0.15f}},
            {"sobel 5x5, blend half", {.mode = 1, .sobelSize = 1, .scale = 0.05f, .amount = 0.5f}},
            {"sobel 7x7, additive with alpha", {.mode = 1, .sobelSize = 2, .colourMode = 2, .alphaMode = 0, .channels = 15, .threshold = 1.0f, .scale = 0.02f}},
    };
    for (const Case& c : cases) {
        Configure(c.s);
        ExpectVisionImagesNear(Run(shapes), EdgeReference(shapes, c.s), 2e-5f, c.name);
    }
}

TEST_F(EdgeDetectGpuTest, CannyKeepsTheMaximaAcrossTheGradientInAnEightBitImage)
{
    const VisionImage shapes = PostRef::Shapes(kEdgeW, kEdgeH);
    EdgeSettings s;
    s.mode = 2;
    s.threshold = 0.1f;
    s.scale = 0.5f;
    s.colourMode = 0;
    Configure(s);
    const std::vector<uint8_t> out8 = [&] {
        m_context->m_frameWidth = kEdgeW;
        m_context->m_frameHeight = kEdgeH;
        D3D11::RenderTarget* buffer = UploadFloat(shapes.texels, kEdgeW, kEdgeH);
        m_edge->ProcessColourBuffer(buffer, m_context.get());
        EXPECT_EQ(buffer->GetFormat(), Gpu::FORMAT_R8G8B8A8_UNORM) << "whatever the input format";
        // Read while the target is still lent, before it goes back to the cache.
        std::vector<uint8_t> bytes = ReadBytes(buffer);
        Cache().UnlockRenderTarget(buffer);
        return bytes;
    }();
    const VisionImage expected = CannyReference(shapes, s);
    const VisionImage out = VisionEdges::FromBytes(kEdgeW, kEdgeH, out8);
    // These bounds test the reference itself: more than 24 and fewer than 128 of the 384 pixels,
    // so the comparison cannot pass on an empty or unthinned result.
    int edges = 0;
    for (const VisionTexel& t : expected.texels) edges += t[0] > 0.0f;
    EXPECT_GT(edges, kEdgeW) << "the shapes have edges";
    EXPECT_LT(edges, kEdgeW * kEdgeH / 3) << "suppression thins them";
    // Allows one 8-bit step, as a value near a rounding boundary may land on either side.
    ExpectVisionImagesNear(out, expected.Quantised(), 1.0f / 255.0f + 1e-6f, "canny");
}

TEST_F(EdgeDetectGpuTest, FlatImagesUnknownModesAndSobelSizesLeaveTheImage)
{
    // 0.3 * 255 is 76.5, so 8 bits can miss this colour by half a step, which is the tolerance the
    // Canny case gets below.
    const VisionImage flat = VisionFilled(kEdgeW, kEdgeH, {0.3f, 0.6f, 0.9f, 1.0f});
    const VisionImage shapes = PostRef::Shapes(kEdgeW, kEdgeH);
    struct Case {
        const char* name;
        EdgeSettings s;
        const VisionImage& image;
        // Tells a pass that ran and reproduced the image from one that was skipped and left the
        // caller's target in place.
        bool replaced;
    } cases[] = {
            {"flat, simple", {}, flat, true},
            {"flat, sobel 7x7", {.mode = 1, .sobelSize = 2}, flat, true},
            {"flat, canny", {.mode = 2}, flat, true},
            {"threshold above every gradient", {.mode = 1, .threshold = 100.0f}, shapes, true},
            {"scale 0", {.scale = 0.0f}, shapes, true},
            {"mode 3", {.mode = 3}, shapes, false},
            {"sobel size 3", {.mode = 1, .sobelSize = 3}, shapes, false},
            {"sobel size -1", {.mode = 1, .sobelSize = -1}, shapes, false},
    };
    for (const Case& c : cases) {
        Configure(c.s);
        // Starts as the opposite of the expected value, so the check fails if Run never writes it.
        bool replaced = !c.replaced;
        // In "Blend" a pixel without an edge keeps the input exactly.
        ExpectVisionImagesNear(Run(c.image, &replaced), c.image, c.s.mode == 2 ? 0.5f / 255.0f + 1e-5f : 0.0f, c.name);
        EXPECT_EQ(replaced, c.replaced) << c.name;
    }
    EXPECT_EQ(Fwd::EdgeDetectPostProcessingNode::SobelTechnique(3), nullptr);
    EXPECT_STREQ(Fwd::EdgeDetectPostProcessingNode::SobelTechnique(2), "EdgeDetectSobel7x7");
}

} // namespace
