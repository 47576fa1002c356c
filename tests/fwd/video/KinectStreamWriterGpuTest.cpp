// Writing recorded depth-camera streams: the writer's layout (header, the
// reserved index area, frame data behind it) read back by the stream
// reader, the optimised rewrite of a played stream (every other frame at
// 15 frames a second, depth clipped to the camera's window, colour next to
// a depth hole made transparent), the exporter's clipping of a frame, and
// the failures a writer reports: a recording past the index's capacity, a
// file that cannot be made and a disk that takes no more.
#include "d3d11/Texture.h"
#include "fwd/video/KinectStream.h"
#include "fwd/video/KinectStreamWriter.h"

#include "d3d11/TextureTestSupport.h"
#include "support/DataFiles.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <lzf.h>

using namespace TessTest;
using Tessarine::Fwd::KinectStream;
using Tessarine::Fwd::KinectStreamWriter;

namespace {

constexpr uint64_t kKinectWriterFirstFrame = 24 + 24ull * KinectStream::kMaxFrames;

uint32_t KinectWriterWord(const std::string& bytes, size_t offset)
{
    uint32_t value = 0;
    if (offset + 4 <= bytes.size()) std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// One frame of a written file, decompressed from its blocks.
struct WrittenKinectFrame {
    uint64_t offset = 0;
    uint32_t kind = 0;
    std::vector<uint8_t> colour; // empty for a frame without colour
    std::vector<uint16_t> depth;
};

// The frames of a file as its index gives them.
std::vector<WrittenKinectFrame> ReadWrittenKinectFrames(const std::string& bytes)
{
    const uint32_t colourPixels = KinectWriterWord(bytes, 4) * KinectWriterWord(bytes, 8);
    const uint32_t depthPixels = KinectWriterWord(bytes, 12) * KinectWriterWord(bytes, 16);
    std::vector<WrittenKinectFrame> frames(KinectWriterWord(bytes, 20));
    for (size_t i = 0; i < frames.size(); ++i) {
        WrittenKinectFrame& frame = frames[i];
        const size_t entry = 24 + i * 24;
        std::memcpy(&frame.offset, bytes.data() + entry, 8);
        frame.kind = KinectWriterWord(bytes, entry + 8);
        const uint32_t colourLength = KinectWriterWord(bytes, entry + 12), depthLength = KinectWriterWord(bytes, entry + 16);
        if (frame.offset + colourLength + depthLength > bytes.size()) return {};
        if (colourLength) {
            frame.colour.resize(colourPixels * 4);
            EXPECT_EQ(lzf_decompress(bytes.data() + frame.offset, colourLength, frame.colour.data(), colourPixels * 4),
                      colourPixels * 4);
        }
        frame.depth.resize(depthPixels);
        EXPECT_EQ(lzf_decompress(bytes.data() + frame.offset + colourLength, depthLength, frame.depth.data(),
                                 depthPixels * 2),
                  depthPixels * 2);
    }
    return frames;
}

// A frame of w x h colour whose red byte is the frame number and green the
// pixel index, alpha 255.
std::vector<uint8_t> KinectWriterColour(uint32_t frame, uint32_t pixels)
{
    std::vector<uint8_t> colour(pixels * 4);
    for (uint32_t i = 0; i < pixels; ++i) {
        colour[i * 4] = uint8_t(frame);
        colour[i * 4 + 1] = uint8_t(i);
        colour[i * 4 + 2] = 77;
        colour[i * 4 + 3] = 255;
    }
    return colour;
}

class KinectStreamWriterGpuTest : public TextureGpuFixture {
protected:
    TempFolder m_folder;
};

TEST_F(KinectStreamWriterGpuTest, WrittenStreamsHoldTheirFramesBehindTheReservedIndexAndPlayBack)
{
    KinectStreamWriter writer;
    ASSERT_TRUE(writer.Create(m_folder.Engine("take.kinect"), 4, 2, 4, 2));
    std::vector<uint16_t> depth(8);
    for (uint32_t f = 0; f < 3; ++f) {
        for (uint32_t i = 0; i < 8; ++i) depth[i] = KinectDepth(f, i);
        const std::vector<uint8_t> colour = KinectWriterColour(f, 8);
        // Frame 1 is recorded without colour.
        ASSERT_TRUE(writer.AppendFrame(f == 1 ? nullptr : colour.data(), depth.data())) << f;
    }
    EXPECT_TRUE(writer.Finish());

    const std::string bytes = m_folder.Read("take.kinect");
    for (auto [offset, value] : {std::pair<size_t, uint32_t>{0, 1}, {4, 4}, {8, 2}, {12, 4}, {16, 2}, {20, 3}})
        EXPECT_EQ(KinectWriterWord(bytes, offset), value) << offset;
    const std::vector<WrittenKinectFrame> frames = ReadWrittenKinectFrames(bytes);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].offset, kKinectWriterFirstFrame);
    EXPECT_TRUE(frames[1].colour.empty());
    for (const WrittenKinectFrame& frame : frames) EXPECT_EQ(frame.kind, 3u);

