/*
 * Writes TGA pictures to memory and checks header, pixels and packets, then has ImageMagick read
 * files back as an independent decoder. The uncompressed writer emits rows in memory order, while
 * the run-length writers emit the last row first, and one of them swaps red and blue. DecodeRle
 * restores the pixels and records how they were cut into packets. The ImageMagick tests run the
 * identify and convert commands, so they need both installed.
 */
#include "core/system/FileStream.h"
#include "core/system/Stream.h"
#include "core/system/TgaWriter.h"
#include "support/LogCapture.h"
#include "support/Shell.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Tessarine::Core;

namespace {

// Copies the stream's bytes, so the result stays valid without the stream.
std::vector<uint8_t> Contents(MemStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetSize());
}

// One packet as decoded: count is the number of pixels it stands for, 1 to 128, not the stored
// value.
struct Packet {
    bool run;
    uint32_t count;
};

// Decodes run-length packets after the 18-byte header: the pixels, and the
// packets seen.
std::vector<uint32_t> DecodeRle(const std::vector<uint8_t>& file, std::vector<Packet>* packets = nullptr)
{
    std::vector<uint32_t> pixels;
    size_t at = 18;
    while (at < file.size()) {
        const uint8_t header = file[at++];
        // The low seven bits hold the count minus one and the top bit marks a run: 0xFE is a run
        // of 126 + 1 = 127 pixels.
        const uint32_t count = (header & 127u) + 1;
        if (packets) packets->push_back({(header & 128u) != 0, count});
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t pixel;
            std::memcpy(&pixel, &file[at], 4);
            pixels.push_back(pixel);
            // A literal moves on by four bytes for each pixel. A run stores one pixel, so it is
            // read again for each repeat and passed only after the last.
            if (!(header & 128u) || i + 1 == count) at += 4;
        }
    }
    return pixels;
}

TEST(TgaWriterTest, Uncompressed24BitHeaderAndPixels)
{
    const uint8_t pixels[] = {1, 2, 3, 4, 5, 6};
    MemStream stream;
    ASSERT_TRUE(WriteTga24(pixels, 2, 1, &stream));
    const auto file = Contents(stream);
    ASSERT_EQ(file.size(), 24u);
    // Type 2, then width 2 and height 1 as 16-bit little-endian values, and 24 bits per pixel.
    // With six bytes of pixels the file is 24 bytes.
    const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 24, 0};
    EXPECT_EQ(std::memcmp(file.data(), header, 18), 0);
    EXPECT_EQ(std::memcmp(file.data() + 18, pixels, 6), 0);
}

TEST(TgaWriterTest, RunLengthPacketsRestartEveryPiece)
{
    std::vector<uint32_t> row(300, 0xAABBCCDDu);
    MemStream stream;
    ASSERT_TRUE(WriteTgaRle32(row.data(), 300, 1, 1200, &stream));
    const auto file = Contents(stream);
    EXPECT_EQ(file[2], 10);
    // The width is stored low byte first: 44 + 1 * 256 = 300.
    EXPECT_EQ(file[12] | file[13] << 8, 300);
    EXPECT_EQ(file[16], 32);
    EXPECT_EQ(file[17], 8);
    std::vector<Packet> packets;
    EXPECT_EQ(DecodeRle(file, &packets), row);
    // The writer works in pieces of 256 pixels and caps a run at 127, so the first piece gives 127
    // + 127 + 2 and the remaining 44 pixels start a new packet although the colour is unchanged.
    const uint32_t runs[] = {127, 127, 2, 44};
    ASSERT_EQ(packets.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(packets[i].run);
        EXPECT_EQ(packets[i].count, runs[i]);
    }
}

TEST(TgaWriterTest, LiteralPacketsHoldAtMost128Pixels)
{
    std::vector<uint32_t> row(200);
    // Each value differs from its neighbours, so no run forms by accident.
    for (uint32_t i = 0; i < 200; ++i) row[i] = 0x01000000u * i + i;
    // Then a run between literals: it flushes the literals before it.
    row[150] = row[151] = row[152] = 7;
    MemStream stream;
    ASSERT_TRUE(WriteTgaRle32(row.data(), 200, 1, 800, &stream));
    std::vector<Packet> packets;
    EXPECT_EQ(DecodeRle(Contents(stream), &packets), row);
    ASSERT_EQ(packets.size(), 4u);
    EXPECT_FALSE(packets[0].run);
    // The 150 literals before the run split into 128 + 22; with the run of 3 and the last 47 they
    // make up the 200 pixels.
    EXPECT_EQ(packets[0].count, 128u);
    EXPECT_EQ(packets[1].count, 22u);
    EXPECT_TRUE(packets[2].run);
    EXPECT_EQ(packets[2].count, 3u);
    EXPECT_EQ(packets[3].count, 47u);
}

