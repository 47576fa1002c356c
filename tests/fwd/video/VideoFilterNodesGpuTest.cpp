// The run-time video filters: the iterated ones (erode, dilate, blur,
// median, halving and doubling) with their count rules and limits, the
// frequency filter around the GPU FFT and the BC1 preview. Each node's
// ProcessImage runs on a real cache target of the headless device.
#include "FwdTestSupport.h"

#include "d3d11/FFT.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ShaderInclude.h"
#include "fwd/video/VideoBlurNode.h"
#include "fwd/video/VideoDXTCompressNode.h"
#include "fwd/video/VideoDilateNode.h"
#include "fwd/video/VideoDownsampleNode.h"
#include "fwd/video/VideoErodeNode.h"
#include "fwd/video/VideoFrequencyFilterNode.h"
#include "fwd/video/VideoMedianFilterNode.h"
#include "fwd/video/VideoUpsampleNode.h"
#include "support/LogCapture.h"
#include "support/VisionReferenceFilters.h"
#include "support/gpu/ReadBack.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

// A frequency filter whose transform cannot be made.
class NoTransformFrequencyFilter : public Fwd::VideoFrequencyFilterNode {
protected:
    bool MakeTransform(uint32_t, uint32_t) override { return false; }
};

class VideoFilterNodesGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_lent = CountLent(Cache());
    }

    D3D11::RenderTargetCache& Cache() { return *m_device->GetRenderTargetCache(); }

    // A borrowed RGBA8 target holding the image.
    D3D11::RenderTarget* Source(const VisionImage& image)
    {
        D3D11::RenderTarget* target = Cache().GetRenderTarget(image.width, image.height, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        const std::vector<uint8_t> bytes = image.Bytes();
        Context()->UpdateSubresource(target->GetTexture()->GetTexture(), 0, nullptr, bytes.data(),
                                     uint32_t(image.width) * 4, 0);
        return target;
    }

    VisionImage Read(D3D11::RenderTarget* target)
    {
        VisionImage image(int(target->GetWidth()), int(target->GetHeight()));
        const std::vector<uint8_t> bytes =
                ReadTexture(m_device->GetDevice(), Context(), target->GetTexture()->GetTexture());
        for (size_t i = 0; i < image.texels.size(); ++i)
            for (int c = 0; c < 4; ++c) image.texels[i][c] = float(bytes[i * 4 + c]) / 255.0f;
        return image;
    }

    // Runs the node on the input; the output (when it is not the input) is
    // read and given back, the input given back too.
    struct Run {
        D3D11::RenderTarget* output = nullptr;
        bool passedInput = false;
        VisionImage image;
    };
    Run Process(Fwd::VideoProcessingBaseNode& node, D3D11::RenderTarget* input, bool giveBackInput = true)
    {
        Run run;
        node.ProcessImage(m_context.get(), run.output, input);
        run.passedInput = run.output == input;
        if (run.output) run.image = Read(run.output);
        if (run.output && !run.passedInput) Cache().UnlockRenderTarget(run.output);
        if (giveBackInput) Cache().UnlockRenderTarget(input);
        return run;
    }

    // An effect of tests/data, null (with a failure) when it does not compile.
    static Tessarine::Core::Ref<Fwd::BaseShader> TestEffect(const char* name)
    {
        const std::string source = ReadTestData(std::string("fwd/") + name);
        Fwd::ShaderInclude include;
        Tessarine::Core::Ref<Fwd::BaseShader> effect(new Fwd::BaseShader());
        if (!effect->CreateFromSource(name, source.c_str(), source.size(), &include, nullptr, 0)) {
            ADD_FAILURE() << name;
            effect.Reset();
        }
        return effect;
    }

    int m_lent = 0;
};

VisionImage VideoNodePattern(int w, int h)
{
    return MakeVisionImage(w, h, [](int x, int y) {
        return VisionTexel{float((x * 37 + y * 11) % 17) / 16.0f, float((x * 5 + y * 23) % 13) / 12.0f,
                           float((x + y) % 3) / 2.0f, 1.0f};
    });
}

