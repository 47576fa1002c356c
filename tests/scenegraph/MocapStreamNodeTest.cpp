// The mocap stream node's playback: the frame and fraction at a stream
// time, cubic and linear interpolation, angles across the half turn,
// wrapping (and negative times), a single frame, frames all at time 0, the
// time modes and the reset, and one step a frame however often the frame
// reaches the node.
#include "SceneGraphTestSupport.h"

#include "core/system/MocapStreamRecording.h"
#include "core/system/Stream.h"
#include "scenegraph/devices/MocapStreamNode.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace MocapStreamNodeTests {

using namespace SgTest;

// Frames at the given times; bone 3's x position and first angle per frame.
Core::MocapStreamRecording StreamOf(const std::vector<double>& times, const std::vector<float>& xs,
                                    const std::vector<float>& angles)
{
    Core::MemStream stream;
    Core::MocapStreamRecording::WriteHeader(stream, int32_t(times.size()));
    for (size_t i = 0; i < times.size(); ++i) {
        float samples[59][6] = {};
        samples[3][0] = xs[i];
        samples[3][3] = angles[i];
        Core::MocapStreamRecording::WriteFrame(stream, samples, times[i]);
    }
    stream.Seek(0, Core::Stream::SeekSet);
    Core::MocapStreamRecording recording;
    EXPECT_TRUE(recording.Read(stream));
    return recording;
}

TEST(MocapStreamNodeTest, InterpolationTable)
{
    const struct {
        const char* what;
        std::vector<double> times;
        std::vector<float> xs, angles;
        int32_t cubic;
        double t;
        float x, angle;
    } cases[] = {
        {"one frame", {0.5}, {7}, {30}, 1, 0.3, 7, 30},
        {"linear midway", {0, 1, 2, 3}, {0, 10, 20, 30}, {0, 0, 0, 0}, 0, 1.5, 15, 0},
        // Cubic through the frames around: y0=0 y1=10 y2=20 y3=30 at u=0.5.
        {"cubic on a line", {0, 1, 2, 3}, {0, 10, 20, 30}, {0, 0, 0, 0}, 1, 1.5, 15, 0},
        {"cubic bends", {0, 1, 2, 3}, {0, 10, 10, 0}, {0, 0, 0, 0}, 1, 1.5, 12.5f, 0},
        {"179 to -179 passes 180", {0, 1, 2}, {0, 0, 0}, {179, -179, -179}, 0, 0.5, 0, 180},
        {"past the end wraps", {0, 1, 2}, {0, 10, 20}, {0, 0, 0}, 0, 2.5, 5, 0},
        {"before the end blends", {0, 1, 2}, {4, 10, 20}, {0, 0, 0}, 0, 1.999, 19.99f, 0},
        {"the end jumps to frame 0", {0, 1, 2}, {4, 10, 20}, {0, 0, 0}, 1, 2.0, 4, 0},
        {"negative time wraps", {0, 1, 2}, {0, 10, 20}, {0, 0, 0}, 0, -0.5, 15, 0},
        {"all at time 0 hold frame 0", {0, 0, 0}, {3, 5, 9}, {1, 2, 3}, 1, 4.2, 3, 1},
    };
    for (const auto& c : cases) {
        const Core::MocapStreamRecording recording = StreamOf(c.times, c.xs, c.angles);
        MocapStreamNode node;
        node.m_recording = &recording;
        node.m_cubic = c.cubic;
        node.Sample(c.t);
        EXPECT_NEAR(node.GetBoneSample(3)[0], c.x, 1e-3f) << c.what;
        EXPECT_NEAR(node.GetBoneSample(3)[3], c.angle, 1e-3f) << c.what;
        EXPECT_TRUE(std::isfinite(node.GetBoneSample(3)[0])) << c.what;
    }
}

TEST(MocapStreamNodeTest, TimeModesOffsetAndReset)
{
    const Core::MocapStreamRecording recording = StreamOf({0, 1, 2, 3, 4}, {0, 10, 20, 30, 40}, {0, 0, 0, 0, 0});
    MocapStreamNode node;
    EXPECT_EQ(node.GetTypeId(), 2333u);
    EnvelopeList envelopes;
    ASSERT_EQ(node.GetEnvelopes(envelopes), 3);
    EXPECT_STREQ(envelopes[0]->GetName(), "Active");
    EXPECT_STREQ(envelopes[2]->GetName(), "Time Offset");
    node.m_recording = &recording;
    node.m_cubic = 0;

    node.m_playbackRate.SetValue(2.0f);
    node.Step(1.25f, 0.1f); // timecode: 2.5 s
    EXPECT_NEAR(node.GetBoneSample(3)[0], 25.0f, 1e-4f);

    node.m_timeMode = MocapStreamNode::kDeltas;
    node.Step(9.0f, 0.25f); // 2.5 + 0.5
    EXPECT_NEAR(node.m_streamTime, 3.0f, 1e-6f);
    node.m_playbackRate.SetValue(-1.0f);
    node.Step(9.0f, 0.5f);
    node.Step(9.0f, 3.0f); // -0.5: wraps to 3.5
    EXPECT_NEAR(node.GetBoneSample(3)[0], 35.0f, 1e-4f);

    node.Reset();
    node.m_playbackRate.SetValue(1.0f);
    node.m_timeOffset.SetValue(1.0f);
    node.Step(9.0f, 0.5f);
    EXPECT_NEAR(node.GetBoneSample(3)[0], 15.0f, 1e-4f);

    // Animated rate: the integral of a constant 1 over the node's first 2 s.
    Always(node, 0, 200);
    node.m_timeOffset.SetValue(0.0f);
    node.m_timeMode = MocapStreamNode::kTimecodeAnimatedRate;
    node.m_playbackRate.SetDefault(1.0f);
    node.Step(5.0f, 0.0f);
    EXPECT_NEAR(node.m_streamTime, 2.0f, 1e-3f);

    node.m_recording = nullptr;
    node.Step(1.0f, 0.1f);
    EXPECT_EQ(node.GetBoneSample(3)[0], 0.0f);
}

TEST(MocapStreamNodeTest, AFrameProcessedAndUpdatedStepsTheDeltasOnce)
{
    // A node at the scene's top is processed and then updated in a frame;
    // under two parents it is updated twice. Each frame's step counts once:
    // at rate 1 the stream keeps to the clock.
    const Core::MocapStreamRecording recording = StreamOf({0, 1, 2, 3}, {0, 10, 20, 30}, {0, 0, 0, 0});
    MocapStreamNode node;
    Always(node);
    node.m_recording = &recording;
    node.m_cubic = 0;
    node.m_timeMode = MocapStreamNode::kDeltas;
    RenderContext context;
    for (int frame = 1; frame <= 4; ++frame) {
        context.BeginFrame();
        context.m_time = context.m_absoluteTime = 0.25f * float(frame);
        context.m_deltaTime = 0.25f;
        node.ProcessFrame(&context, nullptr);
        node.Update(nullptr, &context, nullptr);
        node.Update(nullptr, &context, nullptr);
        EXPECT_NEAR(node.m_streamTime, 0.25f * float(frame), 1e-6f) << "frame " << frame;
        EXPECT_NEAR(node.GetBoneSample(3)[0], 2.5f * float(frame), 1e-4f) << "frame " << frame;
    }
    // After a reset the next frame's step counts again, even at the same time.
    node.Reset();
    node.Update(nullptr, &context, nullptr);
    EXPECT_NEAR(node.m_streamTime, 0.25f, 1e-6f);
}

} // namespace MocapStreamNodeTests
