// The drop shadow image in a played project: a two-unit card standing on a
// ground plane (local XY, from Y = 0 to Y = 2) casts a red shadow from an
// omni light; the camera looks straight down from Y = 6 (picture up = +Z).
// The shadow is found at the pixels where the CPU projects it; a light
// below the card's top leaves the card standing (it must not stretch it up
// toward the camera, where it would cover the ground beyond its foot).
#include "PlayerTestSupport.h"

#include "fwd/images/DropShadowImageNode.h"
#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

using namespace TessTest;

namespace {

class PlayerDropShadowPeerGpuTest : public ::testing::Test {
protected:
    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

struct ShadowFrameSize {
    int w = 0, h = 0;
};

ShadowFrameSize ShadowFrameOf(const std::string& png)
{
    ShadowFrameSize size;
    std::sscanf(ShellOutput("identify -format '%w %h' " + ShellQuote(png)).c_str(), "%d %d", &size.w, &size.h);
    return size;
}

// The pixel of a ground point (x, 0, z) seen from the camera at Y = 6
// looking down with the default zoom of 3.2.
std::array<int, 2> ShadowPixelOf(const ShadowFrameSize& frame, float x, float z)
{
    constexpr float kShadowZoom = 3.2f, kShadowHeight = 6.0f;
    const float aspect = float(frame.w) / float(frame.h);
    const float px = (x * kShadowZoom / (kShadowHeight * aspect) + 1.0f) * 0.5f * float(frame.w);
    const float py = (1.0f - z * kShadowZoom / kShadowHeight) * 0.5f * float(frame.h);
    return {int(px), int(py)};
}

bool ShadowIsRed(const Rgb& c)
{
    return c.r > 230 && c.g < 25 && c.b < 25;
}

TEST_F(PlayerDropShadowPeerGpuTest, ACardCastsItsShadowWhereTheLightsRaysMeetTheGround)
{
    const std::string document = ReadPlayerData("images/drop-shadow-card.script");
    const std::string png = PlayToFrame(m_folder, "shadow", ReplaceAll(document, "@LAMPY@", "6"), 3, m_output);
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
    const ShadowFrameSize frame = ShadowFrameOf(png);
    ASSERT_GT(frame.h, 0);

    // The card's top corners (±1, 2, 0) land on the ground where the CPU
    // puts them; its foot stays at Z = 0.
    using Shadow = Tessarine::Fwd::DropShadowImageNode;
    const std::array<float, 3> light = {0.0f, 6.0f, -2.0f};
    const std::array<float, 3> top = Shadow::ProjectVertex({1.0f, 2.0f, 0.0f}, light);
    ASSERT_NEAR(top[1], 0.0f, 1e-5f);
    const float farZ = top[2], halfWidthFar = top[0];
    // Inside the trapezoid: the middle, and near each slanted side.
    const float midZ = farZ * 0.5f, halfWidthMid = 1.0f + (halfWidthFar - 1.0f) * 0.5f;
    const struct {
        const char* what;
        float x, z;
        bool shadow;
    } points[] = {
        {"middle of the shadow", 0.0f, midZ, true},
        {"inside its right side", halfWidthMid * 0.8f, midZ, true},
        {"inside its left side", -halfWidthMid * 0.8f, midZ, true},
        {"beside it on the ground", halfWidthMid + 0.6f, midZ, false},
        {"in front of the card's foot", 0.0f, -0.6f, false},
    };
    for (const auto& p : points) {
        const std::array<int, 2> at = ShadowPixelOf(frame, p.x, p.z);
        const Rgb c = PixelRgb(png, at[0], at[1]);
        EXPECT_EQ(ShadowIsRed(c), p.shadow) << p.what << " at " << at[0] << "," << at[1] << ": " << c;
    }
    // The background beyond the ground keeps its colour.
    ExpectRgbNear(PixelRgb(png, 0, 0), Rgb{51, 102, 204}, 2, "background");

    // The light at Y = 1, below the card's top: the top vertices stay where
    // they are (the card is seen edge-on from above), so nothing red covers
    // the ground beyond the foot.
    const std::string low = PlayToFrame(m_folder, "low", ReplaceAll(document, "@LAMPY@", "1"), 3, m_output);
    ASSERT_FALSE(low.empty()) << m_output;
    EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
    const std::array<int, 2> mid = ShadowPixelOf(frame, 0.0f, midZ);
    EXPECT_FALSE(ShadowIsRed(PixelRgb(low, mid[0], mid[1]))) << PixelRgb(low, mid[0], mid[1]);
}

} // namespace
