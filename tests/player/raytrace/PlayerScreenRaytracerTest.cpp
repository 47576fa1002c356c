// The screen raytracers in played documents, over OBJ models under an omni
// "Light" on a blue background. "CSG Raytracer": a ball with a wide slab
// through it; linked as a cut object, the slab is gone where it reaches
// past the ball (nothing solid to cut there) while the ball stays; linked
// elsewhere, the slab is solid. "Transparency Raytracer": the ball is
// traced. Both draw their own image over the frame: with no sky box linked,
// rays that leave the scene stay black.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/gpu/GoldenImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

// A ball of radius 1.5 (16 x 10 quads) and a 6 x 0.8 x 1.2 slab, as OBJ text.
std::string ScreenRaytracerBall()
{
    std::string text;
    const int around = 16, down = 10;
    for (int i = 0; i <= down; ++i)
        for (int j = 0; j < around; ++j) {
            const double theta = M_PI * i / down, phi = 2 * M_PI * j / around;
            text += "v " + std::to_string(1.5 * std::sin(theta) * std::cos(phi)) + " " +
                    std::to_string(1.5 * std::cos(theta)) + " " + std::to_string(1.5 * std::sin(theta) * std::sin(phi)) +
                    "\n";
        }
    for (int i = 0; i < down; ++i)
        for (int j = 0; j < around; ++j) {
            const int a = i * around + j, b = i * around + (j + 1) % around;
            text += "f " + std::to_string(a + 1) + " " + std::to_string(b + 1) + " " + std::to_string(b + around + 1) +
                    " " + std::to_string(a + around + 1) + "\n";
        }
    return text;
}

const char* const kScreenRaytracerSlab = "v -3 -0.4 -0.6\nv -3 -0.4 0.6\nv -3 0.4 -0.6\nv -3 0.4 0.6\n"
                                         "v 3 -0.4 -0.6\nv 3 -0.4 0.6\nv 3 0.4 -0.6\nv 3 0.4 0.6\n"
                                         "f 1 2 4 3\nf 5 7 8 6\nf 1 5 6 2\nf 3 4 8 7\nf 1 3 7 5\nf 2 6 8 4\n";

class PlayerScreenRaytracerGpuTest : public ::testing::Test {
protected:
    // The frame's pixels (64 x 36, RGBA), empty when it was not written.
    std::vector<uint8_t> Play(const std::string& name, const std::string& document)
    {
        const std::string png = PlayFilesToFrame(
                m_folder, name,
                {{"Tessarine.script", document}, {"ball.obj", ScreenRaytracerBall()}, {"slab.obj", kScreenRaytracerSlab}},
                3, m_output);
        EXPECT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        std::vector<uint8_t> rgba;
        uint32_t width = 0, height = 0;
        if (!png.empty()) {
            EXPECT_TRUE(GoldenDetail::ReadPng(png, rgba, width, height));
            EXPECT_EQ(width, 64u);
        }
        return rgba;
    }
    // The red, green and blue of a pixel.
    static int ScreenRaytracerBrightness(const std::vector<uint8_t>& rgba, int x, int y)
    {
        const uint8_t* p = &rgba[(size_t(y) * 64 + size_t(x)) * 4];
        return int(p[0]) + int(p[1]) + int(p[2]);
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerScreenRaytracerGpuTest, ACutObjectIsRemovedWhereNoSolidSurroundsIt)
{
    const std::string document = ReadPlayerData("raytrace/csg-cut-sphere.script");
    const std::vector<uint8_t> cut = Play("csg-cut", ReplaceAll(document, "@CUTLINK@", "Cut Objects"));
    const std::vector<uint8_t> solid = Play("csg-solid", ReplaceAll(document, "@CUTLINK@", "Skybox"));
    ASSERT_FALSE(cut.empty());
    ASSERT_FALSE(solid.empty());
    struct Probe {
        int x, y;
        bool litWhenCut, litWhenSolid;
        const char* what;
    };
    const Probe probes[] = {
            {14, 18, false, true, "the slab left of the ball"},
            {50, 18, false, true, "the slab right of the ball"},
            {36, 12, true, true, "the ball above the slab"},
            {3, 3, false, false, "no geometry: black, not the blue background"},
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(ScreenRaytracerBrightness(cut, p.x, p.y) > 150, p.litWhenCut) << p.what;
        EXPECT_EQ(ScreenRaytracerBrightness(solid, p.x, p.y) > 150, p.litWhenSolid) << p.what;
    }
}

TEST_F(PlayerScreenRaytracerGpuTest, TheTransparencyRaytracerTracesTheBall)
{
    const std::vector<uint8_t> frame = Play("transparency", ReadPlayerData("raytrace/transparency-ball.script"));
    ASSERT_FALSE(frame.empty());
    EXPECT_GT(ScreenRaytracerBrightness(frame, 32, 16), 300) << "the lit ball";
    EXPECT_EQ(ScreenRaytracerBrightness(frame, 3, 3), 0) << "no geometry: black, not the blue background";
}

} // namespace
