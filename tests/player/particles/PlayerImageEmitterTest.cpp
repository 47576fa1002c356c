// "Image Emitter" in played documents: below a "Particle Root" of 64
// particles, an image emitter scaled to two units gives birth on the
// opaque pixels of a small PNG (made by ImageMagick), a "Velocity
// Affector" beside it pushes with an amount of 0, and a "Point Renderer"
// draws single white pixels over the magenta background. With the left
// half of the picture opaque the dots fill one half of the emitter's
// square only; with a clear picture no dot is drawn.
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

constexpr int kImageFrame = 64;

std::string ImageEmitterPicture(TempFolder& folder, const std::string& name, const std::string& draw)
{
    const std::string path = folder.Disk(name);
    RunCommand("convert -size 8x8 xc:none " + draw + " PNG32:" + ShellQuote(path));
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PlayerImageEmitterPeerGpuTest, DotsFollowTheOpaquePixels)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const struct {
        const char* m_name;
        const char* m_draw;
        const char* m_thickness;
    } cases[] = {
        {"half", "-fill white -draw \"rectangle 0,0 3,7\"", "0"},
        {"clear", "", "0"},
    };
    std::vector<std::pair<int, int>> lit[2];
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(cases[c].m_name);
        const std::string picture = ImageEmitterPicture(folder, std::string(cases[c].m_name) + ".png", cases[c].m_draw);
        ASSERT_FALSE(picture.empty());
        const std::string document =
            ReplaceAll(ReadPlayerData("image-emitter.script"), "@THICKNESS@", cases[c].m_thickness);
        std::string output;
        const std::string png =
            PlayFilesToFrame(folder, cases[c].m_name, {{"Tessarine.script", document}, {"images/picture.png", picture}},
                             8, output,
                             " +width " + std::to_string(kImageFrame) + " +height " + std::to_string(kImageFrame));
        ASSERT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        lit[c] = CoveredPixels(png);
    }
    ASSERT_GT(lit[0].size(), 3u) << "dots on the opaque half";
    int minX = kImageFrame, maxX = -1, minY = kImageFrame, maxY = -1;
    for (const auto& p : lit[0]) {
        minX = std::min(minX, p.first);
        maxX = std::max(maxX, p.first);
        minY = std::min(minY, p.second);
        maxY = std::max(maxY, p.second);
    }
    // The opaque half is twice as tall as it is wide, and lies on one side of the frame's centre.
    EXPECT_GT(maxY - minY, maxX - minX) << minX << ".." << maxX << " x " << minY << ".." << maxY;
    EXPECT_TRUE(maxX <= kImageFrame / 2 || minX >= kImageFrame / 2 - 1) << minX << ".." << maxX;
    EXPECT_TRUE(lit[1].empty()) << "no dot from a clear picture";
}

} // namespace