TEST_F(VideoFilterNodesGpuTest, IteratedFiltersRepeatTheirPassAndFollowTheCountRules)
{
    // Each pass rounds to 8 bits, as the reference does between passes.
    using Step = std::function<VisionImage(const VisionImage&)>;
    struct Case {
        const char* name;
        std::function<std::unique_ptr<Fwd::VideoIteratedFilterNode>()> make;
        Step step;
    } cases[] = {
            {"erode", [] { return std::make_unique<Fwd::VideoErodeNode>(); },
             [](const VisionImage& in) { return RefMorphology(in, 0, false, 1.0f); }},
            {"dilate", [] { return std::make_unique<Fwd::VideoDilateNode>(); },
             [](const VisionImage& in) { return RefMorphology(in, 0, true, 1.0f); }},
            {"blur", [] { return std::make_unique<Fwd::VideoBlurNode>(); }, RefSmooth},
            {"median", [] { return std::make_unique<Fwd::VideoMedianFilterNode>(); },
             [](const VisionImage& in) { return RefMedian3x3(in, 1.0f); }},
    };
    const VisionImage input = VideoNodePattern(9, 7).Quantised();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Fwd::VideoIteratedFilterNode> node = c.make();
        Tessarine::Scenegraph::EnvelopeList envelopes;
        EXPECT_EQ(node->GetEnvelopes(envelopes), 0);

        node->m_iterations = 3;
        VisionImage expected = input;
        for (int i = 0; i < 3; ++i) expected = c.step(expected).Quantised();
        const Run three = Process(*node, Source(input));
        ASSERT_NE(three.output, nullptr);
        EXPECT_FALSE(three.passedInput);
        // The blur's 8-bit intermediate between its two directions rounds once more.
        ExpectVisionImagesNear(three.image, expected, std::string(c.name) == "blur" ? 3.0f / 255.0f : 1.0f / 255.0f,
                               c.name);

        node->m_iterations = 0;
        EXPECT_EQ(Process(*node, Source(input)).output, nullptr);
        node->m_iterations = -2;
        EXPECT_TRUE(Process(*node, Source(input)).passedInput);
        EXPECT_EQ(CountLent(Cache()), m_lent);
    }
}

TEST_F(VideoFilterNodesGpuTest, DownsampleHalvesRoundingDownAndClampsItsMode)
{
    Fwd::VideoDownsampleNode node;
    Tessarine::Scenegraph::EnvelopeList envelopes;
    EXPECT_EQ(node.GetEnvelopes(envelopes), 2); // "Image Width" and "Image Height"
    struct Case {
        int width, height, iterations, mode;
        int outWidth, outHeight; // 0: no output
    } cases[] = {
            {40, 27, 3, 0, 5, 3},                       // 27 -> 13 -> 6 -> 3
            {20, 14, 1, 4, 10, 7}, {8, 4, 30, 1, 1, 1}, // halving stops at 1 x 1
            {8, 4, 0, 0, 0, 0},    {8, 4, -1, 0, 0, 0}, // negative: no output either
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " by "
                     + std::to_string(c.iterations));
        node.m_iterations = c.iterations;
        node.m_mode = c.mode;
        const Run run = Process(node, Source(VideoNodePattern(c.width, c.height)));
        if (!c.outWidth) {
            EXPECT_EQ(run.output, nullptr);
            continue;
        }
        ASSERT_NE(run.output, nullptr);
        EXPECT_EQ(run.image.width, c.outWidth);
        EXPECT_EQ(run.image.height, c.outHeight);
    }

    // A 1920 x 1080 image halved three times is 240 x 135, in its own format.
    D3D11::RenderTarget* hd = Cache().GetRenderTarget(1920, 1080, Gpu::FORMAT_R8_UNORM, 1);
    ASSERT_NE(hd, nullptr);
    node.m_iterations = 3;
    node.m_mode = 0;
    D3D11::RenderTarget* third = nullptr;
    node.ProcessImage(m_context.get(), third, hd);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->GetWidth(), 240u);
    EXPECT_EQ(third->GetHeight(), 135u);
    EXPECT_EQ(third->GetFormat(), Gpu::FORMAT_R8_UNORM);
    Cache().UnlockRenderTarget(third);
    Cache().UnlockRenderTarget(hd);

    // Mode 9 samples as mode 4 (the block mean), with one record however often it runs.
    const VisionImage input = VideoNodePattern(8, 6).Quantised();
    LogCapture log;
    node.m_iterations = 1;
    node.m_mode = 9;
    for (int frame = 0; frame < 2; ++frame)
        ExpectVisionImagesNear(Process(node, Source(input)).image, RefPyrDownsample(input, 4), 1.0f / 255.0f, "mode 9");
    EXPECT_EQ(log.Count(1), 1u);
    EXPECT_TRUE(log.Contains("Downsample mode 9")) << log.Output();
    EXPECT_EQ(CountLent(Cache()), m_lent);
}

