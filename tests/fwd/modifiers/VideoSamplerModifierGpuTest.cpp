// The video sampler on the GPU: the texel under the location (normalised or
// in pixels), the mean of its red, green and blue, the ring that reads four
// samples late in "Performance" mode, and smoothing, against the texels the
// test wrote.
#include "FwdTestSupport.h"
#include "d3d11/Texture.h"
#include "fwd/modifiers/VideoSamplerModifierNode.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

using namespace TessTest;

namespace {

using Tessarine::Fwd::VideoSamplerModifierNode;

// A linked image, as a video node's output.
class SamplerImageSource final : public Fwd::VideoProcessingBaseNode {
public:
    SamplerImageSource() { SetEndTime(100000); }
    D3D11::Texture* GetOutputTexture() override { return m_texture.Get(); }
    Tessarine::Core::Ref<D3D11::Texture> m_texture;
};

Tessarine::Core::Ref<D3D11::Texture> SamplerTexture(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba)
{
    Tessarine::Core::Ref<D3D11::Texture> texture(new D3D11::Texture());
    if (!texture->Create(width, height, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, rgba.data(), width * 4,
                         Gpu::FORMAT_UNKNOWN, false, Gpu::FORMAT_UNKNOWN))
        texture.Reset();
    return texture;
}

// Texel (x, y) of the 4 x 4 image: red 60 x, green 60 y, blue 0; texel
// (3, 3) is pure red.
std::vector<uint8_t> SamplerGrid()
{
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool red = x == 3 && y == 3;
            rgba.insert(rgba.end(), {uint8_t(red ? 255 : 60 * x), uint8_t(red ? 0 : 60 * y), 0, 255});
        }
    return rgba;
}

float SamplerGridValue(int x, int y)
{
    if (x == 3 && y == 3) return 0.33333334f;
    return float(60 * x + 60 * y) / 255.0f * VideoSamplerModifierNode::kThird;
}

class VideoSamplerGpuTest : public FwdGpuFixture {};

TEST_F(VideoSamplerGpuTest, TheTexelUnderTheLocationGivesTheMeanOfItsColour)
{
    SamplerImageSource source;
    source.m_texture = SamplerTexture(4, 4, SamplerGrid());
    ASSERT_TRUE(source.m_texture);
    struct Case {
        const char* name;
        float u, v;
        int32_t inPixels;
        int x, y;
    } cases[] = {
            {"the default centre", 0.5f, 0.5f, 0, 2, 2},
            {"normalised corner", 0.1f, 0.9f, 0, 0, 3},
            {"normalised, red", 0.9f, 0.9f, 0, 3, 3},
            {"in pixels", 1.5f, 0.5f, 1, 1, 0},
            {"in pixels, red", 3.5f, 3.5f, 1, 3, 3},
            {"past the edge is clamped", 7.0f, -2.0f, 0, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VideoSamplerModifierNode node;
        node.m_videoNode.AddLink(&source);
        node.m_latencyMode = VideoSamplerModifierNode::kLowLatency;
        node.m_locationInPixels = c.inPixels;
        node.m_sampleLocationU.SetValue(c.u);
        node.m_sampleLocationV.SetValue(c.v);
        node.TakeSample(m_context.get());
        EXPECT_EQ(node.m_frameCount, 1);
        EXPECT_NEAR(node.m_sampledValue, SamplerGridValue(c.x, c.y), 1e-6);
    }
}

// Sample f reads a grey image of level 10 f + 5: "Low Latency (Slower)"
// always sees it; "Performance" sees it for the first nine samples and then
// the one of four samples before.
TEST_F(VideoSamplerGpuTest, PerformanceModeReadsFourSamplesLateOnceEightWereTaken)
{
    constexpr int kSamples = 16;
    std::vector<Tessarine::Core::Ref<D3D11::Texture>> greys;
    for (int f = 0; f < kSamples; ++f) {
        const uint8_t level = uint8_t(10 * f + 5);
        greys.push_back(SamplerTexture(1, 1, {level, level, level, 255}));
        ASSERT_TRUE(greys.back());
    }
    for (int32_t mode : {VideoSamplerModifierNode::kPerformance, VideoSamplerModifierNode::kLowLatency}) {
        SCOPED_TRACE(mode);
        SamplerImageSource source;
        VideoSamplerModifierNode node;
        node.m_videoNode.AddLink(&source);
        node.m_latencyMode = mode;
        for (int f = 0; f < kSamples; ++f) {
            source.m_texture = greys[size_t(f)];
            node.TakeSample(m_context.get());
            const int seen = mode == VideoSamplerModifierNode::kPerformance && f > 8 ? f - 4 : f;
            EXPECT_NEAR(node.m_sampledValue, float(10 * seen + 5) / 255.0f, 1e-5) << "sample " << f;
        }
    }
}

// "Smoothing" 1 freezes the value once eight samples were taken; 0.5 goes
// half-way toward each new one from then on.
TEST_F(VideoSamplerGpuTest, SmoothingStartsAfterTheEighthSample)
{
    SamplerImageSource source;
    auto black = SamplerTexture(1, 1, {0, 0, 0, 255}), white = SamplerTexture(1, 1, {255, 255, 255, 255});
    ASSERT_TRUE(black && white);
    for (float smoothing : {1.0f, 0.5f}) {
        SCOPED_TRACE(smoothing);
        VideoSamplerModifierNode node;
        node.m_videoNode.AddLink(&source);
        node.m_latencyMode = VideoSamplerModifierNode::kLowLatency;
        node.m_smoothing.SetValue(smoothing);
        source.m_texture = white;
        for (int f = 0; f < 9; ++f) node.TakeSample(m_context.get());
        EXPECT_NEAR(node.m_sampledValue, 1.0f, 1e-6);
        source.m_texture = black;
        node.TakeSample(m_context.get());
        EXPECT_NEAR(node.m_sampledValue, smoothing == 1.0f ? 1.0f : 0.5f, 1e-6);
    }
}

// Without a link, or with a link that yields no image, nothing is sampled
// and the value stays; the output is "Scale" x the sampled value.
TEST_F(VideoSamplerGpuTest, WithoutAnImageTheValueStays)
{
    VideoSamplerModifierNode node;
    node.m_sampledValue = 0.25f;
    node.TakeSample(m_context.get());
    SamplerImageSource empty;
    node.m_videoNode.AddLink(&empty);
    node.TakeSample(m_context.get());
    EXPECT_EQ(node.m_frameCount, 0);
    EXPECT_FLOAT_EQ(node.m_sampledValue, 0.25f);
    EXPECT_EQ(VideoSamplerModifierNode::ReadSlot(9, VideoSamplerModifierNode::kPerformance), 5);
    EXPECT_EQ(VideoSamplerModifierNode::ReadSlot(8, VideoSamplerModifierNode::kPerformance), 0);
    EXPECT_EQ(VideoSamplerModifierNode::ReadSlot(9, VideoSamplerModifierNode::kLowLatency), 1);
}

} // namespace
