// "Image Emitter" playing a movie: its "Image" is a video resource of four
// 8 x 8 PNG frames (made by ImageMagick) whose first two light the left
// half and the last two the right half; at one frame a second ("Avi FPS"
// 1) the emitter shows frame truncate(("Time Offset" + time) x 1). With
// no offset the dots fill the left half of the emitter's square, with an
// offset of 2 seconds the right half.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

using namespace TessTest;

namespace {

std::string MovieEmitterFrame(TempFolder& folder, int index, const char* rectangle)
{
    const std::string path = folder.Disk("shot_000" + std::to_string(index) + ".png");
    RunCommand(std::string("convert -size 8x8 xc:black -fill white -draw \"rectangle ") + rectangle + "\" PNG32:" +
               ShellQuote(path));
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PlayerImageEmitterMoviePeerGpuTest, TimeOffsetPicksTheMovieFrame)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::vector<std::pair<std::string, std::string>> files = {{"Tessarine.script", ""}};
    for (int i = 1; i <= 4; ++i)
        files.emplace_back("shot_000" + std::to_string(i) + ".png",
                           MovieEmitterFrame(folder, i, i <= 2 ? "0,0 3,7" : "4,0 7,7"));
    int minX[2], maxX[2];
    for (int c = 0; c < 2; ++c) {
        const std::string offset = c == 0 ? "0" : "2";
        SCOPED_TRACE(offset);
        files[0].second = ReplaceAll(ReadPlayerData("image-emitter-movie.script"), "@OFFSET@", offset);
        std::string output;
        const std::string png = PlayFilesToFrame(folder, "offset" + offset, files, 8, output);
        ASSERT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        const auto lit = CoveredPixels(png);
        ASSERT_GT(lit.size(), 8u) << "dots on the lit half";
        minX[c] = 1 << 20;
        maxX[c] = -1;
        for (const auto& p : lit) {
            minX[c] = std::min(minX[c], p.first);
            maxX[c] = std::max(maxX[c], p.first);
        }
    }
    // The halves meet at the frame's centre column.
    EXPECT_LE(maxX[0], 32) << "frame 0: the left half";
    EXPECT_GE(minX[1], 30) << "frame 2: the right half";
    EXPECT_LT(minX[0], minX[1]);
}

} // namespace
