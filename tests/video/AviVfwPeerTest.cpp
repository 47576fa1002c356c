// AVI movies made by ffmpeg in several codecs, read by the AVI reader: frame
// counts and rates as ffprobe gives them, frames as ffmpeg decodes them,
// from the disk, from memory and from the project archive, with and without
// alpha.
#include "video/AviVfw.h"

#include "core/system/FileStream.h"
#include "core/system/ZipUtils.h"
#include "video/QuicktimeMovie.h"

#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "video/MoviePeerSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace TessTest;

namespace {

// The reader without textures: what its texture class would add.
class BitmapAvi : public Tessarine::TessarineVideo::AviVfw {
public:
    bool SetFrame(float, float, float, bool) override { return false; }
    Tessarine::Core::BaseTexture* GetTexture() override { return nullptr; }
    Tessarine::Core::BaseTexture* GetBackTexture() override { return nullptr; }
    // Success is reported although nothing is made, so the reader can be used with no render
    // device.
    bool CreateTextures() override { return true; }
};

struct AviCase {
    const char* name;
    // These are the ffmpeg encoding options. The pixel format among them decides whether alpha can
    // be stored at all.
    const char* options;
    bool alpha;    // the codec keeps the test picture's alpha
    // This is the largest difference allowed in any one byte. With 0 the frames must match
    // exactly, which the lossless codecs can do.
    int tolerance; // lossy codecs differ from ffmpeg's own conversion a little
};

const AviCase Cases[] = {
    {"Mjpeg", "-pix_fmt yuvj420p -c:v mjpeg -q:v 3", false, 12},
    {"PngWithAlpha", "-pix_fmt rgba -c:v png", true, 0},
    {"RawBgra", "-pix_fmt bgra -c:v rawvideo", true, 0},
    {"RawRgb24", "-pix_fmt bgr24 -c:v rawvideo", false, 0},
};

// 25 frames at 25 a second make one second of film. A decoded frame takes 96 * 64 * 4 = 24576
// bytes.
constexpr int Width = 96, Height = 64, Frames = 25, Rate = 25;

// Each codec gets its own movie in a fresh folder, and ffmpeg's decoding of the same file is the
// reference. The reader is thus compared with another decoder and not with the picture that went
// in, which a lossy codec would not return exactly.
class AviVfwPeerTest : public ::testing::TestWithParam<AviCase> {
protected:
    void SetUp() override
    {
        m_movie = m_folder.Disk("clip.avi");
        ASSERT_TRUE(MakeTestMovie(m_movie, Width, Height, Rate, Frames, true, GetParam().options));
        m_reference = DecodeWithFfmpeg(m_movie, "bgra", m_folder.Disk("clip.bgra"));
        // The reference is all frames back to back, 614400 bytes. BottomUp finds frames by offset
        // alone, so a short decode has to stop the test here.
        ASSERT_EQ(m_reference.size(), size_t(Width) * Height * 4 * Frames);
    }

    // The frame's reference picture, bottom row first as the bitmap holds it.
    std::vector<uint8_t> BottomUp(int frame, bool opaque) const
    {
        std::vector<uint8_t> rows(size_t(Width) * Height * 4);
        const size_t rowBytes = size_t(Width) * 4;
        const char* picture = m_reference.data() + size_t(frame) * rows.size();
        // Rows are copied in reverse: the picture's row 0 lands in row 63, at byte 63 * 384 =
        // 24192.
        for (int y = 0; y < Height; ++y) std::memcpy(&rows[(Height - 1 - y) * rowBytes], picture + y * rowBytes, rowBytes);
        if (opaque)
            for (size_t i = 3; i < rows.size(); i += 4) rows[i] = 0xFF;
        return rows;
    }

    TempFolder m_folder;
    std::string m_movie;
    std::string m_reference;
};

} // namespace

