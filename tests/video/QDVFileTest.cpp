// QDV movies: written by the writer, read back by the reader.
#include "video/QDVFileReader.h"
#include "video/QDVFileWriter.h"

#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace Tessarine::TessarineVideo;

namespace {

using Bytes = std::vector<uint8_t>;

// Reads a little-endian number; the caller makes sure four bytes are there. The casts to uint8_t
// keep bytes above 0x7F from being sign-extended, and the top byte is widened before its shift so
// that it cannot run into the sign bit of an int. Bytes 30 20 03 00 (hex) give 204848.
uint32_t Get32(const std::string& file, size_t at)
{
    return uint8_t(file[at]) | uint8_t(file[at + 1]) << 8 | uint8_t(file[at + 2]) << 16 |
           uint32_t(uint8_t(file[at + 3])) << 24;
}

// One uncompressed picture in the two parts the writer takes: the downsampled plane, four bytes a
// texel, and the block data.
struct Frame {
    Bytes plane, blocks;
};

// Smooth frames compress; noisy ones do not.
Frame MakeFrame(uint32_t planeSize, uint32_t blockSize, uint32_t seed, bool noisy)
{
    // Smooth data consists of runs of equal bytes, 16 long in the plane and 64 long in the blocks.
    // The seed shifts the values, so frames with different seeds differ from their first byte. The
    // generator yields the same sequence for the same seed, which keeps noisy frames repeatable.
    Frame f{Bytes(planeSize), Bytes(blockSize)};
    std::mt19937 random(seed);
    for (size_t i = 0; i < planeSize; ++i) f.plane[i] = noisy ? uint8_t(random()) : uint8_t(seed + i / 16);
    for (size_t i = 0; i < blockSize; ++i) f.blocks[i] = noisy ? uint8_t(random()) : uint8_t(seed * 3 + i / 64);
    return f;
}

class QDVFileTest : public ::testing::Test {
protected:
    // With these sizes a frame has 8 x 6 x 4 = 192 plane bytes and 48 x 64 = 3072 block bytes,
    // 3264 together.
    static constexpr uint32_t Width = 64, Height = 48, PlaneW = 8, PlaneH = 6, Blocks = 48, BlockSize = 64;

    bool CreateWriter(QDVFileWriter& writer, uint32_t rate, const std::string& name = "movie.qdv")
    {
        return writer.Create(m_folder.Disk(name), Width, Height, PlaneW, PlaneH, Blocks, BlockSize, rate, 0);
    }

    // Decodes one frame and compares it with its source, also checking that the reader respects
    // the pitch and stays inside the buffers' used parts.
    void ExpectFrame(QDVFileReader& reader, int64_t index, const Frame& frame)
    {
        // The pitch is wider than a row, 48 bytes against 32, so a reader that packed the rows
        // tightly would put the second row in the wrong place.
        const uint32_t row = PlaneW * 4, pitch = row + 16;
        Bytes plane(size_t(pitch) * PlaneH, 0x77), blocks(Blocks * BlockSize + 1, 0x77);
        ASSERT_TRUE(reader.DecodeFrame(plane.data(), pitch, blocks.data(), index));
        for (uint32_t r = 0; r < PlaneH; ++r) {
            EXPECT_EQ(0, std::memcmp(plane.data() + r * pitch, frame.plane.data() + r * row, row)) << "row " << r;
            // The first padding byte after each row must keep its fill value, as must the one
            // spare byte behind the blocks.
            EXPECT_EQ(plane[r * pitch + row], 0x77);
        }
        EXPECT_EQ(0, std::memcmp(blocks.data(), frame.blocks.data(), frame.blocks.size()));
        EXPECT_EQ(blocks.back(), 0x77);
    }

    TessTest::TempFolder m_folder;
};

} // namespace

