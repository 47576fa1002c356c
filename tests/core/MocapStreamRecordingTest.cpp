// Recorded mocap streams: finding the frame that plays at a time (wrapping,
// negative times, a single frame, frames all at time 0) and writing a
// stream frame by frame with its count patched at the end.
#include "core/system/Stream.h"
#include "core/system/MocapStreamRecording.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace MocapStreamRecordingTests {

using Tessarine::Core::MemStream;
using Tessarine::Core::MocapStreamRecording;

float g_samples[59][6];

// A recording with one frame per time; bone 0's x position is the frame index.
MocapStreamRecording Recording(const std::vector<double>& times)
{
    MemStream stream;
    EXPECT_TRUE(MocapStreamRecording::WriteHeader(stream, 0));
    for (size_t i = 0; i < times.size(); ++i) {
        std::memset(g_samples, 0, sizeof(g_samples));
        g_samples[0][0] = float(i);
        EXPECT_TRUE(MocapStreamRecording::WriteFrame(stream, g_samples, times[i]));
    }
    EXPECT_TRUE(MocapStreamRecording::PatchFrameCount(stream, int32_t(times.size())));
    EXPECT_EQ(stream.Tell(), stream.GetSize()) << "the patch leaves the stream at its end";
    stream.Seek(0, Tessarine::Core::Stream::SeekSet);
    MocapStreamRecording recording;
    EXPECT_TRUE(recording.Read(stream));
    return recording;
}

TEST(MocapStreamRecordingTest, WrittenFramesReadBackWithThePatchedCount)
{
    const MocapStreamRecording recording = Recording({0.0, 0.5, 1.25});
    ASSERT_EQ(recording.GetNumFrames(), 3);
    EXPECT_DOUBLE_EQ(recording.GetDuration(), 1.25);
    EXPECT_DOUBLE_EQ(recording.GetFrameTime(1), 0.5);
    float sample[6];
    recording.GetBoneSample(2, 0, sample);
    EXPECT_EQ(sample[0], 2.0f);
    recording.GetBoneSample(7, 0, sample); // out of range: zeros
    EXPECT_EQ(sample[0], 0.0f);
}

TEST(MocapStreamRecordingTest, FindFrameTable)
{
    std::vector<double> many;
    for (int i = 0; i < 100; ++i) many.push_back(0.1 * i); // 0 .. 9.9, bisected
    const struct {
        std::vector<double> times;
        double t;
        int32_t frame;
    } cases[] = {
        {{}, 1.0, 0},
        {{0.7}, 5.0, 0},                    // one frame
        {{0.0, 1.0, 2.0}, 1.5, 1},
        {{0.0, 1.0, 2.0}, 1.0, 1},          // on a frame's time
        {{0.0, 1.0, 2.0}, 3.5, 1},          // wraps by the duration
        {{0.0, 1.0, 2.0}, -0.5, 1},         // negative: wrapped into [0, 2)
        {{0.0, 1.0, 2.0}, -2.0, 0},
        {{0.5, 1.0, 2.0}, 0.25, 0},         // before the first frame
        {{0.0, 0.0, 0.0}, 3.0, 0},          // all at time 0: frame 0 held
        {many, 4.25, 42},
        {many, 9.85, 98},
        {many, 9.95, 0},                    // past the last frame: wrapped
        {many, 0.05, 0},
    };
    for (const auto& c : cases) {
        const MocapStreamRecording recording = Recording(c.times);
        EXPECT_EQ(recording.FindFrame(c.t), c.frame) << c.times.size() << " frames at t=" << c.t;
    }
}

} // namespace MocapStreamRecordingTests
