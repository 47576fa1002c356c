// "Refine Mask By Segmentation" reading the velocities of a linked "Optical
// Flow" node in a played document: a movie of a textured square moving
// three pixels right and down per frame (written by tessarine-encoder,
// checked by ffprobe) through "Optical Flow", then the refine node in
// output mode 2, which shows the refined velocities' magnitudes x 0.1. With
// the flow node linked to "Optical Flow Node" the square reads about
// 3 x 0.1 in red and green; without the link the velocity field is zero
// and the frame is black.
#include "PlayerSquareMovie.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

TEST(PlayerRefineMaskVelocityPeerGpuTest, TheLinkedFlowNodesVelocitiesAreRefinedAndShown)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string movie = WriteSquareMovie(folder, 32, MovingCellSquareGrey);
    ASSERT_FALSE(movie.empty());
    const std::string document =
            ReplaceAll(ReadPlayerData("video/refine-mask-velocity.script"), "MOVIE_FILE", "square.mov");
    struct Case {
        const char* name;
        const char* link;
        int low, high;
    } cases[] = {
            {"linked", "<InputLinks><InputLink guid=\"5d300000-0000-4000-8000-0000000000f4\" "
                       "inputName=\"Optical Flow Node\"/></InputLinks>",
             45, 110},
            {"unlinked", "", 0, 2},
    };
    for (const Case& c : cases) {
        std::string output;
        const std::string png = PlayFilesToFrame(
                folder, c.name, {{"Tessarine.script", ReplaceAll(document, "FLOW_LINK", c.link)}, {"square.mov", movie}},
                3, output);
        ASSERT_FALSE(png.empty()) << c.name << "\n" << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        const Rgb square = PixelRgb(png, 36, 32);
        for (int channel : {square.r, square.g}) {
            EXPECT_GE(channel, c.low) << c.name << " " << square;
            EXPECT_LE(channel, c.high) << c.name << " " << square;
        }
        EXPECT_LE(square.b, 2) << c.name << " " << square;
    }
}

} // namespace