TEST_F(VideoFilterNodesGpuTest, UpsampleDoublesAndStopsBeforeTheLargestSide)
{
    Fwd::VideoUpsampleNode node;
    node.m_iterations = 2;
    const VisionImage input = VideoNodePattern(5, 3).Quantised();
    const Run twice = Process(node, Source(input));
    ExpectVisionImagesNear(twice.image, RefPyrUpsample(RefPyrUpsample(input).Quantised()).Quantised(), 1.0f / 255.0f,
                           "twice");

    // Forty doublings of 8 x 4 under a largest side of 64: three, with one record.
    LogCapture log;
    node.m_maxImageSide = 64;
    node.m_iterations = 40;
    for (int frame = 0; frame < 2; ++frame) {
        const Run run = Process(node, Source(VideoNodePattern(8, 4)));
        EXPECT_EQ(run.image.width, 64);
        EXPECT_EQ(run.image.height, 32);
    }
    EXPECT_EQ(log.Count(1), 1u);
    EXPECT_TRUE(log.Contains("Upsample stops after 3 of 40 iterations")) << log.Output();
    // Already at the largest side: nothing to do, no output.
    EXPECT_EQ(Process(node, Source(VideoNodePattern(64, 8))).output, nullptr);
    EXPECT_EQ(CountLent(Cache()), m_lent);
}

TEST_F(VideoFilterNodesGpuTest, FrequencyFilterRemovesLowFrequenciesAndRebuildsItsTransformOnResize)
{
    // Sides round up to powers of two: 1920 x 1080 is transformed as 2048 x 2048.
    const std::pair<uint32_t, uint32_t> sides[] = {{640, 1024}, {16, 16}, {1920, 2048}, {1080, 2048}, {17, 32}};
    for (const auto& [side, transformed] : sides)
        EXPECT_EQ(Fwd::VideoFrequencyFilterNode::TransformSide(side), transformed) << side;
    Fwd::VideoFrequencyFilterNode node;

    // Too narrow: no output.
    EXPECT_EQ(Process(node, Source(VisionFilled(15, 48, {1, 1, 1, 1}))).output, nullptr);

    // Every index of a 40 x 20 transform is below 150: a flat image becomes black.
    const Run flat = Process(node, Source(VisionFilled(40, 20, {0.2f, 1.0f, 0.0f, 1.0f})));
    ASSERT_NE(flat.output, nullptr);
    ExpectVisionImagesNear(flat.image, VisionFilled(40, 20, {0, 0, 0, 1}), 1.0f / 255.0f, "flat");
    ASSERT_NE(node.GetTransform(), nullptr);
    EXPECT_EQ(node.GetTransform()->GetWidth(), 64u);
    EXPECT_EQ(node.GetTransform()->GetHeight(), 32u);

    // The same size keeps the transform; another size rebuilds it once.
    Process(node, Source(VisionImage(33, 17)));
    EXPECT_EQ(node.GetTransformBuilds(), 1);
    Process(node, Source(VisionImage(16, 16)));
    Process(node, Source(VisionImage(16, 16)));
    EXPECT_EQ(node.GetTransformBuilds(), 2);
    EXPECT_EQ(node.GetTransform()->GetWidth(), 16u);
    EXPECT_EQ(CountLent(Cache()), m_lent);
}