TEST_F(QDVFileTest, WritesAndReadsFrames)
{
    // The third frame is noise that LZF cannot shrink: it is stored all the same.
    std::vector<Frame> frames = {MakeFrame(PlaneW * PlaneH * 4, Blocks * BlockSize, 1, false),
                                 MakeFrame(PlaneW * PlaneH * 4, Blocks * BlockSize, 2, false),
                                 MakeFrame(PlaneW * PlaneH * 4, Blocks * BlockSize, 3, true)};
    QDVFileWriter writer;
    ASSERT_TRUE(CreateWriter(writer, 25));
    for (const Frame& f : frames) ASSERT_TRUE(writer.AddFrame(f.plane.data(), f.blocks.data()));
    EXPECT_EQ(writer.GetFrameCount(), 3u);
    ASSERT_TRUE(writer.Finish());

    const std::string file = m_folder.Read("movie.qdv");
    EXPECT_EQ(file.substr(0, 4), "CTCF");
    // 25 x 8192 bytes of table room after the 48-byte header.
    EXPECT_EQ(Get32(file, 4), 204848u);
    EXPECT_EQ(Get32(file, 8), 0u);
    EXPECT_EQ(Get32(file, 12), 4096u) << "the power of two not below 64 x 48";
    EXPECT_EQ(Get32(file, 40), 3u);
    EXPECT_EQ(Get32(file, 44), 25u);
    // Table entries are 12 bytes long, so the third begins at 48 + 24, and its first number is the
    // frame's stored size. It must be at least the 3264 bytes of the raw frame.
    EXPECT_GE(Get32(file, 48 + 24), PlaneW * PlaneH * 4 + Blocks * BlockSize) << "the noise frame did not shrink";

    for (bool inMemory : {false, true}) {
        SCOPED_TRACE(inMemory);
        QDVFileReader reader;
        const std::string path = m_folder.Disk("movie.qdv");
        ASSERT_TRUE(inMemory ? reader.OpenInMemory(path) : reader.OpenStreaming(path));
        EXPECT_EQ(reader.GetWidth(), Width);
        EXPECT_EQ(reader.GetHeight(), Height);
        EXPECT_EQ(reader.GetDownsampledWidth(), PlaneW);
        EXPECT_EQ(reader.GetDownsampledHeight(), PlaneH);
        EXPECT_EQ(reader.GetBlockCount(), Blocks);
        EXPECT_EQ(reader.GetBlockSize(), BlockSize);
        EXPECT_EQ(reader.GetFrameRate(), 25u);
        ASSERT_EQ(reader.GetFrameCount(), 3u);
        // Going backwards and returning to frame 2 shows that a frame decodes without depending on
        // the one read before it.
        for (int64_t i : {2, 0, 1, 2}) ExpectFrame(reader, i, frames[size_t(i)]);
    }
}

