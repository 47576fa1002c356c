// The post effects that keep frames, as sequence tables: each frame of a
// run gets its own flat colour, and the table says which earlier frame (or
// mix of frames) each output shows. The frame delay in its three formats
// (and sizes that are not multiples of 4 in BC1), its budget and the delay
// values; the loop's ping-pong and plain orders with a frame skip; the
// weights of the frame difference; the frame buffer's regrab by rate; and
// every store giving all its cache entries back on release.
#include "PostEffectTestSupport.h"

#include "d3d11/RenderTargetCache.h"
#include "fwd/postfx/FrameDelayPostProcessNode.h"
#include "fwd/postfx/FrameHistoryPostProcessNodes.h"
#include "fwd/video/FrameDelayFrameNode.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

// The flat colour of frame t (t from 0).
PostTexel HistoryColour(int t) { return {0.05f * float(t), 1.0f - 0.06f * float(t), 0.25f + 0.03f * float(t), 1.0f}; }

float HistoryGrey(const PostTexel& c) { return std::clamp(0.2989f * c[0] + 0.5867f * c[1] + 0.1144f * c[2], 0.0f, 1.0f); }

class FrameHistoryGpuTest : public PostEffectGpuFixture {
protected:
    // Frame t of the node's run over a side x side image of frame t's
    // colour: every output texel (checked flat) as one texel.
    PostTexel Frame(Fwd::BasePostProcessNode& node, int t, uint32_t side = 8)
    {
        m_context->m_frameWidth = int32_t(side);
        m_context->m_frameHeight = int32_t(side);
        D3D11::RenderTarget* buffer = UploadFloat(std::vector<PostTexel>(side * side, HistoryColour(t)), side, side);
        node.ProcessColourBuffer(buffer, m_context.get());
        std::vector<PostTexel> out;
        if (buffer && buffer->GetFormat() == Gpu::FORMAT_R8G8B8A8_UNORM) {
            const std::vector<uint8_t> bytes = ReadBytes(buffer);
            for (size_t i = 0; i + 3 < bytes.size(); i += 4)
                out.push_back({bytes[i] / 255.0f, bytes[i + 1] / 255.0f, bytes[i + 2] / 255.0f, bytes[i + 3] / 255.0f});
        } else if (buffer) {
            out = ReadFloat(buffer);
        }
        if (buffer) Cache().UnlockRenderTarget(buffer);
        m_outputSize = uint32_t(out.size());
        if (out.empty()) return {-1, -1, -1, -1};
        for (const PostTexel& texel : out)
            for (size_t c = 0; c < 4; ++c)
                if (std::fabs(texel[c] - out[0][c]) > 0.05f) return {-2, -2, -2, -2};
        return out[0];
    }
    // Cache entries lent out now.
    int Lent()
    {
        int lent = 0;
        for (auto* list : {&Cache().GetRenderTargetList(), &Cache().GetTextureList()})
            for (int32_t i = 0; i < int32_t(list->GetCount()); ++i) lent += (*list)[i]->IsLocked();
        return lent;
    }
    static void ExpectColour(const PostTexel& got, const PostTexel& expected, float tolerance, const std::string& what)
    {
        for (size_t c = 0; c < 3; ++c) EXPECT_NEAR(got[c], expected[c], tolerance) << what << " channel " << c;
    }
    uint32_t m_outputSize = 0;
};