    KinectStream stream;
    ASSERT_TRUE(stream.Open(m_folder.Engine("take.kinect"), true));
    for (int32_t f : {2, 0, 1}) {
        Tessarine::Fwd::KinectStreamCacheFrame* slot = stream.PlayFrame(f);
        ASSERT_NE(slot, nullptr) << f;
        const std::vector<uint8_t> colour = f == 1 ? std::vector<uint8_t>(32, 255) : KinectWriterColour(uint32_t(f), 8);
        EXPECT_EQ(Read(slot->GetColourTexture()->GetTexture()), colour) << f;
        std::vector<uint8_t> samples(16);
        for (uint32_t i = 0; i < 8; ++i) {
            const uint16_t sample = KinectDepth(uint32_t(f), i);
            std::memcpy(&samples[i * 2], &sample, 2);
        }
        EXPECT_EQ(Read(slot->GetDepthTexture()->GetTexture()), samples) << f;
    }
}

TEST_F(KinectStreamWriterGpuTest, OptimisedStreamsKeepEveryOtherFrameClipDepthAndHideColourNextToHoles)
{
    // Five 8 x 4 frames of a first-generation camera: depth 10000 with a
    // hole at (1, 1) and the window's bounds 3200 at (6, 2) and 35200 at
    // (7, 3), which near 0 and far 1 drop too.
    constexpr uint32_t width = 8, height = 4;
    std::vector<uint16_t> depth(width * height, 10000);
    depth[1 * width + 1] = 0;
    depth[2 * width + 6] = 3200;
    depth[3 * width + 7] = 35200;
    {
        KinectStreamWriter writer;
        ASSERT_TRUE(writer.Create(m_folder.Engine("raw.kinect"), width, height, width, height));
        for (uint32_t f = 0; f < 5; ++f)
            ASSERT_TRUE(writer.AppendFrame(KinectWriterColour(f, width * height).data(), depth.data()));
        ASSERT_TRUE(writer.Finish());
    }
    KinectStream stream;
    ASSERT_TRUE(stream.Open(m_folder.Engine("raw.kinect"), true));
    // An end beyond the last frame stops at the last frame.
    EXPECT_TRUE(stream.WriteOptimised(m_folder.Engine("half.kinect"), 0.0f, 1.0f, 0, 1000, 15));

    const std::vector<WrittenKinectFrame> frames = ReadWrittenKinectFrames(m_folder.Read("half.kinect"));
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].offset, kKinectWriterFirstFrame);
    const auto hole = [](int x, int y) {
        return (x == 1 && y == 1) || (x == 6 && y == 2) || (x == 7 && y == 3);
    };
    for (uint32_t k = 0; k < frames.size(); ++k) {
        SCOPED_TRACE(k);
        const std::vector<uint8_t> source = KinectWriterColour(2 * k, width * height);
        ASSERT_EQ(frames[k].colour.size(), source.size());
        for (int y = 0; y < int(height); ++y)
            for (int x = 0; x < int(width); ++x) {
                const size_t i = size_t(y) * width + size_t(x);
                EXPECT_EQ(frames[k].depth[i], hole(x, y) ? 0 : 10000) << x << "," << y;
                bool nearHole = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) nearHole = nearHole || hole(x + dx, y + dy);
                const std::vector<uint8_t> expected =
                        nearHole ? std::vector<uint8_t>(4, 0)
                                 : std::vector<uint8_t>(source.begin() + i * 4, source.begin() + i * 4 + 4);
                EXPECT_EQ(std::vector<uint8_t>(frames[k].colour.begin() + i * 4, frames[k].colour.begin() + i * 4 + 4),
                          expected)
                        << x << "," << y;
            }
    }

    // Rate 30 from frame 3 keeps frames 3 and 4 (pixel (4, 0) lies away
    // from the holes).
    EXPECT_TRUE(stream.WriteOptimised(m_folder.Engine("tail.kinect"), 0.0f, 1.0f, 3, 1000, 30));
    const std::vector<WrittenKinectFrame> tail = ReadWrittenKinectFrames(m_folder.Read("tail.kinect"));
    ASSERT_EQ(tail.size(), 2u);
    EXPECT_EQ(tail[0].colour[4 * 4], 3);
    EXPECT_EQ(tail[1].colour[4 * 4], 4);
}

