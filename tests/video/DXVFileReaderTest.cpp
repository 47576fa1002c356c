// DXV movies written by hand with liblzf, read back block row by block row.
#include "video/DXVFileReader.h"

#include "core/system/FileStream.h"
#include "core/system/ZipUtils.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "video/DxvTestFile.h"

#include <gtest/gtest.h>
#include <lzf.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace Tessarine::TessarineVideo;
using namespace TessTest;

namespace {

// Fixture for tests that write a movie to disk and open it with DXVFileReader. The expected block
// bytes are not stored anywhere: ExpectFrame builds them again from the same DxvSpec that BuildDxv
// got, so both must be given the same spec.
class DXVFileReaderTest : public ::testing::Test {
protected:
    // The default name is the same for each call, so a test that writes twice without a name uses
    // one path for both movies.
    std::string Write(const Bytes& bytes, const std::string& name = "movie.dxv")
    {
        m_folder.Write(name, std::string(bytes.begin(), bytes.end()));
        return m_folder.Disk(name);
    }

    // Decodes into a destination with a wider pitch; checks the rows and
    // that nothing outside them was written.
    void ExpectFrame(DXVFileReader& reader, const DxvSpec& spec, uint32_t frame)
    {
        // The 24 extra bytes make the pitch differ from the row length, so a reader that copied
        // the frame as one run would put row 1 in the wrong place. With the default spec a row is
        // 128 bytes and the pitch 152.
        const uint32_t row = BytesPerBlockRow(spec), pitch = row + 24, rows = BlockRows(spec);
        // One row more than the image needs, filled with 0x77, so that a write past the last block
        // row shows up in the check after the loop.
        Bytes destination(size_t(pitch) * (rows + 1), 0x77);
        ASSERT_TRUE(reader.DecodeFrame(destination.data(), pitch, frame));
        const Bytes blocks = FrameBlocks(spec, frame);
        for (uint32_t r = 0; r < rows; ++r) {
            ASSERT_EQ(0, std::memcmp(destination.data() + size_t(r) * pitch, blocks.data() + size_t(r) * row, row))
                << "row " << r;
            EXPECT_EQ(destination[size_t(r) * pitch + row], 0x77) << "padding of row " << r;
        }
        EXPECT_EQ(destination[size_t(rows) * pitch], 0x77) << "no row past the image";
    }

    TessTest::TempFolder m_folder;
};

} // namespace

TEST_F(DXVFileReaderTest, OpensAndDecodesEveryFrame)
{
    // The default 64 x 32 picture has 16 x 8 blocks of 8 bytes, which gives the 128 bytes per
    // block row and 8 block rows expected below.
    DxvSpec spec;
    const std::string path = Write(BuildDxv(spec));
    for (bool inMemory : {false, true}) {
        SCOPED_TRACE(inMemory);
        DXVFileReader reader;
        ASSERT_TRUE(inMemory ? reader.OpenInMemory(path) : reader.OpenStreaming(path));
        EXPECT_EQ(reader.GetWidth(), 64u);
        EXPECT_EQ(reader.GetHeight(), 32u);
        EXPECT_EQ(reader.GetFrameCount(), 3u);
        EXPECT_EQ(reader.GetFrameRate(), 25u);
        EXPECT_EQ(reader.GetBytesPerBlockRow(), 128u);
        EXPECT_EQ(reader.GetBlockRows(), 8u);
        // The order covers a skip forward, a step back and the same frame twice in a row, so
        // frames must be found by number and not by reading on.
        for (uint32_t f : {0u, 2u, 1u, 1u}) ExpectFrame(reader, spec, f);
    }
}

TEST_F(DXVFileReaderTest, FrameRateZeroMeansThirty)
{
    DxvSpec spec;
    // BuildDxv puts this zero in the rate field of the header; the reader has to report 30 in its
    // place.
    spec.frameRate = 0;
    DXVFileReader reader;
    ASSERT_TRUE(reader.OpenStreaming(Write(BuildDxv(spec))));
    EXPECT_EQ(reader.GetFrameRate(), 30u);
}

TEST_F(DXVFileReaderTest, BlockRowsFollowTheHeight)
{
    // 720 pixels high: 180 block rows; 722: 181.
    for (uint32_t height : {720u, 722u}) {
        SCOPED_TRACE(height);
        DxvSpec spec;
        spec.width = 16;
        spec.height = height;
        spec.frames = 1;
        DXVFileReader reader;
        ASSERT_TRUE(reader.OpenStreaming(Write(BuildDxv(spec))));
        // A partly filled row still needs whole blocks: (722 + 3) / 4 is 181, where 722 / 4 would
        // lose the last two pixel rows.
        EXPECT_EQ(reader.GetBlockRows(), (height + 3) / 4);
        ExpectFrame(reader, spec, 0);
    }
}