TEST_F(FrameHistoryGpuTest, ADelayOfThreeShowsFrameTMinusThreeInEveryFormat)
{
    struct Case {
        int32_t format;
        uint32_t side;
        float tolerance;
    } cases[] = {{0, 8, 1e-6f}, {1, 8, 1.5f / 255.0f}, {2, 8, 0.04f}, {2, 6, 0.04f}};
    for (const Case& c : cases) {
        const std::string what = "format " + std::to_string(c.format) + " side " + std::to_string(c.side);
        const int before = Lent();
        {
            Fwd::FrameDelayPostProcessNode node;
            node.m_bufferFormat = c.format;
            node.m_numDelayFrames.SetValue(3.0f);
            for (int t = 0; t < 8; ++t) {
                const PostTexel out = Frame(node, t, c.side);
                EXPECT_EQ(m_outputSize, c.side * c.side) << what << " frame " << t;
                // Frames 0 to 2 show the current image (its grey version
                // when frames are kept grey), later ones frame t - 3.
                const PostTexel source = HistoryColour(t < 3 ? t : t - 3);
                const float g = HistoryGrey(source);
                const bool grey = c.format == 1;
                ExpectColour(out, grey ? PostTexel{g, g, g, 1} : source, c.tolerance, what + " frame " + std::to_string(t));
                EXPECT_EQ(node.GetDelayCount(), 3u);
            }
            EXPECT_GT(Lent(), before) << what << ": the ring holds its frames";
            // A "Frame Delay Frame" reads the newest held frame.
            D3D11::RenderTarget* newest = node.CopyOfFrame(0, m_context.get());
            ASSERT_NE(newest, nullptr) << what;
            EXPECT_EQ(newest->GetWidth(), c.side) << what;
            const std::vector<uint8_t> bytes = ReadBytes(newest);
            Cache().UnlockRenderTarget(newest);
            const PostTexel seven = HistoryColour(7);
            const float expectedRed = c.format == 1 ? HistoryGrey(seven) : seven[0];
            EXPECT_NEAR(bytes[0] / 255.0f, expectedRed, c.tolerance + 1.0f / 255.0f) << what;
            EXPECT_EQ(node.CopyOfFrame(3, m_context.get()), nullptr) << what << ": frame 3 is not held";
            node.ReleaseFrameResources();
            EXPECT_EQ(Lent(), before) << what << ": ReleaseFrameResources returns every entry";
        }
        EXPECT_EQ(Lent(), before) << what;
    }
}

TEST_F(FrameHistoryGpuTest, TheDelayValueIsTruncatedAndBoundedByCountAndByteBudget)
{
    struct Value {
        float value;
        uint32_t delay;
    } values[] = {{2.7f, 2}, {-1.0f, 0}, {0.0f, 0}, {0.99f, 0}, {10000.0f, 2500}, {2500.0f, 2500}, {NAN, 0}};
    for (const Value& v : values) EXPECT_EQ(Fwd::FrameDelayPostProcessNode::DelayFromValue(v.value), v.delay) << v.value;
    // BC1 frames cover the image rounded up to 4: 1080 rows stay 1080.
    EXPECT_EQ(Fwd::FrameDelayPostProcessNode::BlockAlignedSize(1080), 1080u);
    EXPECT_EQ(Fwd::FrameDelayPostProcessNode::BlockAlignedSize(1366), 1368u);
    EXPECT_EQ(Fwd::FrameDelayPostProcessNode::FrameBytes(1920, 1080, Gpu::FORMAT_R16G16B16A16_FLOAT, 0), 1920u * 1080 * 8);
    EXPECT_EQ(Fwd::FrameDelayPostProcessNode::FrameBytes(1920, 1080, Gpu::FORMAT_R16G16B16A16_FLOAT, 1), 1920u * 1080);
    EXPECT_EQ(Fwd::FrameDelayPostProcessNode::FrameBytes(1920, 1080, Gpu::FORMAT_R16G16B16A16_FLOAT, 2), 1920u * 1080 / 2);

    // A budget of two 8 x 8 float frames: a delay of 4 becomes 2, recorded once.
    const int before = Lent();
    LogCapture log;
    Fwd::FrameDelayPostProcessNode node;
    node.m_byteBudget = 2 * 8 * 8 * 16;
    node.m_numDelayFrames.SetValue(4.0f);
    for (int t = 0; t < 6; ++t) {
        const PostTexel out = Frame(node, t);
        ExpectColour(out, HistoryColour(t < 2 ? t : t - 2), 1e-6f, "budget frame " + std::to_string(t));
        EXPECT_EQ(node.GetDelayCount(), 2u);
    }
    size_t records = 0;
    for (const auto& r : log.Records()) records += r.message.find("over the budget") != std::string::npos;
    EXPECT_EQ(records, 1u);

    // Grey frames kept before a switch to full frames come out expanded.
    {
        Fwd::FrameDelayPostProcessNode switched;
        switched.m_bufferFormat = 1;
        switched.m_numDelayFrames.SetValue(3.0f);
        for (int t = 0; t < 3; ++t) Frame(switched, t);
        switched.m_bufferFormat = 0;
        const PostTexel out = Frame(switched, 3);
        EXPECT_EQ(m_outputSize, 64u);
        const float g = HistoryGrey(HistoryColour(0));
        ExpectColour(out, {g, g, g, 1}, 1.5f / 255.0f, "grey frame after the switch");
    }

    // Delay 0 releases the whole ring and passes the image.
    node.m_numDelayFrames.SetValue(0.0f);
    ExpectColour(Frame(node, 9), HistoryColour(9), 1e-6f, "delay 0");
    EXPECT_EQ(Lent(), before);
}

