// The screen raytracers in played documents. "CSG Raytracer": a green ball
// with a wide blue box through it as its cut object; where the box reaches
// past the ball there is nothing solid to cut, so it is gone, while the
// ball above and below it stays. "Transparency Raytracer": a half
// transparent green ball before a red wall; through the ball the wall
// shows.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/gpu/GoldenImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

class PlayerScreenRaytracerGpuTest : public ::testing::Test {
protected:
    // The frame's pixels (64 x 36, RGBA), empty when it was not written.
    std::vector<uint8_t> Play(const std::string& name, const std::string& document)
    {
        const std::string png = PlayToFrame(m_folder, name, document, 3, m_output);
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
    static const uint8_t* ScreenRaytracerPixel(const std::vector<uint8_t>& rgba, int x, int y)
    {
        return &rgba[(size_t(y) * 64 + size_t(x)) * 4];
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerScreenRaytracerGpuTest, ACutObjectIsRemovedWhereNoSolidSurroundsIt)
{
    const std::vector<uint8_t> cut =
            Play("csg-cut", ReplaceAll(ReadPlayerData("raytrace/csg-cut-sphere.script"), "@CUTLINK@", "Cut Objects"));
    ASSERT_FALSE(cut.empty());
    // The box beside the ball: cut away.
    const uint8_t* beside = ScreenRaytracerPixel(cut, 14, 18);
    EXPECT_LT(beside[2], 40) << "blue " << int(beside[2]);
    // The ball above the box: solid and green.
    const uint8_t* above = ScreenRaytracerPixel(cut, 32, 12);
    EXPECT_GT(above[1], above[2] + 20);
    EXPECT_GT(above[1], 40);

    // The same box linked elsewhere is no cut object: the raytraced frame
    // shows it.
    const std::vector<uint8_t> solid =
            Play("csg-solid", ReplaceAll(ReadPlayerData("raytrace/csg-cut-sphere.script"), "@CUTLINK@", "Skybox"));
    ASSERT_FALSE(solid.empty());
    EXPECT_GT(ScreenRaytracerPixel(solid, 14, 18)[2], 60);
}

TEST_F(PlayerScreenRaytracerGpuTest, TheWallShowsThroughAHalfTransparentBall)
{
    const std::vector<uint8_t> frame = Play("transparency", ReadPlayerData("raytrace/transparency-ball.script"));
    ASSERT_FALSE(frame.empty());
    const uint8_t* middle = ScreenRaytracerPixel(frame, 32, 16);
    EXPECT_GT(middle[1], middle[2] + 20) << "the ball's green";
    EXPECT_GT(middle[0], 30) << "the wall's red through the ball";
    const uint8_t* corner = ScreenRaytracerPixel(frame, 3, 3);
    EXPECT_GT(corner[0], corner[1] + 30) << "the wall";
}

} // namespace