TEST_F(VideoFilterNodesGpuTest, FrequencyFilterWithAnOwnEffectRoundTripsTheGreyImage)
{
    // An effect whose spectrum edit keeps everything: the output is the
    // input's grey, through the forward and the unnormalised inverse FFT.
    Tessarine::Core::Ref<Fwd::BaseShader> keepAll = TestEffect("video-frequency-keep-all.fx");
    ASSERT_TRUE(keepAll);
    Fwd::VideoFrequencyFilterNode node;
    node.m_customEffect = keepAll;
    const VisionImage input = VideoNodePattern(20, 18).Quantised();
    const Run run = Process(node, Source(input));
    ASSERT_NE(run.output, nullptr);
    const VisionImage grey = MakeVisionImage(20, 18, [&](int x, int y) {
        const VisionTexel c = input.at(x, y);
        const float g = (c[0] + c[1] + c[2]) * 0.33333f;
        return VisionTexel{g, g, g, 1.0f};
    });
    ExpectVisionImagesNear(run.image, grey, 1.5f / 255.0f, "round trip");
    EXPECT_EQ(CountLent(Cache()), m_lent);
}

TEST_F(VideoFilterNodesGpuTest, FrequencyFilterWithoutATransformPassesTheImageOn)
{
    NoTransformFrequencyFilter node;
    for (int frame = 0; frame < 2; ++frame)
        EXPECT_TRUE(Process(node, Source(VisionFilled(32, 32, {1, 0, 0, 1}))).passedInput);
    // A size whose transform failed is not tried again every frame.
    EXPECT_EQ(node.GetTransformBuilds(), 1);
    EXPECT_EQ(CountLent(Cache()), m_lent);
}

TEST_F(VideoFilterNodesGpuTest, DXTCompressShowsTheNearestBlockColoursAtTheInputsSize)
{
    Fwd::VideoDXTCompressNode node;
    struct Case {
        const char* name;
        int width, height;
    } cases[] = {{"whole blocks", 16, 8}, {"padded", 10, 6}, {"one pixel", 1, 1}};
    const VisionTexel colour = {0.2f, 0.6f, 0.9f, 1.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Run run = Process(node, Source(VisionFilled(c.width, c.height, colour)));
        ASSERT_NE(run.output, nullptr);
        EXPECT_EQ(run.output->GetFormat(), Gpu::FORMAT_R8G8B8A8_UNORM);
        // 5:6:5 steps of 1/31 and 1/63, shifted at most half a step by the dither.
        const VisionImage expected = VisionFilled(c.width, c.height, colour);
        ExpectVisionImagesNear(run.image, expected, 1.0f / 31.0f + 1.0f / 255.0f, c.name);
    }

    // The padding repeats the last column: a block of one real column
    // holding a grey ramp codes the ramp exactly (black padding would pull
    // an end point to black and the ramp away from its greys).
    const VisionImage ramp = MakeVisionImage(5, 4, [](int x, int y) {
        const float g = x < 4 ? 0.5f : 0.2f + 0.2f * float(y);
        return VisionTexel{g, g, g, 1};
    });
    ExpectVisionImagesNear(Process(node, Source(ramp)).image, ramp, 1.0f / 31.0f + 1.0f / 255.0f, "ramp");

    // A replacement effect without the encoder skips the coding; the output
    // still comes back at the input's size and format.
    Tessarine::Core::Ref<Fwd::BaseShader> noEncoder = TestEffect("video-frequency-keep-all.fx");
    node.m_customEffect = noEncoder;
    const Run skipped = Process(node, Source(ramp));
    ASSERT_NE(skipped.output, nullptr);
    EXPECT_FALSE(skipped.passedInput);
    EXPECT_EQ(skipped.image.width, 5);
    EXPECT_EQ(skipped.image.height, 4);
    EXPECT_EQ(CountLent(Cache()), m_lent);
}

} // namespace
