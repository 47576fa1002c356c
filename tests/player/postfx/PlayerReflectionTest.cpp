// "Screen Space Reflections" played by the program: an orange box lit by a
// sun on a black metal floor that reflects, drawn with deferred shading.
// Below the box the floor shows the box's lit front face; beside it the
// rays find nothing and, with the linked "Environment Map" out of the
// scene, reflect black; without the node the floor is black everywhere.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

class PlayerReflectionGpuTest : public ::testing::Test {
protected:
    std::string Play(const std::string& name, const std::string& document)
    {
        std::string output;
        const std::string png = PlayToFrame(m_folder, name, document, 3, output);
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        EXPECT_EQ(output.find("shader error"), std::string::npos) << output;
        EXPECT_EQ(output.find("Warning"), std::string::npos) << output;
        return png;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

TEST_F(PlayerReflectionGpuTest, TheFloorBelowTheBoxShowsTheBoxColour)
{
    const std::string full = ReadPlayerData("postfx3d/reflective-floor.script");
    const std::string envmapLink = "\t\t\t\t<ChildLink guid=\"3c5e7a91-4d2b-4e6f-9a8b-7c6d5e4f0006\"/>\n";
    const std::string reflectionLink = "\t\t\t\t<ChildLink guid=\"3c5e7a91-4d2b-4e6f-9a8b-7c6d5e4f0007\"/>\n";
    ASSERT_NE(full.find(envmapLink), std::string::npos);
    ASSERT_NE(full.find(reflectionLink), std::string::npos);
    // The sun along the view, straight on the box's flat front face (from
    // the document's sun, turned 30 degrees each way, that face takes
    // little light).
    const std::string heading = "name=\"Rotation Heading\" propertyType=\"1\" numChannels=\"1\" value=\"";
    const std::string pitch = "name=\"Rotation Pitch\" propertyType=\"1\" numChannels=\"1\" value=\"";
    ASSERT_NE(full.find(heading + "-30\""), std::string::npos);
    ASSERT_NE(full.find(pitch + "30\""), std::string::npos);
    const std::string document =
            Replace(Replace(Replace(full, envmapLink, ""), heading + "-30\"", heading + "0\""), pitch + "30\"", pitch + "0\"");
    const std::string reflected = Play("reflection-on", document);
    const std::string plain = Play("reflection-off", Replace(document, reflectionLink, ""));
    ASSERT_FALSE(reflected.empty());
    ASSERT_FALSE(plain.empty());
    // The box's lit face is the same in both.
    const Rgb face = PixelRgb(reflected, 32, 29);
    ExpectRgbNear(face, PixelRgb(plain, 32, 29), 2, "the box");
    ASSERT_GT(face.r, 60) << "the box is not lit";
    // Just below the box the floor mirrors its orange, dimmed by the fade
    // towards the frame's bottom edge; the plain floor is black.
    for (const int x : {20, 26, 32}) {
        const std::string where = "the floor at x " + std::to_string(x);
        ExpectRgbNear(PixelRgb(plain, x, 30), {0, 0, 0}, 2, where + ", plain");
        const Rgb floor = PixelRgb(reflected, x, 30);
        EXPECT_GT(floor.r, 20) << where;
        EXPECT_GT(floor.r, floor.g) << where;
        EXPECT_GT(floor.g, floor.b) << where;
        EXPECT_LE(floor.r, face.r + 2) << where;
    }
    // Beside the box the rays leave the frame: black without an environment.
    ExpectRgbNear(PixelRgb(reflected, 4, 33), {0, 0, 0}, 2, "the floor beside the box");
}

TEST_F(PlayerReflectionGpuTest, RaysThatMissTakeTheEnvironmentMap)
{
    // With "Minimum View Angle" 1 nothing is marched: beside and below the
    // box the floor takes the environment map's red sky through the
    // reflections as well as through the map's own reflection.
    std::string document = ReadPlayerData("postfx3d/reflective-floor.script");
    document = Replace(document, "name=\"Minimum View Angle\" propertyType=\"1\" numChannels=\"1\" value=\"0\"",
                       "name=\"Minimum View Angle\" propertyType=\"1\" numChannels=\"1\" value=\"1\"");
    const std::string path = m_folder.Disk("sky.png");
    RunCommand("convert -size 64x16 xc:red -size 64x16 xc:blue -append PNG32:" + ShellQuote(path));
    std::string output;
    const std::string png = PlayFilesToFrame(
        m_folder, "reflection-environment", {{"Tessarine.script", document}, {"images/sky.png", ReadFile(path)}}, 3,
        output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("Warning"), std::string::npos) << output;
    for (const int x : {4, 32}) {
        const Rgb floor = PixelRgb(png, x, 33);
        EXPECT_GT(floor.r, 200) << "the floor at x " << x;
        EXPECT_LT(floor.g + floor.b, 20) << "the floor at x " << x;
    }
}

} // namespace
