// "Video Mask" in a played document: a 64 x 64 movie (written by
// tessarine-encoder, checked by ffprobe) whose first frame is grey and whose
// later frames show a square, played by the node itself into a deferred
// frame through an author's effect. The effect draws the mask in red, the
// segmented pixels in green and the video's red in blue: the square reads
// (255, 255, 200), the grey around it (0, 0, 80). Without a shader the node
// draws nothing and the background colour shows.
#include "PlayerSquareMovie.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

// Grey 80; from the second frame on a 16 x 16 square of 200 at (20, 24).
uint8_t VideoMaskMovieGrey(int32_t x, int32_t y, int32_t frame)
{
    return frame > 0 && x >= 20 && x < 36 && y >= 24 && y < 40 ? 200 : 80;
}

TEST(PlayerVideoMaskPeerGpuTest, TheSquareMovedIntoTheVideoIsMaskedAndSegmentedInTheGBuffer)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string movie = WriteSquareMovie(folder, 64, VideoMaskMovieGrey);
    ASSERT_FALSE(movie.empty());
    const std::string document = ReplaceAll(ReadPlayerData("video/video-mask-movie.script"), "MOVIE_FILE", "square.mov");
    const std::string effect = ReadPlayerData("shaders/video-mask-gbuffer.fx");
    struct Case {
        const char* name;
        const char* shader;
        Rgb square, around;
    } cases[] = {
            {"mask", "2", {255, 255, 200}, {0, 0, 80}},
            {"no-shader", "0", {0, 0, 255}, {0, 0, 255}},
    };
    for (const Case& c : cases) {
        std::string output;
        const std::string png = PlayFilesToFrame(folder, c.name,
                                                 {{"Tessarine.script", ReplaceAll(document, "SHADER", c.shader)},
                                                  {"square.mov", movie},
                                                  {"shaders/video-mask-gbuffer.fx", effect}},
                                                 12, output);
        ASSERT_FALSE(png.empty()) << c.name << "\n" << output;

        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        ExpectRgbNear(PixelRgb(png, 28, 32), c.square, 3, std::string(c.name) + ": square");
        ExpectRgbNear(PixelRgb(png, 5, 5), c.around, 3, std::string(c.name) + ": around");
    }
}

} // namespace
