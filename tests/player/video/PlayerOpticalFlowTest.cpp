// "Optical Flow" in a played document: a movie of a textured square moving
// three pixels right and down per frame (written by tessarine-encoder, checked
// by ffprobe) plays one movie frame per player frame; the flow node below
// it outputs the velocity scaled by 0.25, so red and green read 3 x 0.25
// on the square (block vectors, upsampled from 8 x 8 blocks, mix with the
// blocks around it).
#include "PlayerSquareMovie.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

constexpr uint32_t kFlowMovieSide = 32;

class PlayerOpticalFlowPeerGpuTest : public ::testing::Test {
protected:
    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerOpticalFlowPeerGpuTest, TheFlowImageEncodesTheSquaresMotion)
{
    const std::string movie = WriteSquareMovie(m_folder, kFlowMovieSide, MovingCellSquareGrey);
    ASSERT_FALSE(movie.empty());
    const std::string document = ReplaceAll(ReadPlayerData("video/optical-flow-movie.script"), "MOVIE_FILE",
                                            "square.mov");
    struct Case {
        const char* name;
        const char* levels;
        const char* mode;
        const char* dilate;
        int low, high;
    } cases[] = {
            // Three levels: the coarsest is 8 x 8.
            {"pyramid", "3", "0", "0", 160, 222},
            // Block vectors ("Num Dilate Passes" -3: none): one per 8 x 8
            // block, blurred by the three doublings back to the frame.
            {"blocks", "3", "2", "-3", 60, 255},
    };
    for (const Case& c : cases) {
        std::string text = ReplaceAll(document, "NUM_LEVELS", c.levels);
        text = ReplaceAll(ReplaceAll(text, "FLOW_MODE", c.mode), "DILATE_PASSES", c.dilate);
        const std::string png = PlayFilesToFrame(m_folder, c.name, {{"Tessarine.script", text}, {"square.mov", movie}}, 3,
                                            m_output);
        ASSERT_FALSE(png.empty()) << c.name << "\n" << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        const Rgb square = PixelRgb(png, 36, 32);
        for (int channel : {square.r, square.g}) {
            EXPECT_GE(channel, c.low) << c.name << " " << square;
            EXPECT_LE(channel, c.high) << c.name << " " << square;
        }
    }
}

} // namespace
