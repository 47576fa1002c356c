// "Track Points" in a played document: a movie of a textured square moving
// two pixels right and down per frame (written by tessarine-encoder,
// checked by ffprobe) plays into the tracker, whose one starting point, a
// 2D region's point on the square, is drawn as a green mark that follows
// the square along the diagonal, on a transparent image: the square itself
// does not show. With a largest move of 0 per frame the mark stays where
// it started.
#include "PlayerSquareMovie.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace TessTest;

namespace {

constexpr uint32_t kTrackMovieSide = 32;

// Frame k: black, with a 16 x 16 square of grey texture (no period)
// whose top-left corner is at (4 + 2k, 4 + 2k).
uint8_t TrackPointsMovieGrey(int32_t x, int32_t y, int32_t frame)
{
    const int32_t u = x - 4 - 2 * frame, v = y - 4 - 2 * frame;
    if (u < 0 || u >= 16 || v < 0 || v >= 16) return 0;
    return uint8_t(60 + ((u * 37 + v * 91 + u * v * 13) % 180));
}

class PlayerTrackPointsPeerGpuTest : public ::testing::Test {
protected:
    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerTrackPointsPeerGpuTest, TheMarkFollowsTheSquare)
{
    const std::string movie = WriteSquareMovie(m_folder, kTrackMovieSide, TrackPointsMovieGrey);
    ASSERT_FALSE(movie.empty());
    const std::string document = ReadPlayerData("video/track-points-movie.script");
    // The start point (-0.375, 0.375) is movie pixel (10, 10): its 3 x 3
    // mark centres on (10.5, 10.5) of the movie.
    const struct {
        const char* name;
        const char* maxMove;
        bool moves;
    } cases[] = {{"tracking", "100", true}, {"held", "0", false}};
    for (const auto& c : cases) {
        const std::string text = ReplaceAll(ReplaceAll(document, "MOVIE_FILE", "square.mov"), "MAX_MOVE", c.maxMove);
        const std::string png =
                PlayFilesToFrame(m_folder, c.name, {{"Tessarine.script", text}, {"square.mov", movie}}, 4, m_output);
        ASSERT_FALSE(png.empty()) << c.name << "\n" << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        // The mark's centre in movie pixels (the frame stretches the movie).
        const PlayedFrame frame = ReadPlayedFrame(png);
        ASSERT_GT(frame.width * frame.height, 0) << c.name;
        double sumX = 0, sumY = 0;
        int marks = 0, squareGrey = 0;
        for (const FramePixel& p : frame.pixels) {
            if (p.colour.g > 200 && p.colour.r < 40 && p.colour.b < 40) {
                sumX += (p.x + 0.5) * kTrackMovieSide / frame.width;
                sumY += (p.y + 0.5) * kTrackMovieSide / frame.height;
                ++marks;
            }
            squareGrey +=
                    p.colour.r > 40 && std::abs(p.colour.r - p.colour.g) < 8 && std::abs(p.colour.g - p.colour.b) < 8;
        }
        ASSERT_GT(marks, 0) << c.name << "\n" << m_output;
        // The marks come on a transparent image: the movie's square is not
        // under them.
        EXPECT_EQ(squareGrey, 0) << c.name;
        const double shiftX = sumX / marks - 10.5, shiftY = sumY / marks - 10.5;
        if (c.moves) {
            EXPECT_GE(shiftX, 4.0) << c.name;
            EXPECT_NEAR(shiftX, shiftY, 2.5) << c.name;
        } else {
            EXPECT_NEAR(shiftX, 0.0, 1.5) << c.name;
            EXPECT_NEAR(shiftY, 0.0, 1.5) << c.name;
        }
    }
}

} // namespace