TEST_F(QDVFileTest, AFullTableRefusesFurtherFrames)
{
    // At one frame per second the table holds 8192 / 12 = 682 frames.
    QDVFileWriter writer;
    // A single plane texel and no blocks keep each frame at four bytes, and with no blocks
    // declared a null block pointer is accepted.
    ASSERT_TRUE(writer.Create(m_folder.Disk("full.qdv"), 8, 8, 1, 1, 0, 0, 1, 0));
    EXPECT_EQ(writer.GetFrameCapacity(), 682u);
    for (uint32_t i = 0; i < 682; ++i) {
        // The index is spread over two bytes because one would repeat after 256 frames. Frame 681
        // is stored as 169 and 2, since 2 x 256 + 169 = 681.
        const uint8_t texel[4] = {uint8_t(i), uint8_t(i >> 8), 1, 2};
        ASSERT_TRUE(writer.AddFrame(texel, nullptr)) << i;
    }
    TessTest::LogCapture log(true);
    const uint8_t extra[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_FALSE(writer.AddFrame(extra, nullptr));
    EXPECT_TRUE(log.Contains("frame table is full"));
    // A refused frame does not spoil the movie: it can still be finished, and the reader then
    // counts 682 frames without the extra one.
    ASSERT_TRUE(writer.Finish());

    QDVFileReader reader;
    ASSERT_TRUE(reader.OpenStreaming(m_folder.Disk("full.qdv")));
    ASSERT_EQ(reader.GetFrameCount(), 682u);
    // The samples include both ends of the table; 340 and 681 also need the second byte to be
    // right.
    for (int64_t i : {0, 1, 340, 681}) {
        uint8_t texel[4] = {};
        ASSERT_TRUE(reader.DecodeFrame(texel, 4, nullptr, i));
        EXPECT_EQ(texel[0], uint8_t(i));
        EXPECT_EQ(texel[1], uint8_t(i >> 8));
    }
}

TEST_F(QDVFileTest, WriterRefusals)
{
    TessTest::LogCapture log(true);
    QDVFileWriter writer;
    EXPECT_FALSE(CreateWriter(writer, 0)) << "a rate of 0 leaves no room for the table";
    // The refusal comes before any file is left on disk.
    EXPECT_FALSE(m_folder.Exists("movie.qdv"));
    EXPECT_FALSE(writer.Create(m_folder.Disk("a.qdv"), 0, 8, 1, 1, 0, 0, 25, 0));
    EXPECT_FALSE(writer.Create(m_folder.Disk("a.qdv"), 8, 8, 20000, 1, 0, 0, 25, 0));
    // The product of these two is 2^32, which would wrap to 0 in 32 bits and pass for an empty
    // block part.
    EXPECT_FALSE(writer.Create(m_folder.Disk("a.qdv"), 8, 8, 1, 1, 0x10000, 0x10000, 25, 0));
    EXPECT_FALSE(writer.Create(m_folder.Disk("no/such/folder/a.qdv"), 8, 8, 1, 1, 0, 0, 25, 0));
    const uint8_t texel[4] = {};
    // The failed Create calls must leave the writer with nothing open, so adding and finishing
    // fail as well.
    EXPECT_FALSE(writer.AddFrame(texel, nullptr)) << "nothing created";
    EXPECT_FALSE(writer.Finish());
    // Blocks declared but not given.
    ASSERT_TRUE(CreateWriter(writer, 25));
    Frame f = MakeFrame(PlaneW * PlaneH * 4, Blocks * BlockSize, 1, false);
    // The same writer works again after its refusals. This movie declares 48 blocks, so a null
    // pointer is refused here, though Finish still succeeds with no frame added.
    EXPECT_FALSE(writer.AddFrame(f.plane.data(), nullptr));
    EXPECT_TRUE(writer.Finish());
}

TEST_F(QDVFileTest, ReaderRefusalsAndDamagedFrames)
{
    std::vector<Frame> frames = {MakeFrame(PlaneW * PlaneH * 4, Blocks * BlockSize, 1, false),
                                 MakeFrame(PlaneW * PlaneH * 4, Blocks * BlockSize, 2, false)};
    QDVFileWriter writer;
    ASSERT_TRUE(CreateWriter(writer, 1));
    for (const Frame& f : frames) ASSERT_TRUE(writer.AddFrame(f.plane.data(), f.blocks.data()));
    ASSERT_TRUE(writer.Finish());
    const std::string good = m_folder.Read("movie.qdv");

    // Returns a copy of the good file with one little-endian number replaced, so each case differs
    // from a valid movie in a single field.
    auto patched = [&](size_t at, uint32_t value) {
        std::string file = good;
        for (int i = 0; i < 4; ++i) file[at + i] = char(value >> (8 * i));
        return file;
    };
    struct Case {
        const char* name;
        size_t at;
        uint32_t value;
    } refused[] = {
        {"zero width", 16, 0},
        {"huge downsampled height", 28, 0x10000},
        {"huge blocks", 32, 0x7FFFFFFF},
        {"frame count past the file", 40, 0x10000000},
        {"plane part larger than the frame", 48 + 4, 0xFFFFFF},
    };
    TessTest::LogCapture log(true);
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        m_folder.Write("bad.qdv", patched(c.at, c.value));
        QDVFileReader reader;
        // These values contradict the limits or the file's size, so they are refused on opening,
        // before a frame is asked for.
        EXPECT_FALSE(reader.OpenStreaming(m_folder.Disk("bad.qdv")));
    }

    // Frame 1's plane part shortened by one byte: it no longer decompresses.
    const uint32_t planeSize1 = Get32(good, 48 + 12 + 4);
    m_folder.Write("damaged.qdv", patched(48 + 12 + 4, planeSize1 - 1));
    QDVFileReader reader;
    // One byte less still fits inside the frame, so the table passes on opening and the fault
    // appears only on decoding.
    ASSERT_TRUE(reader.OpenStreaming(m_folder.Disk("damaged.qdv")));
    Bytes plane(PlaneW * PlaneH * 4, 0x33), blocks(Blocks * BlockSize, 0x33);
    EXPECT_FALSE(reader.DecodeFrame(plane.data(), PlaneW * 4, blocks.data(), 1));
    EXPECT_FALSE(reader.DecodeFrame(plane.data(), PlaneW * 4, nullptr, 0)) << "no block destination";
    // With two frames the last valid index is 1, so 2 is already out of range.
    EXPECT_FALSE(reader.DecodeFrame(plane.data(), PlaneW * 4, blocks.data(), 2));
    // None of the three failed calls may have written to the destinations, not even the part that
    // could have been decoded.
    EXPECT_EQ(plane, Bytes(PlaneW * PlaneH * 4, 0x33));
    EXPECT_EQ(blocks, Bytes(Blocks * BlockSize, 0x33));
    // The reader stays usable after the failures, and the intact frame beside the damaged one
    // reads correctly.
    ExpectFrame(reader, 0, frames[0]);
}