TEST(TgaWriterTest, RowsAreWrittenLastFirstAndRgbaIsSwapped)
{
    // Two rows of two pixels, with padding at the end of each row.
    const uint8_t picture[] = {1, 2, 3, 4, 1, 2, 3, 4, 0xEE, 0xEE, 0xEE, 0xEE,
                               9, 8, 7, 6, 5, 5, 5, 5, 0xEE, 0xEE, 0xEE, 0xEE};
    MemStream plain, swapped;
    // The row pitch of 12 covers 8 bytes of pixels and 4 of padding, which must not reach the
    // file.
    ASSERT_TRUE(WriteTgaRle32(picture, 2, 2, 12, &plain));
    ASSERT_TRUE(WriteTgaRle32FromRgba(picture, 2, 2, 12, &swapped));
    const auto pixels = DecodeRle(Contents(plain));
    const auto rgba = DecodeRle(Contents(swapped));
    ASSERT_EQ(pixels.size(), 4u);
    ASSERT_EQ(rgba.size(), 4u);
    uint8_t bytes[4];
    std::memcpy(bytes, &pixels[0], 4);
    EXPECT_EQ(bytes[0], 9); // the last row in memory comes first
    std::memcpy(bytes, &rgba[0], 4);
    // The first and third bytes change places and alpha stays: 9, 8, 7, 6 becomes 7, 8, 9, 6.
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{7, 8, 9, 6}));
    // Pixel 2 opens the second row written, which is the first row in memory.
    std::memcpy(bytes, &rgba[2], 4);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{3, 2, 1, 4}));
}

// A stream that takes a limited number of bytes.
class ShortStream : public Stream {
public:
    // The room is a total over all writes, not a limit for each.
    explicit ShortStream(uint64_t room) : m_room(room) {}
    uint64_t Read(void*, uint64_t) override { return 0; }
    // Takes what still fits and returns that count, so a writer notices the failure only by
    // comparing it with the size it asked for. With room for 23 bytes, an 18-byte header leaves 5.
    uint64_t Write(const void*, uint64_t size) override
    {
        const uint64_t taken = size < m_room ? size : m_room;
        m_room -= taken;
        return taken;
    }
    uint64_t GetSize() override { return 0; }
    uint64_t Tell() override { return 0; }
    uint64_t Seek(int64_t, int32_t) override { return 0; }

private:
    uint64_t m_room;
};

TEST(TgaWriterTest, FailedWritesAndOversizedPicturesAreReported)
{
    TessTest::LogCapture capture(true);
    std::vector<uint32_t> pixels(64 * 4, 0x11223344u);
    pixels[5] = 1;
    // 0 and 10 end inside the header, 18 ends exactly after it, and 23 and 40 end among the
    // pixels.
    for (uint64_t room : {0u, 10u, 18u, 23u, 40u}) {
        ShortStream tga24(room), rle(room), rgba(room);
        EXPECT_FALSE(WriteTga24(pixels.data(), 16, 4, &tga24)) << room;
        EXPECT_FALSE(WriteTgaRle32(pixels.data(), 64, 4, 256, &rle)) << room;
        EXPECT_FALSE(WriteTgaRle32FromRgba(pixels.data(), 64, 4, 256, &rgba)) << room;
    }
    // Five sizes times three writers, with one record for each failure.
    EXPECT_EQ(capture.Count(2), 15u);
    EXPECT_EQ(capture.Records()[0].file, "System\\TgaWriter");

    MemStream stream;
    // Width and height are 16-bit fields, so 65,535 is the largest. The refusal must come before
    // pixels are read, as the array holds only 1,024 bytes, and before the header is written, as
    // the stream must stay empty.
    EXPECT_FALSE(WriteTga24(pixels.data(), 70000, 1, &stream));
    EXPECT_FALSE(WriteTgaRle32(pixels.data(), 1, 65536, 4, &stream));
    EXPECT_FALSE(WriteTga24(pixels.data(), 1, 1, nullptr));
    EXPECT_EQ(stream.GetSize(), 0u);
}

