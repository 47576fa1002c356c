// MOV movies in codecs the engine does not decode itself, made by ffmpeg and
// driven by time like QuickTime movies: samples counted as ffprobe counts
// them, pictures as ffmpeg decodes them, a new picture only when the time
// reaches another frame.
#include "video/QuicktimeMovie.h"

#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "video/MoviePeerSupport.h"

#include <gtest/gtest.h>

using namespace TessTest;
using Tessarine::TessarineVideo::QuicktimeMovie;

namespace {

struct MovCase {
    const char* name;
    const char* options;
    int tolerance;
};

const MovCase kMovCases[] = {
    {"QtrleArgb", "-pix_fmt argb -c:v qtrle", 0},
    {"PngRgba", "-pix_fmt rgba -c:v png", 0},
    {"Mjpeg", "-pix_fmt yuvj422p -c:v mjpeg -q:v 3", 12},
    {"Mp4H264", "-pix_fmt yuv420p -c:v libx264 -g 5 -bf 2", 16},
};

constexpr int kMovWidth = 80, kMovHeight = 48, kMovFrames = 12, kMovRate = 24;

class QuicktimeMoviePeerTest : public ::testing::TestWithParam<MovCase> {
protected:
    void SetUp() override
    {
        const bool mp4 = std::string(GetParam().name) == "Mp4H264";
        m_movie = m_folder.Disk(mp4 ? "clip.mp4" : "clip.mov");
        ASSERT_TRUE(MakeTestMovie(m_movie, kMovWidth, kMovHeight, kMovRate, kMovFrames, true, GetParam().options));
        m_reference = DecodeWithFfmpeg(m_movie, "argb", m_folder.Disk("clip.argb"));
        ASSERT_EQ(m_reference.size(), FrameBytes() * kMovFrames);
    }
    static size_t FrameBytes() { return size_t(kMovWidth) * kMovHeight * 4; }
    int Difference(const uint8_t* image, int frame) const
    {
        return LargestDifference(image, reinterpret_cast<const uint8_t*>(m_reference.data()) + FrameBytes() * frame,
                                 FrameBytes());
    }

    TempFolder m_folder;
    std::string m_movie;
    std::string m_reference;
};

} // namespace

TEST_P(QuicktimeMoviePeerTest, SeekingByFrameShowsFfmpegsPictures)
{
    if (std::string(GetParam().name) == "Mp4H264" && ProbeStream(m_movie, "codec_name") != "h264")
        GTEST_SKIP() << "no H.264 encoder";
    const int tolerance = GetParam().tolerance;
    for (const bool inMemory : {false, true}) {
        SCOPED_TRACE(inMemory ? "in memory" : "from disk");
        QuicktimeMovie movie;
        ASSERT_TRUE(movie.Open(m_movie, inMemory));
        EXPECT_EQ(movie.GetWidth(), kMovWidth);
        EXPECT_EQ(movie.GetHeight(), kMovHeight);
        EXPECT_EQ(movie.GetFrameCount(), ProbePacketCount(m_movie));
        EXPECT_NEAR(movie.GetStaticFrameRate(), double(kMovRate), 1e-6);
        EXPECT_EQ(movie.GetPlayRate(), 1.0f);
        // The first picture is there at once.
        ASSERT_TRUE(movie.HasNewImage());
        EXPECT_LE(Difference(movie.GetImageData(), 0), tolerance);
        movie.ClearNewImage();

        for (const int frame : {1, 2, 11, 4, 3, 0, 7}) {
            SCOPED_TRACE(frame);
            ASSERT_TRUE(movie.SeekToFrame(frame));
            EXPECT_TRUE(movie.HasNewImage());
            movie.ClearNewImage();
            EXPECT_LE(Difference(movie.GetImageData(), frame), tolerance);
            // Frame n's time, in the movie's clock.
            EXPECT_EQ(movie.GetMovieTime(), int64_t(double(frame) / kMovRate * double(movie.GetTimeScale())));
        }
        // The same frame again draws nothing new.
        ASSERT_TRUE(movie.SeekToFrame(7));
        EXPECT_FALSE(movie.HasNewImage());
        // Past the end the movie stays at its last picture; before the start
        // at its first.
        ASSERT_TRUE(movie.SeekToFrame(kMovFrames + 5));
        EXPECT_LE(Difference(movie.GetImageData(), kMovFrames - 1), tolerance);
        ASSERT_TRUE(movie.SeekToFrame(-3));
        EXPECT_EQ(movie.GetMovieTime(), 0);
        EXPECT_LE(Difference(movie.GetImageData(), 0), tolerance);
    }
}

INSTANTIATE_TEST_SUITE_P(Codecs, QuicktimeMoviePeerTest, ::testing::ValuesIn(kMovCases),
                         [](const ::testing::TestParamInfo<MovCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST(QuicktimeMovieFailurePeerTest, RefusalsAndUnevenSamples)
{
    TempFolder folder;
    folder.Write("text.mov", "not a movie");
    struct Refusal {
        std::string path;
        int level;
        const char* condition;
        const char* message;
    };
    const Refusal refusals[] = {
        {folder.Disk("missing.mov"), 1, "", "OpenMovieFile failed"},
        {folder.Disk("text.mov"), 2, "false", "NewMovieFromFile failed"},
    };
    for (const Refusal& r : refusals) {
        LogCapture log(true);
        QuicktimeMovie movie;
        EXPECT_FALSE(movie.Open(r.path, false));
        ASSERT_EQ(log.Records().size(), 1u);
        EXPECT_EQ(log.Records()[0].file, "Quicktime");
        EXPECT_EQ(log.Records()[0].level, r.level);
        EXPECT_EQ(log.Records()[0].condition, r.condition);
        EXPECT_EQ(log.Records()[0].message, r.message);
        log.Clear();
        EXPECT_EQ(movie.GetImageData(), nullptr);
        ASSERT_EQ(log.Records().size(), 1u);
        EXPECT_EQ(log.Records()[0].condition, "m_imageData");
        EXPECT_EQ(log.Records()[0].message, "Error: image data buffer uninitialised");
    }

    // Samples of uneven length: 8 frames, the third lasting three times as
    // long as the others (10 slots of 1/8 s), so 6.4 frames per second.
    // Seeking goes by time: frame 3's time (3/6.4 s) still shows the third
    // sample.
    const std::string uneven = folder.Disk("uneven.mov");
    ASSERT_EQ(ShellStatus("ffmpeg -v error -y -f lavfi -i testsrc2=s=32x32:r=8 -frames:v 8 "
                          "-vf \"select='not(eq(n\\,3)+eq(n\\,4))'\" -fps_mode vfr -c:v png " +
                          ShellQuote(uneven)),
              0);
    QuicktimeMovie movie;
    ASSERT_TRUE(movie.Open(uneven, false));
    ASSERT_EQ(movie.GetFrameCount(), ProbePacketCount(uneven));
    ASSERT_EQ(movie.GetFrameCount(), 8);
    EXPECT_NEAR(movie.GetStaticFrameRate(), 6.4, 1e-6);
    const std::string reference = DecodeWithFfmpeg(uneven, "argb", folder.Disk("uneven.argb"));
    ASSERT_EQ(reference.size(), size_t(32) * 32 * 4 * 8);
    ASSERT_TRUE(movie.SeekToFrame(3)); // 0.47 s: the sample that began at 2/8 s
    EXPECT_EQ(LargestDifference(movie.GetImageData(), reinterpret_cast<const uint8_t*>(reference.data()) + 32 * 32 * 4 * 2,
                                32 * 32 * 4),
              0);
}