TEST_F(DXVFileReaderTest, TheSecondReadOfAFrameComesFromTheCache)
{
    DxvSpec spec;
    const Bytes file = BuildDxv(spec);
    const std::string path = Write(file);
    DXVFileReader reader;
    ASSERT_TRUE(reader.OpenStreaming(path));
    // This first read has to come before the file is spoilt, because it is what puts frame 1 in
    // the cache.
    ExpectFrame(reader, spec, 1);
    // Spoil the file under the open reader: the frame is not read again.
    {
        std::fstream out(path, std::ios::in | std::ios::out | std::ios::binary);
        // 52 header bytes and three 4-byte sizes come to 64, so the size table stays intact and
        // only the stored frames are overwritten.
        out.seekp(52 + 12);
        const std::string junk(file.size() - 64, '\xFF');
        out.write(junk.data(), long(junk.size()));
    }
    ExpectFrame(reader, spec, 1);
    TessTest::LogCapture log(true);
    Bytes destination(4096, 0x33);
    // In LZF, a leading 0xFF pair is a back reference 8192 bytes behind the output, which cannot
    // be valid in a frame of 1024 bytes. The failed call must leave the 0x33 filling alone.
    EXPECT_FALSE(reader.DecodeFrame(destination.data(), 128, 0)) << "an uncached frame is read from the spoilt file";
    EXPECT_EQ(destination, Bytes(4096, 0x33));
}

TEST_F(DXVFileReaderTest, DamagedFramesFailAndLeaveTheDestination)
{
    DxvSpec spec;
    Bytes file = BuildDxv(spec);
    // Frame 1's LZF data cut in half; frame 2's stored size past the file.
    const uint32_t size0 = file[52] | file[53] << 8, size1 = file[56] | file[57] << 8;
    Bytes damaged = file;
    // Frame 1 starts at 64 + size0, and its first 8 bytes are the frame header. The damage begins
    // halfway through, so decoding can produce some good bytes before it fails; these must not
    // reach the destination.
    for (uint32_t i = 8 + size1 / 2; i < size1; ++i) damaged[64 + size0 + i] = 0xFF;
    // Offset 60 is 52 + 4 * 2, the table entry of frame 2. Opening must still succeed, so a wrong
    // size may only fail the frame it belongs to.
    Put32(damaged, 60, 1u << 20);
    DXVFileReader reader;
    ASSERT_TRUE(reader.OpenStreaming(Write(damaged)));
    TessTest::LogCapture log(true);
    Bytes destination(128 * 9, 0x33);
    EXPECT_FALSE(reader.DecodeFrame(destination.data(), 128, 1));
    EXPECT_FALSE(reader.DecodeFrame(destination.data(), 128, 2));
    EXPECT_FALSE(reader.DecodeFrame(destination.data(), 128, 3)) << "no such frame";
    EXPECT_FALSE(reader.DecodeFrame(destination.data(), 128, -1));
    EXPECT_FALSE(reader.DecodeFrame(nullptr, 128, 0));
    EXPECT_EQ(destination, Bytes(128 * 9, 0x33));
    // Frame 0 is undamaged and must still decode after the failed calls, so a failure may not
    // spoil the reader's state.
    ExpectFrame(reader, spec, 0);
}

TEST_F(DXVFileReaderTest, RefusesHeadersThatDoNotFit)
{
    // Each case overwrites one 32-bit header field at byte offset "at". The huge frame is
    // 0x40000000 * 8 rows = 2^33 bytes, which wraps to 0 in 32 bits. A table of 1000 frames would
    // end at byte 4052, beyond the end of this small file.
    struct Case {
        const char* name;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"zero width", 24, 0},
        {"zero height", 28, 0},
        {"huge width", 24, 70000},
        {"no bytes per block row", 36, 0},
        {"no block rows", 40, 0},
        {"huge frame", 36, 0x40000000},
        {"more frames than the table holds", 44, 1000},
        {"huge frame count", 44, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new valid file for each case, so that the one changed field is the only reason to
        // refuse it.
        Bytes file = BuildDxv(DxvSpec());
        Put32(file, c.at, c.value);
        TessTest::LogCapture log(true);
        DXVFileReader reader;
        EXPECT_FALSE(reader.OpenStreaming(Write(file)));
        EXPECT_FALSE(reader.OpenInMemory(Write(file)));
    }
    DXVFileReader reader;
    TessTest::LogCapture log(true);
    // 40 bytes are fewer than the 52 of the header.
    EXPECT_FALSE(reader.OpenStreaming(Write(Bytes(40, 0))));
    EXPECT_FALSE(reader.OpenStreaming(m_folder.Disk("missing.dxv")));
}

TEST_F(DXVFileReaderTest, ReadsFromTheProjectArchive)
{
    using namespace Tessarine::Core;
    DxvSpec spec;
    const Bytes file = BuildDxv(spec);
    ZipUtils::ZipFile* archive = nullptr;
    ASSERT_TRUE(ZipUtils::CreateZipFile(m_folder.Disk("project.zip")));
    ASSERT_TRUE(ZipUtils::OpenForWriting(m_folder.Disk("project.zip"), &archive, true));
    ASSERT_TRUE(ZipUtils::AddData(archive, file.data(), file.size(), "movies\\clip.dxv"));
    delete archive;
    ASSERT_TRUE(ZipUtils::Open(m_folder.Disk("project.zip"), &archive));
    g_currentZipFile = archive;
    DXVFileReader reader;
    const bool opened = reader.OpenInMemory("movies\\clip.dxv");
    // Cleared before the assertion below, since a failed ASSERT_TRUE leaves the test at once and
    // the global would keep pointing to a deleted archive.
    g_currentZipFile = nullptr;
    delete archive;
    ASSERT_TRUE(opened);
    // The archive is gone by now, so these frames can only come from bytes the reader took over
    // while opening.
    for (uint32_t f = 0; f < 3; ++f) ExpectFrame(reader, spec, f);
}