// A picture with runs, noise and an alpha gradient; pixel (x, y) of rows
// stored top row first.
std::vector<uint8_t> TestPicture(uint32_t width, uint32_t height, uint32_t channels)
{
    std::vector<uint8_t> picture(width * height * channels);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = &picture[(y * width + x) * channels];
            // The left half is one colour per row and yields runs; the right half changes from
            // pixel to pixel and yields literals.
            const bool run = x < width / 2;
            p[0] = uint8_t(run ? 10 * y : x * 7 + y);
            p[1] = uint8_t(run ? 200 : x * 13);
            p[2] = uint8_t(run ? 50 : 255 - x);
            // Alpha differs by row in the right half, so rows in the wrong order would show there
            // too.
            if (channels == 4) p[3] = uint8_t(run ? 255 : 4 * y + 1);
        }
    return picture;
}

// ImageMagick's reading of a TGA file as RGBA bytes, top row first. It keeps
// the file's lower-left origin as an orientation, applied on request.
std::string ReadWithImageMagick(const std::string& path, std::string* size)
{
    *size = TessTest::ShellOutput("identify -format '%w %h %[orientation]' " + TessTest::ShellQuote(path));
    // Applying the orientation turns the lower-left origin into top row first, and a depth of 8
    // fixes the output at four bytes per pixel.
    return TessTest::ShellOutput("convert " + TessTest::ShellQuote(path) +
                                 " -auto-orient -depth 8 rgba:-");
}

TEST(TgaImageMagickPeerTest, UncompressedPictureReadsBack)
{
    TessTest::TempFolder temp;
    const uint32_t width = 37, height = 23;
    const auto picture = TestPicture(width, height, 3); // blue, green, red; rows bottom first
    {
        // The inner scope ends the stream's life before ImageMagick opens the file.
        FileStream file;
        ASSERT_TRUE(file.Create(temp.Engine("p24.tga"), true, false));
        ASSERT_TRUE(WriteTga24(picture.data(), width, height, &file));
    }
    std::string size;
    const std::string rgba = ReadWithImageMagick(temp.Disk("p24.tga"), &size);
    EXPECT_EQ(size, "37 23 BottomLeft");
    ASSERT_EQ(rgba.size(), size_t(width * height * 4));
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // The writer keeps memory order and the file's origin is at the bottom, so memory row
            // 0 is the lowest: output row 0 matches memory row 22.
            const uint8_t* ours = &picture[((height - 1 - y) * width + x) * 3];
            const auto* theirs = reinterpret_cast<const uint8_t*>(&rgba[(y * width + x) * 4]);
            ASSERT_EQ(theirs[0], ours[2]) << x << "," << y;
            ASSERT_EQ(theirs[1], ours[1]);
            ASSERT_EQ(theirs[2], ours[0]);
        }
}

TEST(TgaImageMagickPeerTest, RunLengthPicturesReadBackWithAlpha)
{
    TessTest::TempFolder temp;
    const uint32_t width = 300, height = 9; // rows longer than a piece
    const auto picture = TestPicture(width, height, 4); // top row first
    // The same bytes go through both writers, which differ only in which end of a pixel they take
    // as red.
    for (bool fromRgba : {false, true}) {
        const std::string name = fromRgba ? "rgba.tga" : "bgra.tga";
        {
            FileStream file;
            ASSERT_TRUE(file.Create(temp.Engine(name), true, false));
            ASSERT_TRUE(fromRgba ? WriteTgaRle32FromRgba(picture.data(), width, height, width * 4, &file)
                                 : WriteTgaRle32(picture.data(), width, height, width * 4, &file));
        }
        std::string size;
        const std::string rgba = ReadWithImageMagick(temp.Disk(name), &size);
        EXPECT_EQ(size, "300 9 BottomLeft");
        ASSERT_EQ(rgba.size(), size_t(width * height * 4));
        // No row is flipped here: the run-length writers already put the last row first, so the
        // oriented output matches memory order.
        for (uint32_t i = 0; i < width * height; ++i) {
            const uint8_t* ours = &picture[i * 4];
            const auto* theirs = reinterpret_cast<const uint8_t*>(&rgba[i * 4]);
            const uint8_t red = fromRgba ? ours[0] : ours[2];
            const uint8_t blue = fromRgba ? ours[2] : ours[0];
            ASSERT_EQ(theirs[0], red) << name << " " << i;
            ASSERT_EQ(theirs[1], ours[1]);
            ASSERT_EQ(theirs[2], blue);
            ASSERT_EQ(theirs[3], ours[3]);
        }
    }
}

} // namespace
