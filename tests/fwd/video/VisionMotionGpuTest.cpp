// The motion operations on small synthetic frames: a smooth texture moved
// by a known whole-pixel displacement is measured by the pyramid flow, a
// still frame gives zero block motion vectors, and the temporal blend keeps
// its mix between the two velocities. The flow node keeps the previous
// frame and flow, outputs nothing on its first frame and forgets both when
// its frame resources are released.
#include "FwdTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "d3d11/RenderTargetCache.h"
#include "fwd/video/VideoOpticalFlowNode.h"
#include "fwd/familybase/VisionProcessingUtils.h"
#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"
#include "support/gpu/ReadBack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

using namespace TessTest;

namespace {

// The sizes are whole multiples of the 8-pixel motion block, giving the 8 x 6 vectors that the
// block motion test expects. They also leave room for the 14-pixel margin of the flow tests, whose
// checked area is x 14 to 49 and y 14 to 33.
constexpr uint32_t kMotionWidth = 64, kMotionHeight = 48;

// A smooth, non-periodic grey pattern sampled at (x - dx, y - dy): the
// image moved by (dx, dy).
std::vector<uint8_t> MotionPattern(int32_t dx, int32_t dy)
{
    std::vector<uint8_t> bytes(kMotionWidth * kMotionHeight * 4);
    for (uint32_t y = 0; y < kMotionHeight; ++y) {
        for (uint32_t x = 0; x < kMotionWidth; ++x) {
            // The signed cast comes before the subtraction because x and y are unsigned. At x = 0
            // with dx = 6 this gives -6, not a huge wrapped value. The pattern is defined at
            // negative coordinates too, so a moved image shows fresh content at its edge instead
            // of repeated pixels.
            const double u = double(int32_t(x) - dx), v = double(int32_t(y) - dy);
            // Twelve waves of scattered directions and lengths: no period
            // the flow could lock onto within the test's displacements.
            double g = 0.5;
            for (int i = 0; i < 12; ++i) {
                // The term (i * 7) % 11 scatters the frequencies between 0.12 and 0.42 radians per
                // pixel, so wavelengths run from about 52 down to 15 pixels. Only i = 0 and i = 11
                // share a frequency, and their directions differ.
                const double angle = i * 2.399963, frequency = 0.12 + 0.03 * double((i * 7) % 11);
                g += 0.06 * std::sin(frequency * (u * std::cos(angle) + v * std::sin(angle)) + i * 1.7);
            }
            // Twelve waves of amplitude 0.06 around 0.5 can in theory reach -0.22 or 1.22. The
            // clamp keeps the value within 0 to 255, so the narrowing to a byte can't wrap.
            const uint8_t value = uint8_t(std::lround(std::clamp(g, 0.0, 1.0) * 255.0));
            uint8_t* p = &bytes[(y * kMotionWidth + x) * 4];
            p[0] = p[1] = p[2] = value;
            p[3] = 255;
        }
    }
    return bytes;
}

class VisionMotionGpuTest : public FwdGpuFixture {
protected:
    // The first two float channels of a flow-format target, given back.
    std::vector<float> Flow(D3D11::RenderTarget* target)
    {
        // A null target yields an empty vector, so a failed operation shows up in the caller's
        // size check. Callers must make that check before indexing, since the elements are read
        // without bounds checks.
        std::vector<float> values;
        if (!target) return values;
        const std::vector<uint8_t> bytes =
                ReadTexture(m_device->GetDevice(), Context(), target->GetTexture()->GetTexture());
        values.resize(bytes.size() / sizeof(float));
        std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
        // The target is unlocked here on the caller's behalf, once its contents are copied out. A
        // caller must neither use the target nor unlock it again after passing it in.
        m_device->GetRenderTargetCache()->UnlockRenderTarget(target);
        return values;
    }