TEST_P(AviVfwPeerTest, CountRateAndFramesMatchFfmpeg)
{
    const AviCase& c = GetParam();
    // Both ways of opening must give the same counts and pictures, so every check is made for
    // each.
    for (const bool inMemory : {false, true}) {
        SCOPED_TRACE(inMemory ? "in memory" : "from disk");
        BitmapAvi avi;
        ASSERT_TRUE(avi.OpenFile(m_movie, true, inMemory));
        EXPECT_EQ(avi.m_width, Width);
        EXPECT_EQ(avi.m_height, Height);
        EXPECT_EQ(avi.m_frameCount, std::stoi(ProbeStream(m_movie, "nb_frames")));
        // The packets are counted as well, so the result does not rest only on the frame count
        // ffprobe reports for the stream.
        EXPECT_EQ(avi.m_frameCount, ProbePacketCount(m_movie));
        // 25 frames lasting 1000 ms.
        EXPECT_NEAR(avi.m_frameRate, 25.0f, 1e-4f);
        // Opening alone reads no frame, so the current frame is still -1.
        EXPECT_EQ(avi.m_currentFrame, -1);

        // In order, backwards and jumping about.
        for (const int frame : {0, 1, 2, 24, 3, 13, 12, 0}) {
            SCOPED_TRACE(frame);
            const uint8_t* pixels = avi.GetFramePixels(frame);
            ASSERT_NE(pixels, nullptr);
            const std::vector<uint8_t> expected = BottomUp(frame, false);
            // Alpha was asked for when opening, so the alpha bytes are compared along with the
            // colours.
            EXPECT_LE(LargestDifference(pixels, expected.data(), expected.size()), c.tolerance);
        }
    }
}

