// Numbered image files as a movie: which files a sequence lists, how its
// size and format are found, frames decoded through the file cache, and the
// frames that are refused.
#include "video/ImageSequenceFiles.h"

#include "core/renderer/ExrTestFile.h"
#include "core/system/FileStream.h"
#include "core/system/ZipUtils.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace TessTest;
using Tessarine::TessarineVideo::ImageSequenceFiles;

namespace {

// An uncompressed 32-bit TGA whose pixels carry the seed.
std::string Tga(int width, int height, uint8_t seed)
{
    std::string file(18, '\0');
    file[2] = 2;
    file[12] = char(width), file[13] = char(width >> 8);
    file[14] = char(height), file[15] = char(height >> 8);
    file[16] = 32;
    for (int i = 0; i < width * height; ++i) file += std::string{char(seed), char(seed + 1), char(seed + 2), char(0x80)};
    return file;
}

class ImageSequenceFilesTest : public ::testing::Test {
protected:
    void WriteTga(const std::string& name, uint8_t seed = 10, int width = 4, int height = 2)
    {
        m_folder.Write(name, Tga(width, height, seed));
    }
    std::vector<std::string> Listed(const ImageSequenceFiles& files) const
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < files.GetFrameCount(); ++i)
            names.push_back(std::filesystem::path(files.GetFilePath(i)).filename().string());
        return names;
    }

    TempFolder m_folder;
};

} // namespace

TEST_F(ImageSequenceFilesTest, ListsFromTheOpenedNumberUpwardsOverShortGaps)
{
    for (const char* name : {"shot_0006.tga", "shot_0007.tga", "shot_0008.tga", "shot_0010.tga", "shot_0011.tga"})
        WriteTga(name);
    ImageSequenceFiles files;
    ASSERT_TRUE(files.Open(m_folder.Disk("shot_0007.tga")));
    EXPECT_EQ(Listed(files), (std::vector<std::string>{"shot_0007.tga", "shot_0008.tga", "shot_0010.tga", "shot_0011.tga"}));
    EXPECT_EQ(files.GetWidth(), 4);
    EXPECT_EQ(files.GetHeight(), 2);
    EXPECT_EQ(files.GetFormat(), 28u); // R8G8B8A8_UNORM
    EXPECT_EQ(files.GetFrameRate(), 30.0f);
    EXPECT_EQ(files.GetExtension(), ".tga");

    // 5000 missing numbers are passed over; 5001 end the list.
    WriteTga("far_00001.tga");
    WriteTga("far_05002.tga");
    WriteTga("far_10004.tga");
    ImageSequenceFiles far;
    ASSERT_TRUE(far.Open(m_folder.Disk("far_00001.tga")));
    EXPECT_EQ(Listed(far), (std::vector<std::string>{"far_00001.tga", "far_05002.tga"}));

    // Without trailing digits only the name followed by "0" is looked for;
    // a name that is all digits keeps its first character.
    WriteTga("logo.tga");
    WriteTga("logo0.tga");
    WriteTga("logo1.tga");
    ImageSequenceFiles logo;
    ASSERT_TRUE(logo.Open(m_folder.Disk("logo.tga")));
    EXPECT_EQ(Listed(logo), (std::vector<std::string>{"logo0.tga"}));
    WriteTga("12.TGA");
    WriteTga("13.TGA");
    ImageSequenceFiles digits;
    ASSERT_TRUE(digits.Open(m_folder.Disk("12.TGA")));
    EXPECT_EQ(Listed(digits), (std::vector<std::string>{"12.TGA", "13.TGA"}));
    EXPECT_EQ(digits.GetExtension(), ".tga");

    // Nothing that tells a size: the open fails with a record.
    LogCapture log(true);
    ImageSequenceFiles none;
    EXPECT_FALSE(none.Open(m_folder.Disk("missing_01.tga")));
    EXPECT_EQ(none.GetFrameCount(), 0);
    ASSERT_FALSE(log.Records().empty());
    EXPECT_EQ(log.Records()[0].file, "Avi");
}

TEST_F(ImageSequenceFilesTest, FramesDecodeThroughTheCacheIntoTheRowPitch)
{
    for (int i = 0; i < 20; ++i) WriteTga("f" + std::to_string(10 + i) + ".tga", uint8_t(i * 10));
    ImageSequenceFiles files;
    ASSERT_TRUE(files.Open(m_folder.Disk("f10.tga")));
    ASSERT_EQ(files.GetFrameCount(), 20);

    const uint32_t pitch = 4 * 4 + 8; // room to spare after each row
    std::vector<uint8_t> rows(pitch * 2, 0xEE);
    ASSERT_TRUE(files.DecodeFrame(3, rows.data(), pitch));
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            const uint8_t* p = &rows[y * pitch + x * 4];
            // The file's blue, green, red become red, green, blue.
            EXPECT_EQ(p[0], 32);
            EXPECT_EQ(p[1], 31);
            EXPECT_EQ(p[2], 30);
            EXPECT_EQ(p[3], 0x80);
        }
        EXPECT_EQ(rows[y * pitch + 16], 0xEE); // the pitch's spare bytes untouched
    }
    const uint64_t reads = files.GetFileReads();
    ASSERT_TRUE(files.DecodeFrame(3, rows.data(), pitch));
    EXPECT_EQ(files.GetFileReads(), reads); // the second lookup hits the cache
    // Sixteen other files push it out.
    for (int i = 4; i < 20; ++i) ASSERT_TRUE(files.DecodeFrame(i, rows.data(), pitch));
    ASSERT_TRUE(files.DecodeFrame(3, rows.data(), pitch));
    EXPECT_EQ(files.GetFileReads(), reads + 17);
}

