// The OpenEXR reader on files written here: every compression it reads
// without a peer (NONE, ZIPS, ZIP), both line orders, windows that do not
// start at 0, the RGBA and interleaved outputs, and headers it must refuse.

#include "core/renderer/EXRLoader.h"
#include "core/renderer/ExrDecoder.h"
#include "core/system/Stream.h"
#include "core/renderer/ExrTestFile.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Tessarine::Core;
using TessTest::ExrSample;
using TessTest::ExrTestFile;

namespace {

// The stream gets its own new[] copy with the last argument true, and no test deletes the block.
// Because of the copy, a caller may pass a temporary such as the result of Build().
void Open(MemStream& stream, const std::string& file)
{
    uint8_t* block = new uint8_t[file.size()];
    std::memcpy(block, file.data(), file.size());
    stream.Open(block, file.size(), true);
}

float FloatAt(const uint8_t* p)
{
    // memcpy reads the bits without needing p to be aligned for a float; the bytes are taken in
    // the host's order.
    float f;
    std::memcpy(&f, p, 4);
    return f;
}

uint16_t HalfAt(const uint8_t* p)
{
    // Returns the raw HALF bits, low byte first, so the bytes 00 3C give 0x3C00, which is 1.0.
    return uint16_t(p[0] | (p[1] << 8));
}

// Loads the file and copies its RGBA slots (pixels x pixel bytes, preset to fill).
std::vector<uint8_t> LoadRgba(const ExrTestFile& file, EXRLoader& loader, size_t bytes, uint8_t fill = 0)
{
    MemStream stream;
    Open(stream, file.Build());
    std::vector<uint8_t> rgba(bytes, fill);
    // A failed load leaves the fill bytes in place, so it shows up in the caller's comparisons
    // rather than here. The loader belongs to the caller, who can still query it afterwards.
    if (loader.Load(stream)) loader.CopyRGBA(rgba.data(), 0);
    return rgba;
}

// Both numbers go straight into the fields of the same name in ExrTestFile and use its codes.
struct LayoutCase {
    int compression;
    int lineOrder;
};

class ExrLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// Rows follow the y each block stores, in either line order, from a data
// window that starts at y = 100; HALF samples come through unconverted.
TEST_P(ExrLayoutTest, RowsFollowTheirStoredY)
{
    ExrTestFile file;
    file.compression = GetParam().compression;
    file.lineOrder = GetParam().lineOrder;
    // The negative xMin makes the box carry a signed value. With 37 rows, ZIP needs blocks of 16,
    // 16 and 5 lines, so a short last block is covered too, and with reversed line order that
    // short block comes first in the file.
    file.xMin = -3;
    file.yMin = 100;
    file.width = 19;
    file.height = 37;
    file.channels = {{"A", 1}, {"B", 1}, {"G", 1}, {"R", 1}};
    MemStream stream;
    Open(stream, file.Build());
    EXRLoader loader;
    ASSERT_TRUE(loader.Load(stream));
    ASSERT_EQ(loader.GetWidth(), 19);
    ASSERT_EQ(loader.GetHeight(), 37);
    int32_t map[4], maxType;
    // map[s] is the file's channel index for output slot s, in the order R, G, B, A. The file
    // lists A, B, G, R, so red is channel 3 and alpha is channel 0.
    ASSERT_EQ(loader.GetChannelMap(map, maxType), 4);
    EXPECT_EQ(map[0], 3); // R
    EXPECT_EQ(map[1], 2);
    EXPECT_EQ(map[2], 1);
    EXPECT_EQ(map[3], 0); // A
    EXPECT_EQ(maxType, EXR_PIXELTYPE_HALF);
    // Four HALF slots make 8 bytes a pixel, in rows without padding.
    std::vector<uint8_t> rgba(19 * 37 * 8);
    loader.CopyRGBA(rgba.data(), 0);
    // y counts from the top of the data window, not from yMin, as RawLines does when it writes.
    // The red slot of the first pixel is channel 3, so it must hold 15 / 4 - 100 = -96.25.
    for (int y = 0; y < 37; ++y)
        for (int x = 0; x < 19; ++x)
            for (int s = 0; s < 4; ++s)
                ASSERT_EQ(HalfAt(&rgba[(size_t(y) * 19 + x) * 8 + s * 2]), TessTest::ToHalf(ExrSample(map[s], x, y)))
                    << x << "," << y << " slot " << s;
}

// Each pair is compression, then line order: NONE, ZIPS and ZIP, both ways. Code 1 is left out
// because the loader refuses RLE, which RefusesWhatItCannotHold checks.
INSTANTIATE_TEST_SUITE_P(Compressions, ExrLayoutTest,
                         ::testing::Values(LayoutCase{0, 0}, LayoutCase{0, 1}, LayoutCase{2, 0}, LayoutCase{2, 1},
                                           LayoutCase{3, 0}, LayoutCase{3, 1}));

TEST(ExrLoaderTest, FileWithoutAlphaReadsOpaque)
{
    ExrTestFile file;
    file.channels = {{"B", 2}, {"G", 2}, {"R", 2}};
    EXRLoader loader;
    // Four FLOAT slots make 16 bytes a pixel. The 0xEE fill cannot pass for 1.0, so the alpha
    // check proves that the slot was written.
    const std::vector<uint8_t> rgba = LoadRgba(file, loader, 5 * 3 * 16, 0xEE);
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(FloatAt(&rgba[size_t(i) * 16 + 0]), ExrSample(2, i % 5, i / 5));
        EXPECT_EQ(FloatAt(&rgba[size_t(i) * 16 + 12]), 1.0f);
    }

