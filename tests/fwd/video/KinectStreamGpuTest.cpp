// Recorded depth-camera streams played on a headless device: frames
// decompressed by the worker into the slots' colour and depth textures,
// frames without colour, more frames than slots, damaged frames that are
// never handed out, and the stream position for a time.
#include "d3d11/Texture.h"
#include "fwd/video/KinectStream.h"

#include "d3d11/TextureTestSupport.h"
#include "support/DataFiles.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace TessTest;
using Tessarine::Fwd::KinectStream;
using Tessarine::Fwd::KinectStreamCacheFrame;

namespace {

void PatchWord(std::string& bytes, size_t offset, uint32_t value)
{
    std::memcpy(bytes.data() + offset, &value, 4);
}

// Index entry i's fields: data offset at 0, colour length at 12, depth
// length at 16.
size_t EntryField(uint32_t frame, size_t field)
{
    return 24 + size_t(frame) * 24 + field;
}

class KinectStreamGpuTest : public TextureGpuFixture {
protected:
    bool Open(KinectStream& stream, const std::string& bytes)
    {
        m_folder.Write("take.kinect", bytes);
        return stream.Open(m_folder.Engine("take.kinect"), true);
    }

    // Frame f's images as the recording holds them.
    static std::vector<uint8_t> Colour(uint32_t f, bool white = false)
    {
        std::vector<uint8_t> bytes;
        for (uint32_t y = 0; y < 2; ++y)
            for (uint32_t x = 0; x < 4; ++x) {
                const uint32_t pixel = white ? 0xFFFFFFFFu : KinectColour(f, x, y);
                bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&pixel),
                             reinterpret_cast<const uint8_t*>(&pixel) + 4);
            }
        return bytes;
    }
    static std::vector<uint8_t> Depth(uint32_t f)
    {
        std::vector<uint8_t> bytes;
        for (uint32_t i = 0; i < 8; ++i) {
            const uint16_t sample = KinectDepth(f, i);
            bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&sample),
                         reinterpret_cast<const uint8_t*>(&sample) + 2);
        }
        return bytes;
    }

    void ExpectFrame(KinectStream& stream, int32_t frame, bool white = false)
    {
        KinectStreamCacheFrame* slot = stream.PlayFrame(frame);
        ASSERT_NE(slot, nullptr) << frame;
        EXPECT_EQ(Read(slot->GetColourTexture()->GetTexture()), Colour(uint32_t(frame), white)) << frame;
        EXPECT_EQ(Read(slot->GetDepthTexture()->GetTexture()), Depth(uint32_t(frame))) << frame;
    }

    TempFolder m_folder;
};

TEST_F(KinectStreamGpuTest, FramesPlayFromTheirSlotsInAnyOrder)
{
    KinectStream stream;
    ASSERT_TRUE(Open(stream, KinectFile(5)));
    EXPECT_TRUE(stream.IsPlaying());
    EXPECT_EQ(stream.GetCacheFrameCount(), KinectStream::kFrameSlots);
    EXPECT_EQ(stream.GetFrameCount(), 5);
    for (int32_t frame : {0, 1, 2, 4, 3, 0}) ExpectFrame(stream, frame);
    // Frames outside the stream are never asked for.
    EXPECT_EQ(stream.PlayFrame(-1), nullptr);
    EXPECT_EQ(stream.PlayFrame(5), nullptr);
}

TEST_F(KinectStreamGpuTest, FramesRecordedWithoutColourPlayOpaqueWhite)
{
    KinectStream stream;
    ASSERT_TRUE(Open(stream, KinectFile(2, kRealCount, 1, false)));
    ExpectFrame(stream, 0, true);
    ExpectFrame(stream, 1, true);
}

TEST_F(KinectStreamGpuTest, MoreFramesThanSlotsReuseTheOldestSlots)
{
    KinectStream stream;
    ASSERT_TRUE(Open(stream, KinectFile(40)));
    std::vector<KinectStreamCacheFrame*> seen;
    for (int32_t frame = 0; frame < 40; ++frame) {
        ExpectFrame(stream, frame);
        KinectStreamCacheFrame* slot = stream.PlayFrame(frame);
        if (std::find(seen.begin(), seen.end(), slot) == seen.end()) seen.push_back(slot);
    }
    EXPECT_EQ(seen.size(), size_t(KinectStream::kFrameSlots));
    // Frame 0 left its slot long ago: it is decompressed again.
    ExpectFrame(stream, 0);
    ExpectFrame(stream, 39);
}