    // GoogleTest builds a new fixture for each test, so no test sees state left in this object by
    // another.
    Fwd::VisionProcessingUtils m_utils;
};

TEST_F(VisionMotionGpuTest, PyramidFlowMeasuresAMovedTexture)
{
    const std::vector<uint8_t> still = MotionPattern(0, 0);
    Tessarine::Core::Ref<D3D11::Texture> previous = MakeTexture(kMotionWidth, kMotionHeight, still);
    ASSERT_TRUE(previous);
    struct Case {
        // The second case moves further and has a negative y, so a swapped axis or a lost sign
        // would show. The last asks for zero flow from a single level.
        int32_t dx, dy, levels;
    } cases[] = {{2, 1, 3}, {6, -3, 3}, {0, 0, 1}};
    for (const Case& c : cases) {
        Tessarine::Core::Ref<D3D11::Texture> current = MakeTexture(kMotionWidth, kMotionHeight, MotionPattern(c.dx, c.dy));
        // The current frame goes first and the previous one second. The expected flow is the
        // displacement from previous to current in full-size pixels, so swapping the two would
        // reverse its sign.
        D3D11::RenderTarget* result = m_utils.OpticalFlowTrack(current, previous, c.levels, m_context.get());
        ASSERT_TRUE(result);
        EXPECT_EQ(result->GetTexture()->GetWidth(), kMotionWidth);
        EXPECT_EQ(result->GetTexture()->GetFormat(), Fwd::VisionProcessingUtils::kFlowFormat);
        const std::vector<float> flow = Flow(result);
        ASSERT_EQ(flow.size(), size_t(kMotionWidth * kMotionHeight * 2));
        // Inside, away from the border where the moved texture has no match.
        double worst = 0.0;
        for (uint32_t y = 14; y + 14 < kMotionHeight; ++y) {
            for (uint32_t x = 14; x + 14 < kMotionWidth; ++x) {
                // Rows are packed with two floats per pixel: pixel (14, 14) starts at (14 * 64 +
                // 14) * 2 = 1820.
                const float* f = &flow[(y * kMotionWidth + x) * 2];
                worst = std::max({worst, double(std::abs(f[0] - float(c.dx))), double(std::abs(f[1] - float(c.dy)))});
            }
        }
        EXPECT_LT(worst, 0.3) << c.dx << ", " << c.dy;
    }
}

TEST_F(VisionMotionGpuTest, PyramidFlowAgreesWithOpenCVLucasKanade)
{
    TempFolder folder;
    const std::vector<uint8_t> before = MotionPattern(0, 0), after = MotionPattern(6, -3);
    // Each stream is a temporary that is flushed and closed at the end of its statement, so both
    // files are complete before the script below opens them.
    for (const auto& [name, bytes] : {std::pair{"previous.rgba", &before}, std::pair{"current.rgba", &after}})
        std::ofstream(folder.Disk(name), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
    // Standard error is merged into the output, so if Python or the script fails, its message ends
    // up in the text printed by the point count check at the end.
    const std::string peer =
            ShellOutput("/usr/bin/python3 " + TessTest::SourceDir() + "/tests/data/video/optical_flow_peer.py "
                        + ShellQuote(folder.Disk("previous.rgba")) + " " + ShellQuote(folder.Disk("current.rgba")) + " "
                        + std::to_string(kMotionWidth) + " " + std::to_string(kMotionHeight) + " 6 14 2>&1");
    Tessarine::Core::Ref<D3D11::Texture> previous = MakeTexture(kMotionWidth, kMotionHeight, before),
                                         current = MakeTexture(kMotionWidth, kMotionHeight, after);
    const std::vector<float> flow = Flow(m_utils.OpticalFlowTrack(current, previous, 3, m_context.get()));
    ASSERT_EQ(flow.size(), size_t(kMotionWidth * kMotionHeight * 2));
    std::istringstream lines(peer);
    int x = 0, y = 0, points = 0;
    float u = 0, v = 0;
    // Each line of the peer holds a pixel position and its flow. Reading stops at the first text
    // that isn't a number, so an error message ends the loop instead of being compared.
    while (lines >> x >> y >> u >> v) {
        ++points;
        const float* ours = &flow[(size_t(y) * kMotionWidth + size_t(x)) * 2];
        EXPECT_NEAR(ours[0], u, 0.3f) << x << ", " << y;
        EXPECT_NEAR(ours[1], v, 0.3f) << x << ", " << y;
    }
    // Without this count the test would pass when the peer printed nothing, as the loop would then
    // compare nothing.
    EXPECT_GT(points, 10) << peer;
}

TEST_F(VisionMotionGpuTest, NormalFlowIgnoresSmallChangesAndMagnitudesScale)
{
    // A frame brightened by 20 / 255 everywhere (below the 0.1 change
    // floor) gives no flow; a moved texture gives flow where it changed.
    std::vector<uint8_t> brighter = MotionPattern(0, 0);
    // The sum is made in int and capped at 255, so bright pixels saturate instead of wrapping to
    // dark, which would be a large change. Every fourth byte is alpha and stays as it is.
    for (size_t i = 0; i < brighter.size(); ++i)
        if (i % 4 != 3) brighter[i] = uint8_t(std::min(255, brighter[i] + 20));
    Tessarine::Core::Ref<D3D11::Texture> previous = MakeTexture(kMotionWidth, kMotionHeight, MotionPattern(0, 0)),
                                         lighter = MakeTexture(kMotionWidth, kMotionHeight, brighter),
                                         moved = MakeTexture(kMotionWidth, kMotionHeight, MotionPattern(3, 0));
    const std::vector<float> none = Flow(m_utils.OpticalFlowSimple(lighter, previous, m_context.get()));
    ASSERT_EQ(none.size(), size_t(kMotionWidth * kMotionHeight * 2));
    // The largest and smallest values both being exactly zero pins every component of every pixel,
    // negative ones included.
    EXPECT_EQ(*std::max_element(none.begin(), none.end()), 0.0f);
    EXPECT_EQ(*std::min_element(none.begin(), none.end()), 0.0f);

    const std::vector<float> flow = Flow(m_utils.OpticalFlowSimple(moved, previous, m_context.get()));
    ASSERT_EQ(flow.size(), none.size());
    // Wherever the full-size frames differ by clearly more than the floor.
    const std::vector<uint8_t> before = MotionPattern(0, 0), after = MotionPattern(3, 0);
    size_t changed = 0, still = 0;
    for (size_t i = 0; i < flow.size() / 2; ++i) {
        // Here i counts pixels, so it steps by 4 in the bytes and by 2 in the flow. Red alone is
        // enough because the pattern is grey. A difference above 40 / 255, about 0.157, is well
        // clear of the 0.1 floor.
        if (std::abs(int(after[i * 4]) - int(before[i * 4])) <= 40) continue;
        ++changed;
        still += std::hypot(flow[i * 2], flow[i * 2 + 1]) < 0.01f;
    }
    // This keeps the next check meaningful: with no changed pixels, the count of still ones would
    // be zero whatever the flow held.
    EXPECT_GT(changed, 20u);
    EXPECT_EQ(still, 0u);

    // The magnitudes of the moved flow: |v| x 2 in red, green and blue.
    D3D11::RenderTarget* track = m_utils.OpticalFlowTrack(moved, previous, 3, m_context.get());
    ASSERT_TRUE(track);
    D3D11::RenderTarget* magnitudes = m_utils.GetVelocityMagnitudes(
            2.0f, track->GetTexture(), Tessarine::Platform::Gpu::FORMAT_R16G16B16A16_FLOAT, m_context.get());
    m_device->GetRenderTargetCache()->UnlockRenderTarget(track);
    ASSERT_TRUE(magnitudes);
    const auto texels =
            HalfFloatTexels(ReadTexture(m_device->GetDevice(), Context(), magnitudes->GetTexture()->GetTexture()), 4);
    m_device->GetRenderTargetCache()->UnlockRenderTarget(magnitudes);
    const auto& centre = texels[(kMotionHeight / 2) * kMotionWidth + kMotionWidth / 2];
    // The texture moved by (3, 0), so its length 3 times the scale 2 gives 6. A half-float target
    // is needed here because a UNORM one would cap the value at 1.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(centre[c], 6.0f, 0.3f) << c;
    EXPECT_EQ(centre[3], 1.0f);
}

TEST_F(VisionMotionGpuTest, BlockMotionOfStillAndMovedFrames)
{
    // A 17 x 9 frame gives 3 x 2 blocks; identical frames report zero.
    std::vector<uint8_t> flat(17 * 9 * 4, 128);
    Tessarine::Core::Ref<D3D11::Texture> small = MakeTexture(17, 9, flat);
    D3D11::RenderTarget* blocks = m_utils.MotionVectorEstimate(small, small, m_context.get());
    ASSERT_TRUE(blocks);
    // Partial blocks count as whole ones: 17 / 8 rounds up to 3 and 9 / 8 to 2.
    EXPECT_EQ(blocks->GetTexture()->GetWidth(), 3u);
    EXPECT_EQ(blocks->GetTexture()->GetHeight(), 2u);
    m_device->GetRenderTargetCache()->UnlockRenderTarget(blocks);

    const std::vector<uint8_t> still = MotionPattern(0, 0);
    Tessarine::Core::Ref<D3D11::Texture> previous = MakeTexture(kMotionWidth, kMotionHeight, still);
    struct Case {
        int32_t dx, dy;
    } cases[] = {{0, 0}, {3, -5}};
    for (const Case& c : cases) {
        Tessarine::Core::Ref<D3D11::Texture> current = MakeTexture(kMotionWidth, kMotionHeight, MotionPattern(c.dx, c.dy));
        D3D11::RenderTarget* vectors = m_utils.MotionVectorEstimate(current, previous, m_context.get());
        ASSERT_TRUE(vectors);
        const std::vector<uint8_t> bytes =
                ReadTexture(m_device->GetDevice(), Context(), vectors->GetTexture()->GetTexture());
        m_device->GetRenderTargetCache()->UnlockRenderTarget(vectors);
        // One texel per 8 x 8 block, 64 / 8 by 48 / 8, each holding two 16-bit floats, makes 192
        // bytes.
        ASSERT_EQ(bytes.size(), size_t(8 * 6 * 4));
        const std::vector<std::array<float, 4>> texels = HalfFloatTexels(bytes, 2);
        // The interior blocks, whose match lies inside the frame.
        for (uint32_t by = 2; by < 4; ++by) {
            for (uint32_t bx = 2; bx < 6; ++bx) {
                // Exact equality holds because the moved pattern repeats the same bytes at a
                // whole-pixel offset: for (3, -5), current (x, y) equals previous (x - 3, y + 5).
                // Small whole numbers are also exact in half floats.
                EXPECT_EQ(texels[by * 8 + bx][0], float(c.dx)) << bx << ", " << by;
                EXPECT_EQ(texels[by * 8 + bx][1], float(c.dy)) << bx << ", " << by;
            }
        }
    }
}

TEST_F(VisionMotionGpuTest, BlendStaysBetweenTheVelocities)
{
    // Previous (1, 0), current (3, 0): threshold 0.5 and weight 0 would mix
    // past the current velocity if the agreement factor were not bounded.
    auto flowTexture = [&](float x, float y) {
        std::vector<float> values(8 * 8 * 2);
        for (size_t i = 0; i < values.size(); i += 2) values[i] = x, values[i + 1] = y;
        // With neither velocity given, the blend must return null. There is then no target to give
        // back.
        D3D11::RenderTarget* target = m_utils.BlendOpticalFlow(0.0f, nullptr, nullptr, 0.0f, m_context.get());
        EXPECT_EQ(target, nullptr);
        Tessarine::Core::Ref<D3D11::Texture> texture(new D3D11::Texture());
        // The row pitch is 8 texels of 8 bytes each. A failed creation returns a null reference
        // for the caller to assert on, since GoogleTest's ASSERT macros can't be used in a
        // function that returns a value.
        if (!texture->Create(8, 8, 1, Fwd::VisionProcessingUtils::kFlowFormat, false, values.data(), 8 * 8,
                             Tessarine::Platform::Gpu::FORMAT_UNKNOWN, false, Tessarine::Platform::Gpu::FORMAT_UNKNOWN))
            texture = nullptr;
        return texture;
    };
    Tessarine::Core::Ref<D3D11::Texture> previous = flowTexture(1.0f, 0.0f), current = flowTexture(3.0f, 0.0f);
    ASSERT_TRUE(previous && current);
    struct Case {
        // The weight belongs to the previous velocity, so x should be 3 - 2 * weight: 1 for weight
        // 1 and 2 for weight 0.5. The threshold must not change that in these cases.
        float weight, threshold, expected;
    } cases[] = {{1.0f, 0.0f, 1.0f}, {1.0f, 0.5f, 1.0f}, {0.5f, 1.0f, 2.0f}, {0.5f, 0.0f, 2.0f}};
    for (const Case& c : cases) {
        const std::vector<float> blended =
                Flow(m_utils.BlendOpticalFlow(c.weight, current, previous, c.threshold, m_context.get()));
        ASSERT_EQ(blended.size(), size_t(8 * 8 * 2));
        EXPECT_NEAR(blended[0], c.expected, 1e-3) << c.weight << " " << c.threshold;
        EXPECT_NEAR(blended[1], 0.0f, 1e-6);
    }
}

TEST_F(VisionMotionGpuTest, TheFlowNodeOutputsFromItsSecondFrameAndForgetsOnRelease)
{
    D3D11::RenderTargetCache& cache = *m_device->GetRenderTargetCache();
    // Compared again after the inner scope has destroyed the node, so a target that the node or a
    // step fails to give back shows as a difference.
    const int lentBefore = CountLent(cache);
    auto source = [&](int32_t dx, int32_t dy) {
        D3D11::RenderTarget* target =
                cache.GetRenderTarget(kMotionWidth, kMotionHeight, Tessarine::Platform::Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        const std::vector<uint8_t> bytes = MotionPattern(dx, dy);
        Context()->UpdateSubresource(target->GetTexture()->GetTexture(), 0, nullptr, bytes.data(), kMotionWidth * 4, 0);
        return target;
    };
    {
        Fwd::VideoOpticalFlowNode node;
        node.m_dilatePasses = 0;
        node.m_flowScale.SetDefault(2.0f);
        node.m_flowScale.Evaluate(0.0f);
        // The steps depend on their order, as each is measured against the frame before it. Every
        // step moves the pattern by a further (2, 1), so the expected flow is the same wherever
        // there is an output.
        struct Step {
            int32_t dx, dy;
            bool release, angleMagnitude, expectOutput;
        } steps[] = {
                {0, 0, false, false, false},  // no previous frame yet
                {2, 1, false, false, true},   // the flow times 2
                {4, 2, false, true, true},    // angle and magnitude
                {6, 3, true, false, false},   // released: starts again
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.dx);
            if (step.release) {
                node.ReleaseFrameResources();
                EXPECT_EQ(node.GetFlowField(), nullptr);
            }
            node.m_outputAngleMagnitude = step.angleMagnitude;
            D3D11::RenderTarget* input = source(step.dx, step.dy);
            D3D11::RenderTarget* output = nullptr;
            node.ProcessImage(m_context.get(), output, input);
            // The input is given back straight after the call, so the node must keep for itself
            // whatever it needs of this frame for the next step.
            cache.UnlockRenderTarget(input);
            ASSERT_EQ(output != nullptr, step.expectOutput);
            // The first step and the released one end here, having neither an output nor a flow to
            // check.
            if (!output) continue;
            const size_t centre = (kMotionHeight / 2) * kMotionWidth + kMotionWidth / 2;
            if (step.angleMagnitude) {
                EXPECT_EQ(output->GetTexture()->GetFormat(), Tessarine::Platform::Gpu::FORMAT_R16G16_FLOAT);
                const auto texels = HalfFloatTexels(
                        ReadTexture(m_device->GetDevice(), Context(), output->GetTexture()->GetTexture()), 2);
                cache.UnlockRenderTarget(output);
                // For a motion of (2, 1) the angle is about 0.4636 radians, stored as about
                // 0.0746. The flow scale affects only the magnitude: sqrt(5) * 2 is about 4.47.
                EXPECT_NEAR(texels[centre][0], std::atan2(1.0f, 2.0f) * 0.1608493f, 0.02f);
                EXPECT_NEAR(texels[centre][1], std::sqrt(5.0f) * 2.0f, 0.3f);
            } else {
                const std::vector<float> flow = Flow(output);
                EXPECT_NEAR(flow[centre * 2], 4.0f, 0.3f);
                EXPECT_NEAR(flow[centre * 2 + 1], 2.0f, 0.3f);
            }
            // The published field is the unscaled flow.
            ASSERT_NE(node.GetFlowField(), nullptr);
            // The format holds even in the step whose output is angle and magnitude in half
            // floats, so the output mode must not alter the published field.
            EXPECT_EQ(node.GetFlowField()->GetTexture()->GetFormat(), Fwd::VisionProcessingUtils::kFlowFormat);
        }
    }
    EXPECT_EQ(CountLent(cache), lentBefore);
}

} // namespace