TEST(KinectStreamWriterTest, ExportedFramesKeepDepthOnlyWhereTheColourImageHasContent)
{
    // 4 x 1 colour over 4 x 1 depth: pixel 0 transparent (alpha 0 but not
    // black), 1 and 2 transparent black, 3 opaque.
    std::vector<uint8_t> colour = {9, 9, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 6, 7, 255};
    const float depth[4] = {0.5f, 0.25f, 1.5f, -1.0f};
    uint16_t samples[4] = {};
    Tessarine::Fwd::ClipKinectFrameToColour(colour.data(), 4, 1, depth, 4, 1, samples);
    EXPECT_EQ(std::vector<uint8_t>(colour.begin(), colour.begin() + 4), std::vector<uint8_t>(4, 0));
    // Sample 0 and 1 see no content within one pixel; 2 sees pixel 3: 1.5 is
    // clamped to 1; 3 is negative.
    EXPECT_EQ(samples[0], 0);
    EXPECT_EQ(samples[1], 0);
    EXPECT_EQ(samples[2], 32767);
    EXPECT_EQ(samples[3], 0);
}

TEST(KinectStreamWriterTest, RecordingsStopAtTheIndexCapacityAndWriteFailuresAreReported)
{
    TempFolder folder;
    {
        LogCapture log;
        KinectStreamWriter writer;
        ASSERT_TRUE(writer.Create(folder.Engine("long.kinect"), 1, 1, 1, 1));
        const uint8_t colour[4] = {1, 2, 3, 4};
        const uint16_t depth = 500;
        for (uint32_t f = 0; f < KinectStream::kMaxFrames; ++f)
            if (!writer.AppendFrame(colour, &depth)) FAIL() << f;
        EXPECT_FALSE(writer.AppendFrame(colour, &depth));
        EXPECT_FALSE(writer.AppendFrame(colour, &depth));
        EXPECT_FALSE(writer.Finish());
        EXPECT_TRUE(log.Contains("kinect stream recording stops at 200000 frames")) << log.Output();
        EXPECT_EQ(log.Count(Tessarine::Core::LogLevel::Warning), 1u) << log.Output();
        const std::string bytes = folder.Read("long.kinect");
        EXPECT_EQ(KinectWriterWord(bytes, 20), KinectStream::kMaxFrames);
        const size_t frameBytes = LzfBlock(std::string(reinterpret_cast<const char*>(colour), 4)).size() +
                                  LzfBlock(std::string(reinterpret_cast<const char*>(&depth), 2)).size();
        EXPECT_EQ(bytes.size(), kKinectWriterFirstFrame + uint64_t(KinectStream::kMaxFrames) * frameBytes);
    }
    const struct {
        const char* path;
        const char* message;
    } failures[] = {
        {"missing/folder/take.kinect", "kinect stream cannot be created"},
        {"/dev/full", "kinect stream cannot be written"},
    };
    for (const auto& f : failures) {
        LogCapture log;
        KinectStreamWriter writer;
        const std::string path = f.path[0] == '/' ? f.path : folder.Engine(f.path);
        EXPECT_FALSE(writer.Create(path, 2, 2, 2, 2)) << f.path;
        const uint16_t depth[4] = {};
        EXPECT_FALSE(writer.AppendFrame(nullptr, depth)) << f.path;
        EXPECT_FALSE(writer.Finish()) << f.path;
        EXPECT_TRUE(log.Contains(f.message)) << log.Output();
    }
}

} // namespace
