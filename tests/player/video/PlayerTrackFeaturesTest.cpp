// "Find Features" -> "Track Features" in a played document: a movie of a
// textured checkerboard square moving two pixels right and down per frame
// (written by tessarine-encoder, checked by ffprobe) feeds both nodes (the
// tracker listed first, the finder it reads ordered before it). The tracker
// seeds from the finder's corners on the first frame and follows them: its
// marks over the fifth frame sit two pixels further along the diagonal per
// frame than the marks of the same document with a largest move of 0.
// A "Camera Match Move" reading the tracker's history (the camera asks it
// to record) moves the ground square it puts on a marked region with the
// board: to the right and not up or down.
#include "PlayerSquareMovie.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace TessTest;

namespace {

constexpr uint32_t kTrackFeaturesMovieSide = 32;
constexpr int kTrackFeaturesFrames = 4;

// Frame k: black, with a 16 x 16 square of 4 x 4 checks (with a little
// texture) whose top-left corner is at (4 + 2k, 4 + 2k).
uint8_t TrackFeaturesMovieGrey(int32_t x, int32_t y, int32_t frame)
{
    const int32_t u = x - 4 - 2 * frame, v = y - 4 - 2 * frame;
    if (u < 0 || u >= 16 || v < 0 || v >= 16) return 0;
    const bool light = ((u / 4) + (v / 4)) % 2 == 0;
    return uint8_t((light ? 200 : 80) + (u * 7 + v * 13) % 29);
}

struct TrackFeaturesMarks {
    int count = 0;
    double x = 0, y = 0; // centre in movie pixels
};

// The drawn points: green to red by their error, never blue.
TrackFeaturesMarks TrackFeaturesFindMarks(const PlayedFrame& frame)
{
    TrackFeaturesMarks marks;
    for (const FramePixel& p : frame.pixels) {
        if (std::max(p.colour.g, p.colour.r) > 150 && p.colour.b < 60) {
            marks.x += (p.x + 0.5) * kTrackFeaturesMovieSide / frame.width;
            marks.y += (p.y + 0.5) * kTrackFeaturesMovieSide / frame.height;
            ++marks.count;
        }
    }
    if (marks.count) {
        marks.x /= marks.count;
        marks.y /= marks.count;
    }
    return marks;
}

class PlayerTrackFeaturesPeerGpuTest : public ::testing::Test {
protected:
    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerTrackFeaturesPeerGpuTest, TheMarksFollowTheBoard)
{
    const std::string movie = WriteSquareMovie(m_folder, kTrackFeaturesMovieSide, TrackFeaturesMovieGrey);
    ASSERT_FALSE(movie.empty());
    const std::string document = ReplaceAll(ReadPlayerData("video/track-features-movie.script"), "MOVIE_FILE",
                                            "square.mov");
    TrackFeaturesMarks marks[2];
    const char* const maxMoves[2] = {"100", "0"};
    for (int run = 0; run < 2; ++run) {
        const std::string name = run ? "held" : "tracking";
        const std::string png = PlayFilesToFrame(
                m_folder, name, {{"Tessarine.script", ReplaceAll(document, "MAX_MOVE", maxMoves[run])}, {"square.mov", movie}},
                kTrackFeaturesFrames, m_output);
        ASSERT_FALSE(png.empty()) << name << "\n" << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        marks[run] = TrackFeaturesFindMarks(ReadPlayedFrame(png));
        ASSERT_GT(marks[run].count, 0) << name << "\n" << m_output;
    }
    // Four tracked steps of (2, 2) after the seeding frame.
    EXPECT_NEAR(marks[0].x - marks[1].x, 8.0, 1.0);
    EXPECT_NEAR(marks[0].y - marks[1].y, 8.0, 1.0);
}

// Frame k: the same board moving two pixels right per frame only.
uint8_t TrackFeaturesSidewaysGrey(int32_t x, int32_t y, int32_t frame)
{
    return TrackFeaturesMovieGrey(x - 2 * frame, y, 0);
}

TEST_F(PlayerTrackFeaturesPeerGpuTest, TheMatchMoveCameraFollowsTheTrackedBoard)
{
    const std::string movie = WriteSquareMovie(m_folder, kTrackFeaturesMovieSide, TrackFeaturesSidewaysGrey);
    ASSERT_FALSE(movie.empty());
    const std::string document = ReplaceAll(ReadPlayerData("video/track-features-match-move.script"), "MOVIE_FILE",
                                            "square.mov");
    // The centre of what is not the background (the camera's ground square).
    double centre[2][2] = {};
    const char* const maxMoves[2] = {"100", "0"};
    for (int run = 0; run < 2; ++run) {
        const std::string name = run ? "camera-held" : "camera-tracking";
        const std::string png = PlayFilesToFrame(
                m_folder, name, {{"Tessarine.script", ReplaceAll(document, "MAX_MOVE", maxMoves[run])}, {"square.mov", movie}},
                kTrackFeaturesFrames, m_output);
        ASSERT_FALSE(png.empty()) << name << "\n" << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        const PlayedFrame frame = ReadPlayedFrame(png);
        int count = 0;
        for (const FramePixel& p : frame.pixels) {
            if (p.colour.r == 51 && p.colour.g == 102 && p.colour.b == 204) continue;
            centre[run][0] += p.x;
            centre[run][1] += p.y;
            ++count;
        }
        ASSERT_GT(count, 0) << name << "\n" << m_output;
        centre[run][0] /= count;
        centre[run][1] /= count;
    }
    // Each recorded step of the board is 2 / 32 of the movie: 4 pixels of the frame.
    const double shift = centre[0][0] - centre[1][0];
    EXPECT_GE(shift, 3.0) << m_output;
    EXPECT_NEAR(shift / 4.0, std::round(shift / 4.0), 0.25) << shift;
    EXPECT_NEAR(centre[0][1], centre[1][1], 1.0);
}

} // namespace