TEST_P(AviVfwPeerTest, AlphaIsKeptOnlyWhenAsked)
{
    const AviCase& c = GetParam();
    BitmapAvi keep, opaque;
    ASSERT_TRUE(keep.OpenFile(m_movie, true, false));
    ASSERT_TRUE(opaque.OpenFile(m_movie, false, false));
    const int frame = 5;
    const uint8_t* kept = keep.GetFramePixels(frame);
    const uint8_t* forced = opaque.GetFramePixels(frame);
    // The two pictures come from separate readers, so fetching the second does not overwrite the
    // first.
    ASSERT_TRUE(kept && forced);
    bool translucent = false;
    // Pixels are four bytes with alpha last, so the walk starts at 3. One value other than 0xFF is
    // enough to show that alpha survived.
    for (size_t i = 3; i < size_t(Width) * Height * 4; i += 4) {
        EXPECT_EQ(forced[i], 0xFF);
        translucent |= kept[i] != 0xFF;
    }
    // This works both ways: a codec with alpha must show some, and one without must come out fully
    // opaque even when alpha was asked for.
    EXPECT_EQ(translucent, c.alpha);
    const std::vector<uint8_t> expected = BottomUp(frame, true);
    // Forcing alpha to 0xFF must leave the colours as they are, so the reference gets the same
    // alpha before comparing.
    EXPECT_LE(LargestDifference(forced, expected.data(), expected.size()), c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Codecs, AviVfwPeerTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<AviCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST(AviVfwFailurePeerTest, RefusalsAreLoggedAndLeaveNoFrames)
{
    TempFolder folder;
    const std::string empty = folder.Disk("empty.avi");
    ASSERT_TRUE(MakeTestMovie(empty, 32, 32, 25, 0, false, "-c:v mjpeg"));
    // The text starts like an AVI file, so it can be opened but not read as a movie, which
    // separates its message from that of the missing file.
    folder.Write("text.avi", "RIFF but not really an AVI file at all");

    struct Refusal {
        std::string path;
        const char* message;
    };
    const Refusal refusals[] = {
        {empty, "empty movie clip"},
        {folder.Disk("text.avi"), "unable to load movie"},
        {folder.Disk("missing.avi"), "unable to open avi file"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.message);
        for (const bool inMemory : {false, true}) {
            LogCapture log(true);
            BitmapAvi avi;
            EXPECT_FALSE(avi.OpenFile(r.path, true, inMemory));
            // A new capture and reader are made for each try, so exactly one record must come from
            // this refusal alone. The checks below index into it and need it to be there.
            ASSERT_EQ(log.Records().size(), 1u);
            EXPECT_EQ(log.Records()[0].file, "Avi");
            EXPECT_EQ(log.Records()[0].level, 2);
            EXPECT_EQ(log.Records()[0].condition, "false");
            EXPECT_EQ(log.Records()[0].message, r.message);
            // Asking a reader that failed to open for a frame gives null, so no half-opened state
            // is left behind.
            EXPECT_EQ(avi.GetFramePixels(0), nullptr);
        }
    }

    // Frames outside an opened movie give no pixels.
    const std::string movie = folder.Disk("clip.avi");
    ASSERT_TRUE(MakeTestMovie(movie, 32, 32, 25, 3, false, "-c:v mjpeg"));
    BitmapAvi avi;
    ASSERT_TRUE(avi.OpenFile(movie, false, true));
    EXPECT_EQ(avi.GetFramePixels(-1), nullptr);
    // Frames count from 0, so in a movie of three the index 3 is the first one past the end and 2
    // is the last good one.
    EXPECT_EQ(avi.GetFramePixels(3), nullptr);
    EXPECT_NE(avi.GetFramePixels(2), nullptr);
}

TEST(MovieArchivePeerTest, MoviesInsideTheProjectArchivePlayFromMemory)
{
    using namespace Tessarine::Core;
    TempFolder folder;
    const std::string avi = folder.Disk("clip.avi"), mov = folder.Disk("clip.mov");
    ASSERT_TRUE(MakeTestMovie(avi, 32, 16, 25, 5, true, "-pix_fmt bgra -c:v rawvideo"));
    ASSERT_TRUE(MakeTestMovie(mov, 32, 16, 25, 5, true, "-pix_fmt argb -c:v qtrle"));
    ZipUtils::ZipFile* archive = nullptr;
    ASSERT_TRUE(ZipUtils::CreateZipFile(folder.Disk("project.zip")));
    ASSERT_TRUE(ZipUtils::OpenForWriting(folder.Disk("project.zip"), &archive, true));
    ASSERT_TRUE(ZipUtils::AddFileAs(archive, avi, "movies\\clip.avi"));
    ASSERT_TRUE(ZipUtils::AddFileAs(archive, mov, "movies\\clip.mov"));
    // Deleting the writer closes the archive, which has to happen before the same file is opened
    // again for reading.
    delete archive;
    ASSERT_TRUE(ZipUtils::Open(folder.Disk("project.zip"), &archive));

    BitmapAvi fromArchive, fromDisk;
    Tessarine::TessarineVideo::QuicktimeMovie movieFromArchive, movieFromDisk;
    // While this global is set, the two names are looked up in the archive, where they were stored
    // with backslashes.
    g_currentZipFile = archive;
    const bool aviOpened = fromArchive.OpenFile("movies\\clip.avi", true, true);
    const bool movOpened = movieFromArchive.Open("movies\\clip.mov", true);
    g_currentZipFile = nullptr;
    // The archive is gone before any frame is read, so the movies can only play from what they
    // took into memory. The results of opening are checked after this, since a failing ASSERT
    // returns at once and would leave the global set.
    delete archive;
    ASSERT_TRUE(aviOpened);
    ASSERT_TRUE(movOpened);
    ASSERT_TRUE(fromDisk.OpenFile(avi, true, false));
    ASSERT_TRUE(movieFromDisk.Open(mov, false));
    EXPECT_EQ(fromArchive.m_frameCount, 5);
    const size_t bytes = 32 * 16 * 4;
    // The last frame comes first and then earlier ones, so frames must be found by index and not
    // just by reading on.
    for (const int frame : {4, 0, 2}) {
        SCOPED_TRACE(frame);
        const uint8_t* a = fromArchive.GetFramePixels(frame);
        const uint8_t* b = fromDisk.GetFramePixels(frame);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(std::memcmp(a, b, bytes), 0);
        ASSERT_TRUE(movieFromArchive.SeekToFrame(frame) && movieFromDisk.SeekToFrame(frame));
        // Both codecs are lossless and both sides read the same file, so all 32 * 16 * 4 = 2048
        // bytes must be equal with no tolerance.
        EXPECT_EQ(std::memcmp(movieFromArchive.GetImageData(), movieFromDisk.GetImageData(), bytes), 0);
    }
}
