// The ray-traced test nodes in a played document: a "Raytracer" over a
// quad, its effect and grid effect a stand-in shader resource that shows
// green where a pixel's own trace record arrived (red where not) and blue
// where the first hit met the quad, beside "SDF Ambient Occlusion" (a
// stored "SDF Height" of 100000 falls back to 64 with a record) and
// "Single Sheet Scattering". The layer's alpha is 0, so only what the
// raytracer drew into the frame shows. At 64 x 36 the bottom four rows lie past the
// last whole 8 x 8 group: they are traced too.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

const char* const kRtQuad = "v -0.5 -0.5 0\nv 0.5 -0.5 0\nv 0.5 0.5 0\nv -0.5 0.5 0\nf 1 2 3 4\n";

class PlayerRaytraceTestNodesGpuTest : public ::testing::Test {
protected:
    PlayedFrame Play(const std::string& name, const char* shader, const char* deferred, const char* sdfHeight)
    {
        std::string document = ReadPlayerData("postfx3d/raytracer-quad.script");
        document = ReplaceAll(document, "@SHADER@", shader);
        document = ReplaceAll(document, "@DEFERRED@", deferred);
        document = ReplaceAll(document, "@SDFHEIGHT@", sdfHeight);
        const std::string png = PlayFilesToFrame(
            m_folder, name,
            {{"Tessarine.script", document},
             {"quad.obj", kRtQuad},
             {"shaders/raytrace-standin.fx", ReadPlayerData("postfx3d/raytrace-standin.fx")}},
            3, m_output, " +height 36");
        EXPECT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        return ReadPlayedFrame(png);
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerRaytraceTestNodesGpuTest, TheStandInTracesEveryPixelOfThePlayedFrame)
{
    {
        const PlayedFrame frame = Play("traced", "2", "1", "100000");
        ASSERT_EQ(frame.width, 64);
        ASSERT_EQ(frame.height, 36);
        int untraced = 0;
        for (const FramePixel& p : frame.pixels) untraced += !(p.colour.r == 0 && p.colour.g == 255);
        EXPECT_EQ(untraced, 0) << m_output;
        // The bottom strip, the quad in the middle, a corner off it.
        ExpectRgbNear(frame.At(2, 34), {0, 255, 0}, 0, "bottom strip");
        ExpectRgbNear(frame.At(63, 35), {0, 255, 0}, 0, "bottom right");
        ExpectRgbNear(frame.At(32, 18), {0, 255, 255}, 0, "quad");
        ExpectRgbNear(frame.At(2, 2), {0, 255, 0}, 0, "corner");
        EXPECT_NE(m_output.find("\"SDF Height\" 100000 is not 32, 64, 128 or 256: 64 is used"), std::string::npos)
            << m_output;
    }
}

TEST_F(PlayerRaytraceTestNodesGpuTest, WithoutItsEffectTheRaytracerDrawsNothing)
{
    const PlayedFrame frame = Play("no-shader", "0", "1", "64");
    // The layer itself is not composed (its alpha is 0): the frame stays empty.
    ExpectRgbNear(frame.At(2, 2), {0, 0, 0}, 0, "corner");
    ExpectRgbNear(frame.At(32, 18), {0, 0, 0}, 0, "centre");
    EXPECT_EQ(m_output.find("\"SDF Height\""), std::string::npos) << m_output;
}

} // namespace