TEST_F(FrameHistoryGpuTest, TheLoopPlaysItsSlotsInPingPongOrPlainOrderWithTheSkip)
{
    // The slot sequences by themselves.
    struct Order {
        bool pingPong;
        uint32_t skip;
        std::vector<uint32_t> slots;
    } orders[] = {
            {true, 0, {0, 1, 2, 3, 3, 2, 1, 0, 0, 1}},
            {false, 0, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1}},
            {true, 1, {0, 0, 1, 1, 2, 2, 3, 3, 3, 3}},
    };
    for (const Order& o : orders)
        for (uint32_t step = 0; step < o.slots.size(); ++step)
            EXPECT_EQ(Fwd::FrameLoopPostProcessNode::PlaybackSlot(step, o.skip, 4, o.pingPong), o.slots[step])
                    << "ping-pong " << o.pingPong << " skip " << o.skip << " step " << step;

    // Recorded frames played back: capture 6 frames into a loop of 4 (a
    // sliding window keeps frames 2 to 5), then play.
    for (const bool pingPong : {true, false}) {
        const int before = Lent();
        Fwd::FrameLoopPostProcessNode node;
        node.m_bufferSize = 4;
        node.m_pingPong = pingPong;
        for (int t = 0; t < 6; ++t) ExpectColour(Frame(node, t), HistoryColour(t), 1e-6f, "recording passes the image");
        node.m_capturingEnabled.SetValue(0.0f);
        const int pingPongSlots[] = {0, 1, 2, 3, 3, 2, 1, 0, 0, 1};
        const int plainSlots[] = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1};
        for (int step = 0; step < 10; ++step) {
            const int slot = pingPong ? pingPongSlots[step] : plainSlots[step];
            ExpectColour(Frame(node, 20 + step), HistoryColour(2 + slot), 1e-6f,
                         std::string(pingPong ? "ping-pong" : "loop") + " step " + std::to_string(step));
        }
        // Size 0 releases every slot and passes the image.
        node.m_bufferSize = 0;
        ExpectColour(Frame(node, 40), HistoryColour(40), 1e-6f, "size 0");
        EXPECT_EQ(Lent(), before);
        // A size above 60 keeps 60.
        node.m_bufferSize = 100;
        node.m_capturingEnabled.SetValue(1.0f);
        Frame(node, 0);
        EXPECT_EQ(node.m_bufferSize, 60u);
        node.ReleaseFrameResources();
        EXPECT_EQ(Lent(), before);
    }
}