    // The interleaved load at a padded pitch: alpha opaque, padding untouched.
    ExrTestFile halves;
    MemStream halfStream;
    Open(halfStream, halves.Build());
    // 5 pixels of 8 bytes make 40 bytes, and 6 bytes of padding follow, so a row starts every 46
    // bytes.
    const uint32_t pitch = 5 * 8 + 6;
    std::vector<uint8_t> destination(pitch * 3, 0xEE);
    EXRLoader interleaved;
    ASSERT_TRUE(interleaved.LoadInterleaved(halfStream, destination.data(), pitch));
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            const uint8_t* p = &destination[size_t(y) * pitch + size_t(x) * 8];
            EXPECT_EQ(HalfAt(p), TessTest::ToHalf(ExrSample(2, x, y)));
            // Byte 4 is the third slot, blue, which is channel 0 in the file's B, G, R order.
            EXPECT_EQ(HalfAt(p + 4), TessTest::ToHalf(ExrSample(0, x, y)));
            // 0x3C00 is 1.0 as a HALF; the file has no alpha channel to supply it.
            EXPECT_EQ(HalfAt(p + 6), 0x3C00);
        }
        // Bytes 40 to 45 of each row must keep the fill, or the loader would be writing outside
        // the pixels it was given.
        for (uint32_t k = 40; k < pitch; ++k) EXPECT_EQ(destination[size_t(y) * pitch + k], 0xEE);
    }
}

// HALF channels beside FLOAT ones are widened, so that the RGBA copy reads
// every channel at one sample size; the interleaved load refuses them.
TEST(ExrLoaderTest, MixedHalfAndFloatChannels)
{
    ExrTestFile file;
    file.channels = {{"B", 1}, {"G", 2}, {"R", 1}};
    EXRLoader loader;
    const std::vector<uint8_t> rgba = LoadRgba(file, loader, 5 * 3 * 16);
    int32_t map[4], maxType;
    ASSERT_EQ(loader.GetChannelMap(map, maxType), 3);
    // One FLOAT channel is enough to make the common type FLOAT, so the slots are 16 bytes a pixel
    // although two of the three channels are stored as HALF.
    EXPECT_EQ(maxType, EXR_PIXELTYPE_FLOAT);
    for (int i = 0; i < 15; ++i)
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ(FloatAt(&rgba[size_t(i) * 16 + size_t(s) * 4]), ExrSample(2 - s, i % 5, i / 5));

    std::vector<uint8_t> destination(5 * 3 * 16, 0x11);
    EXRLoader interleaved;
    MemStream again;
    Open(again, file.Build());
    TessTest::LogCapture log;
    EXPECT_FALSE(interleaved.LoadInterleaved(again, destination.data(), 0));
    // The refusal has to come before anything is written: the caller's buffer keeps its 0x11
    // bytes.
    EXPECT_EQ(destination, std::vector<uint8_t>(5 * 3 * 16, 0x11));
}