TEST_F(ImageSequenceFilesTest, FramesThatDoNotFitAreRefusedAndTheRowsKept)
{
    WriteTga("r1.tga", 1);
    WriteTga("r2.tga", 2, 8, 8);       // larger than the sequence
    WriteTga("r3.tga", 3);              // cut short after listing
    m_folder.Write("r4.tga", "garbage"); // no picture at all
    WriteTga("r5.tga", 5);
    ImageSequenceFiles files;
    ASSERT_TRUE(files.Open(m_folder.Disk("r1.tga")));
    ASSERT_EQ(files.GetFrameCount(), 5);
    m_folder.Write("r3.tga", Tga(4, 2, 3).substr(0, 20));

    std::vector<uint8_t> rows(4 * 4 * 2, 0xEE);
    const std::vector<uint8_t> untouched = rows;
    for (int32_t frame : {1, 2, 3, -1, 5}) {
        SCOPED_TRACE(frame);
        EXPECT_FALSE(files.DecodeFrame(frame, rows.data(), 16));
        EXPECT_EQ(rows, untouched);
    }
    EXPECT_EQ(files.DecodeFramePixels(2), nullptr);
    // A pitch narrower than a row is refused.
    EXPECT_FALSE(files.DecodeFrame(0, rows.data(), 12));
    EXPECT_EQ(rows, untouched);
    EXPECT_TRUE(files.DecodeFrame(4, rows.data(), 16));
    EXPECT_EQ(rows[0], 7);
}

TEST_F(ImageSequenceFilesTest, ExrFramesTakeTheWidestColourChannelsFormat)
{
    struct Case {
        std::vector<ExrChannel> channels;
        uint32_t format;
        uint32_t bytesPerPixel;
    };
    const Case cases[] = {
        {{{"B", 1}, {"G", 1}, {"R", 1}}, 10, 8},           // R16G16B16A16_FLOAT
        {{{"A", 2}, {"B", 2}, {"G", 2}, {"R", 2}}, 2, 16}, // R32G32B32A32_FLOAT
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        ExrTestFile file;
        file.channels = c.channels;
        const std::string prefix = "e" + std::to_string(c.format) + "_";
        m_folder.Write(prefix + "1.exr", file.Build());
        m_folder.Write(prefix + "2.exr", file.Build());
        ImageSequenceFiles files;
        ASSERT_TRUE(files.Open(m_folder.Disk(prefix + "1.exr")));
        EXPECT_EQ(files.GetFrameCount(), 2);
        EXPECT_EQ(files.GetFormat(), c.format);
        EXPECT_EQ(files.GetBytesPerPixel(), c.bytesPerPixel);
        const uint8_t* pixels = files.DecodeFramePixels(1);
        ASSERT_NE(pixels, nullptr);
        // Red of pixel (2, 1); the file's R is its last channel; a file without
        // alpha reads as opaque.
        const size_t pixel = size_t(1 * file.width + 2);
        const int red = int(c.channels.size()) - 1;
        if (c.bytesPerPixel == 8) {
            uint16_t r, a;
            std::memcpy(&r, pixels + pixel * 8, 2);
            std::memcpy(&a, pixels + pixel * 8 + 6, 2);
            EXPECT_EQ(r, ToHalf(ExrSample(red, 2, 1)));
            EXPECT_EQ(a, ToHalf(1.0f));
        } else {
            float r;
            std::memcpy(&r, pixels + pixel * 16, 4);
            EXPECT_EQ(r, ExrSample(red, 2, 1));
        }
    }
}

TEST_F(ImageSequenceFilesTest, SequencesInsideTheProjectArchive)
{
    using namespace Tessarine::Core;
    ZipUtils::ZipFile* archive = nullptr;
    ASSERT_TRUE(ZipUtils::CreateZipFile(m_folder.Disk("project.zip")));
    ASSERT_TRUE(ZipUtils::OpenForWriting(m_folder.Disk("project.zip"), &archive, true));
    for (int i = 0; i < 3; ++i) {
        const std::string file = Tga(4, 2, uint8_t(20 * i));
        ASSERT_TRUE(ZipUtils::AddData(archive, file.data(), file.size(), "frames\\take_0" + std::to_string(i) + ".tga"));
    }
    delete archive;
    ASSERT_TRUE(ZipUtils::Open(m_folder.Disk("project.zip"), &archive));
    g_currentZipFile = archive;
    ImageSequenceFiles files;
    const bool opened = files.Open("frames\\take_00.tga");
    std::vector<uint8_t> rows(4 * 4 * 2);
    const bool decoded = opened && files.DecodeFrame(2, rows.data(), 16);
    g_currentZipFile = nullptr;
    delete archive;
    ASSERT_TRUE(opened);
    EXPECT_EQ(files.GetFrameCount(), 3);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(rows[2], 40); // the file's blue
}