TEST_F(FrameHistoryGpuTest, TheDifferenceWeighsEarlierFramesAndTheBufferRegrabsByRate)
{
    struct Case {
        int32_t frames;
        bool absolute;
    } cases[] = {{1, true}, {3, true}, {9, true}, {2, false}};
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.frames) + (c.absolute ? " absolute" : " signed");
        const int before = Lent();
        Fwd::FrameDifferencePostProcessNode node;
        node.m_frameCount = c.frames;
        node.m_absoluteDifference = c.absolute;
        node.m_intensityScale.SetValue(2.0f);
        node.m_blendModeColour = 0; // the result replaces the image
        ExpectColour(Frame(node, 0), HistoryColour(0), 1e-6f, what + ": the first frame passes");
        const int n = std::clamp(c.frames, 1, 4);
        EXPECT_EQ(node.m_frameCount, n);
        for (int t = 1; t < 6; ++t) {
            PostTexel expected{};
            float weight = 1.0f;
            for (int i = 1; i <= n && t - i >= 0; ++i) {
                for (size_t ch = 0; ch < 3; ++ch) {
                    const float d = HistoryColour(t)[ch] - HistoryColour(t - i)[ch];
                    expected[ch] += weight * 2.0f * (c.absolute ? std::fabs(d) : std::max(d, 0.0f));
                }
                weight = i == 1 ? 0.6f : weight * 0.7f;
            }
            ExpectColour(Frame(node, t), expected, 1e-5f, what + " frame " + std::to_string(t));
        }
        node.ReleaseFrameResources();
        EXPECT_EQ(Lent(), before) << what;
    }

    // The buffer at 60 frames a second: rate 0 shows every frame, rate 0.05 s
    // regrabs when the time passes a multiple of it, a standing time regrabs.
    struct Step {
        float time;
        int shown; // the frame whose colour shows
    };
    struct Run {
        const char* name;
        float rate;
        int32_t grab;
        std::vector<Step> steps;
    } runs[] = {
            {"rate 0", 0.0f, 1, {{0.0f, 0}, {1 / 60.0f, 1}, {2 / 60.0f, 2}}},
            {"rate 0.05", 0.05f, 1, {{0.0f, 0}, {1 / 60.0f, 0}, {2 / 60.0f, 0}, {3 / 60.0f, 3}, {4 / 60.0f, 3}, {4 / 60.0f, 5}}},
            {"grab off", 0.0f, 0, {{0.0f, 0}, {1 / 60.0f, 0}, {2 / 60.0f, 0}}},
    };
    for (const Run& r : runs) {
        const int before = Lent();
        Fwd::FrameBufferPostProcessNode node;
        node.m_frameGrabRate.SetValue(r.rate);
        node.m_grabEnabled = r.grab;
        for (size_t i = 0; i < r.steps.size(); ++i) {
            m_context->m_time = r.steps[i].time;
            ExpectColour(Frame(node, int(i)), HistoryColour(r.steps[i].shown), 1e-6f,
                         std::string(r.name) + " step " + std::to_string(i));
        }
        node.ReleaseFrameResources();
        EXPECT_EQ(Lent(), before) << r.name;
    }
}

} // namespace

namespace {

TEST_F(FrameHistoryGpuTest, AFrameDelayFrameSourceReadsTheLinkedDelaysFrames)
{
    Fwd::FrameDelayFrameNode source;
    D3D11::RenderTarget* out = nullptr;
    source.ProcessImage(m_context.get(), out, nullptr);
    EXPECT_EQ(out, nullptr) << "no output without a linked frame delay";
    EXPECT_EQ(source.GetFrameDelay(), nullptr);

    for (const int32_t format : {0, 1}) {
        Fwd::FrameDelayPostProcessNode delay;
        delay.m_bufferFormat = format;
        delay.m_numDelayFrames.SetValue(3.0f);
        source.m_frameDelay.ClearLinks();
        source.m_frameDelay.AddLink(&delay);
        ASSERT_EQ(source.GetFrameDelay(), &delay);
        for (int t = 0; t < 5; ++t) Frame(delay, t);
        struct Case {
            float index;
            int frame; // -1: the empty 4 x 4 image
        } cases[] = {{0.0f, 4}, {1.9995f, 2}, {2.0f, 2}, {3.0f, -1}};
        for (const Case& c : cases) {
            source.m_frameIndex.SetValue(c.index);
            out = nullptr;
            source.ProcessImage(m_context.get(), out, nullptr);
            ASSERT_NE(out, nullptr);
            const std::vector<uint8_t> bytes = ReadBytes(out);
            const std::string what = "format " + std::to_string(format) + " index " + std::to_string(c.index);
            if (c.frame < 0) {
                EXPECT_EQ(out->GetWidth(), Fwd::FrameDelayFrameNode::kEmptySide) << what;
                EXPECT_EQ(bytes[3], 0) << what;
            } else {
                EXPECT_EQ(out->GetWidth(), 8u) << what;
                const PostTexel colour = HistoryColour(c.frame);
                const float expected = format == 1 ? HistoryGrey(colour) : colour[0];
                EXPECT_NEAR(bytes[0] / 255.0f, expected, 1.5f / 255.0f) << what;
            }
            Cache().UnlockRenderTarget(out);
        }
        source.m_frameDelay.ClearLinks();
    }
}

} // namespace