// parses is the result expected from ParseHeader. A null message means that the following Load
// must succeed; a message with parses true means that the header is accepted and only Load refuses
// the file.
struct RefusalCase {
    const char* name;
    ExrTestFile file;
    bool parses;
    const char* message;
};

ExrTestFile Channels(int count)
{
    ExrTestFile f;
    // The default B, G, R list has to go first, or the count would be three too high.
    f.channels.clear();
    for (int i = 0; i < count; ++i) f.channels.push_back({"c" + std::to_string(i), 1});
    return f;
}

ExrTestFile With(int compression, int extra, uint8_t flags)
{
    ExrTestFile f;
    f.compression = compression;
    f.extraAttributes = extra;
    f.versionFlags = flags;
    return f;
}

TEST(ExrLoaderTest, RefusesWhatItCannotHold)
{
    // The limits are tested on both sides. Build writes eight attributes of its own, so 120 extra
    // ones make 128 and 121 make 129; an attribute added to Build shifts both cases.
    const RefusalCase cases[] = {
        {"64 channels", Channels(64), true, nullptr},
        {"65 channels", Channels(65), false, "Parse EXR err: Invalid channels format."},
        {"128 attributes", With(0, 120, 0), true, nullptr},
        {"129 attributes", With(0, 121, 0), false, "Parse EXR err: Header mismatch."},
        {"tiled", With(0, 0, 2), false, "Parse EXR err: Unsupported version or scanline."},
        {"RLE", With(1, 0, 0), true, "Load EXR err: Unsupported compression type."},
    };
    for (const RefusalCase& c : cases) {
        TessTest::LogCapture log(true);
        MemStream stream;
        Open(stream, c.file.Build());
        EXRLoader loader;
        EXPECT_EQ(loader.ParseHeader(stream), c.parses) << c.name;
        if (c.parses) {
            // Load runs on the loader whose header is already parsed, so this also covers the
            // two-step use. After a failed parse it is not called.
            EXPECT_EQ(loader.Load(stream), c.message == nullptr) << c.name;
        }
        if (c.message) {
            EXPECT_TRUE(log.Contains(c.message)) << c.name;
        }
    }
}

// Files cut short or with sizes that point outside the file are refused,
// never read past.
TEST(ExrLoaderTest, TruncatedOrInconsistentFilesFail)
{
    ExrTestFile file;
    file.compression = 3;
    file.width = 40;
    file.height = 40;
    const std::string whole = file.Build();
    TessTest::LogCapture log(true);
    // Starts with an empty file and stops at least one byte short of the whole, so no cut may
    // load. The cuts fall in the header, the offset table and the blocks.
    for (size_t cut = 0; cut < whole.size(); cut += 7) {
        MemStream stream;
        Open(stream, whole.substr(0, cut));
        EXRLoader loader;
        EXPECT_FALSE(loader.Load(stream)) << cut;
    }
    // A block whose y lies outside the data window.
    std::string bad = whole;
    uint64_t offset = 0;
    const size_t tableStart = whole.find("screenWindowWidth");
    ASSERT_NE(tableStart, std::string::npos);
    // Steps over the rest of the last attribute: the name's NUL, "float" with its NUL (6), the
    // size (4), the value (4) and the NUL that ends the header. This holds only while
    // screenWindowWidth is the last attribute, that is, with extraAttributes at 0.
    const size_t headerEnd = tableStart + std::strlen("screenWindowWidth") + 1 + 6 + 4 + 4 + 1;
    std::memcpy(&offset, &bad[headerEnd], 8);
    // The first table entry leads to block 0, which begins with its y, low byte first. Changing
    // that byte turns y from 0 to 80, while the window ends at 39.
    bad[offset] = char(0x50);
    MemStream stream;
    Open(stream, bad);
    EXRLoader loader;
    EXPECT_FALSE(loader.Load(stream));
    EXPECT_TRUE(log.Contains("Load EXR err: Invalid data."));
}

TEST(ExrLoaderTest, ParseHeaderTwiceFails)
{
    MemStream stream;
    Open(stream, ExrTestFile().Build());
    EXRLoader loader;
    TessTest::LogCapture log(true);
    EXPECT_TRUE(loader.ParseHeader(stream));
    // The loader keeps the first header, so a second parse is refused even though the first one
    // succeeded.
    EXPECT_FALSE(loader.ParseHeader(stream));
    EXPECT_TRUE(log.Contains("Already inited"));
}

} // namespace
