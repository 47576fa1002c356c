// "Environment Map" played by the program: an orange box on a black metal
// floor that reflects, drawn with deferred shading. The environment is an
// equirectangular picture made by ImageMagick inside the archive (red above
// the horizon, blue below); the floor, looking down at it, shows the red
// sky only with the node in the scene, and the box (no environment
// mapping) stays as it is.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

class PlayerEnvironmentMapGpuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string path = m_folder.Disk("sky.png");
        RunCommand("convert -size 64x16 xc:red -size 64x16 xc:blue -append PNG32:" + ShellQuote(path));
        m_sky = ReadFile(path);
        ASSERT_GT(m_sky.size(), 8u) << "ImageMagick made no picture";
    }

    std::string Play(const std::string& name, const std::string& document)
    {
        std::string output;
        const std::string png =
            PlayFilesToFrame(m_folder, name, {{"Tessarine.script", document}, {"images/sky.png", m_sky}}, 3, output);
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        EXPECT_EQ(output.find("shader error"), std::string::npos) << output;
        EXPECT_EQ(output.find("Warning"), std::string::npos) << output;
        return png;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_sky;
};

TEST_F(PlayerEnvironmentMapGpuTest, TheMetalFloorReflectsTheSkyAndTheBoxKeepsItsColour)
{
    const std::string document = ReadPlayerData("postfx3d/reflective-floor.script");
    const std::string envmapLink = "\t\t\t\t<ChildLink guid=\"3c5e7a91-4d2b-4e6f-9a8b-7c6d5e4f0006\"/>\n";
    ASSERT_NE(document.find(envmapLink), std::string::npos);
    const std::string mapped = Play("envmap-on", document);
    const std::string plain = Play("envmap-off", Replace(document, envmapLink, ""));
    ASSERT_FALSE(mapped.empty());
    ASSERT_FALSE(plain.empty());
    // Beside the box the black floor has nothing of its own; with the map
    // it mirrors the sky above the horizon at full strength (a metal
    // facing the eye at a grazing angle takes nearly all of it).
    for (const int x : {4, 58}) {
        const std::string where = "the floor at x " + std::to_string(x);
        ExpectRgbNear(PixelRgb(plain, x, 33), {0, 0, 0}, 2, where + ", plain");
        const Rgb floor = PixelRgb(mapped, x, 33);
        EXPECT_GT(floor.r, 180) << where;
        EXPECT_LT(floor.g + floor.b, 20) << where;
    }
    // The box takes no environment mapping.
    ExpectRgbNear(PixelRgb(mapped, 32, 29), PixelRgb(plain, 32, 29), 2, "the box");
}

} // namespace
