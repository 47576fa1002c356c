// Documents lit by the light node types, played by the program: a box under
// one or two "Directional Light"s and a sphere under an omni "Light", each seen
// through a "Camera", drawn forward and with deferred shading. The frames
// are compared with small golden images, and a few pixels are checked by
// value: the background, a face turned to the light and one turned away.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/gpu/GoldenImage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace TessTest;

namespace {

std::string WithDeferred(std::string document, bool deferred)
{
    const std::string off = "name=\"Deferred Rendering\" propertyType=\"1\" numChannels=\"1\" value=\"0\"";
    const size_t at = document.find(off);
    if (at != std::string::npos && deferred) document.replace(at + off.size() - 2, 1, "1");
    return document;
}

// Lights drawn into the player's 64 x 36 frames differ by llvmpipe's rounding at most:
// a step of 3 per channel, and a few pixels along the outlines.
constexpr GoldenOptions kGolden{.tolerance = 3, .allowedPixels = 6};

class PlayerLightPeerGpuTest : public ::testing::TestWithParam<bool> {
protected:
    // Plays the document (forward or deferred) to frame 3; the frame's path.
    std::string Play(const char* file)
    {
        const std::string name = std::string(file) + (GetParam() ? "-deferred" : "-forward");
        const std::string document = WithDeferred(ReadPlayerData(std::string(file) + ".script"), GetParam());
        EXPECT_NE(document.find("Deferred Rendering"), std::string::npos);
        const std::string png = PlayToFrame(m_folder, name, document, 3, m_output);
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        return png;
    }
    ::testing::AssertionResult MatchesGoldenFrame(const std::string& golden, const std::string& png)
    {
        return PngMatchesGolden(golden + (GetParam() ? "-deferred" : "-forward"), png, kGolden);
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_P(PlayerLightPeerGpuTest, ABoxUnderADirectionalLight)
{
    // The box is turned 45 degrees one way and the sun the other: its light
    // falls straight on one side of the box and skims past the other.
    const std::string png = Play("light-box-directional");
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_TRUE(MatchesGoldenFrame("golden/player-light-box", png));

    ExpectRgbNear(PixelRgb(png, 2, 2), {51, 102, 204}, 1, "background");
    // Where the sun falls straight on, the orange material (255, 128, 0)
    // shows as one shade over the whole flat face; where it skims past,
    // the box is black (the layer has no ambient light).
    ExpectRgbNear(PixelRgb(png, 40, 18), {228, 114, 0}, 3, "lit face");
    ExpectRgbNear(PixelRgb(png, 34, 10), {228, 114, 0}, 3, "lit face, near its top corner");
    ExpectRgbNear(PixelRgb(png, 20, 18), {0, 0, 0}, 3, "face turned away");
}

TEST_P(PlayerLightPeerGpuTest, TwoSunsEachLightTheirOwnSideOfTheBox)
{
    // The first sun as above; a green one from the other side lights the
    // face the first skims past, and only that face: the second light's
    // direction and colour reach the shading, not the first one's twice.
    // Its colour is keyframed from black to green by a twentieth of a
    // second, so the face is green only when the keys drive the light's
    // colour channels.
    const std::string png = Play("light-box-two-suns");
    ASSERT_FALSE(png.empty()) << m_output;
    ExpectRgbNear(PixelRgb(png, 40, 18), {228, 114, 0}, 3, "face under the white sun");
    ExpectRgbNear(PixelRgb(png, 20, 18), {0, 127, 0}, 3, "face under the green sun");
}

TEST_P(PlayerLightPeerGpuTest, ASphereWithAColourUnderAnOmniLight)
{
    // The lamp sits up, left and in front: the sphere is bright towards it
    // and dark on the far side.
    const std::string png = Play("light-sphere-omni");
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_TRUE(MatchesGoldenFrame("golden/player-light-sphere", png));

    ExpectRgbNear(PixelRgb(png, 62, 2), {51, 102, 204}, 1, "background");
    // Facing the lamp the green material (51, 204, 76) shows almost in
    // full; the far side is black.
    ExpectRgbNear(PixelRgb(png, 22, 12), {48, 194, 73}, 8, "side facing the lamp");
    ExpectRgbNear(PixelRgb(png, 38, 24), {0, 0, 0}, 3, "far side");
}

// The deferred renderer gives records to the tiles that hold content alone.
// The box, moved to the frame's lower right, reaches into the partial tiles
// along the right and bottom edges of a frame of no whole number of tiles
// (61 x 37, tiles of 8); the tiles at the upper left hold only the
// background. The frame is the same to the byte as the one the
// classification that visits every tile draws (the golden image, written
// by it).
TEST(PlayerDeferredTilesGpuTest, TilesWithoutContentAreLeftOutAndTheFrameKeepsEveryByte)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string document = WithDeferred(ReadPlayerData("light-box-directional.script"), true);
    const std::string box = "<PRP name=\"Rotation Heading\" propertyType=\"1\" numChannels=\"1\" value=\"45\"/>";
    const size_t at = document.find(box);
    ASSERT_NE(at, std::string::npos);
    document.insert(at + box.size(), "<PRP name=\"Position X\" propertyType=\"1\" numChannels=\"1\" value=\"1.9\"/>"
                                     "<PRP name=\"Position Y\" propertyType=\"1\" numChannels=\"1\" value=\"-1.1\"/>");
    std::string output;
    const std::string archive = ZipPlayerProject(folder, "deferred-tiles.zip", {{"Tessarine.script", document}});
    const std::string png = PlayArchiveToFrame(folder, "deferred-tiles", archive, 3, output, " +width 61 +height 37");
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    EXPECT_TRUE(PngMatchesGolden("golden/player-deferred-tiles", png, GoldenOptions{.tolerance = 0}));
    ExpectRgbNear(PixelRgb(png, 2, 2), {51, 102, 204}, 0, "a tile of the background alone");
    ExpectRgbNear(PixelRgb(png, 60, 36), {228, 114, 0}, 3, "the box in the partial corner tile");
}

INSTANTIATE_TEST_SUITE_P(Shading, PlayerLightPeerGpuTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& shading) {
                             return shading.param ? "Deferred" : "Forward";
                         });

} // namespace