TEST_F(KinectStreamGpuTest, DamagedFramesAreNeverHandedOut)
{
    const std::string good = KinectFile(3);
    uint64_t frame1 = 0;
    std::memcpy(&frame1, good.data() + EntryField(1, 0), 8);
    const struct {
        const char* name;
        size_t offset;
        uint32_t value;
        size_t keep; // bytes of the file kept
        const char* message;
    } cases[] = {
        {"offset beyond the file", EntryField(1, 0), 1u << 30, good.size(), "lies beyond the end of the file"},
        {"colour block cut short", EntryField(1, 12), 3, good.size(), "colour block that does not decompress"},
        {"block longer than its image", EntryField(1, 16), 8 * 8 + 1, good.size() + 200,
         "block longer than its image"},
        {"file ends inside the frame", 0, 1, size_t(frame1) + 2, "lies beyond the end of the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = good;
        bytes.resize(c.keep, '\0');
        if (c.offset) PatchWord(bytes, c.offset, c.value);
        LogCapture log;
        KinectStream stream;
        ASSERT_TRUE(Open(stream, bytes));
        EXPECT_EQ(stream.PlayFrame(1), nullptr);
        EXPECT_TRUE(log.Contains(c.message)) << log.Output();
        ExpectFrame(stream, 0);
        // A failed frame is tried again when asked for again.
        EXPECT_EQ(stream.PlayFrame(1), nullptr);
    }
}

TEST_F(KinectStreamGpuTest, StreamsThatCannotBePlayedAreRefused)
{
    KinectStream stream;
    // No frames: refused (positions are taken modulo the frame count), and
    // so is a version other than 1 (without a record).
    {
        LogCapture log;
        EXPECT_FALSE(Open(stream, KinectFile(0)));
        EXPECT_TRUE(log.Contains("kinect stream without frames cannot be played")) << log.Output();
        EXPECT_FALSE(stream.IsOpen());
        EXPECT_EQ(stream.PlayFrame(0), nullptr);
    }
    EXPECT_FALSE(Open(stream, KinectFile(2, kRealCount, 2)));
    EXPECT_FALSE(stream.IsOpen());
    // Image sizes of 0 or beyond the texture limit are refused.
    for (uint32_t width : {0u, KinectStream::kMaxImageSide + 1}) {
        std::string bytes = KinectFile(1);
        PatchWord(bytes, 4, width);
        LogCapture log;
        EXPECT_FALSE(Open(stream, bytes)) << width;
        EXPECT_TRUE(log.Contains("cannot be played")) << width;
        EXPECT_FALSE(stream.IsOpen());
    }
}

TEST_F(KinectStreamGpuTest, AStreamClosedWhileFramesAreQueuedEndsItsWorker)
{
    for (int round = 0; round < 20; ++round) {
        auto stream = std::make_unique<KinectStream>();
        ASSERT_TRUE(Open(*stream, KinectFile(40)));
        stream->RequestFrames(uint32_t(round), KinectStream::kFrameSlots);
        if (round % 2) stream->Close();
        stream.reset();
    }
}

TEST(KinectStreamTest, TheStreamPositionForATime)
{
    using Key = KinectStream::RateKey;
    const struct {
        float seconds;
        float rate;
        std::vector<Key> keys;
        int32_t frames;
    } cases[] = {
        {2.0f, 30.0f, {}, 60},
        {1.99f, 15.0f, {}, 29},
        {-1.0f, 30.0f, {}, 0},
        {1.0f, -30.0f, {}, 0},
        {1e30f, 30.0f, {}, INT32_MAX},
        // One key only: the current rate.
        {2.0f, 10.0f, {{0.0f, 30.0f}}, 20},
        // 30 to 30 frames a second between 1 s and 3 s: the stream stands
        // still before and after the keyed span.
        {0.5f, 99.0f, {{100.0f, 30.0f}, {300.0f, 30.0f}}, 0},
        {2.0f, 99.0f, {{100.0f, 30.0f}, {300.0f, 30.0f}}, 30},
        {10.0f, 99.0f, {{100.0f, 30.0f}, {300.0f, 30.0f}}, 60},
        // A rate rising from 0 to 20 over 2 s: half of 20 x 2 at the end,
        // a quarter of that half-way.
        {2.0f, 0.0f, {{0.0f, 0.0f}, {200.0f, 20.0f}}, 20},
        {1.0f, 0.0f, {{0.0f, 0.0f}, {200.0f, 20.0f}}, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KinectStream::FramesAt(c.seconds, c.rate, c.keys), c.frames) << c.seconds << " " << c.rate;
}

TEST(KinectStreamTest, PositionsWrapInThePlayedRange)
{
    TempFolder folder;
    folder.Write("ten.kinect", KinectFile(10));
    KinectStream stream;
    ASSERT_TRUE(stream.Open(folder.Engine("ten.kinect"), true)); // no device: opens, never plays
    EXPECT_FALSE(stream.IsPlaying());
    EXPECT_EQ(stream.PlayFrame(0), nullptr);
    const struct {
        int32_t position, start, end, frame;
    } cases[] = {
        {0, 0, 1000, 0},  {9, 0, 1000, 9}, {10, 0, 1000, 0}, {7, 2, 6, 5},
        {4, 2, 6, 2},     {0, 9, 20, 9},   {5, 9, 20, 9},    // a range of one frame
        {3, 12, 20, 12},                                     // beyond the stream: no frame there
    };
    for (const auto& c : cases)
        EXPECT_EQ(stream.FrameInRange(c.position, c.start, c.end), c.frame)
            << c.position << " in " << c.start << ".." << c.end;
}

} // namespace
