// A lit sphere whose material carries a "Null Shading Node" (with a
// "Fractal Noise Shading Node" child blended in at amount 0), played by the
// program two ways: writing the world normal's x into "Position" at the
// vertex stage with "Add", and writing the world position's x into "Normal"
// with "Add".
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace TessTest;

namespace {

class PlayerLitShadingPeerGpuTest : public ::testing::Test {
protected:
    struct Settings {
        const char* mapping;
        const char* channel;
        const char* pass;
        const char* amount;
        const char* octaves;
    };
    std::string Play(const std::string& name, const Settings& s)
    {
        std::string document = ReadPlayerData("shading/lit-sphere-shading.script");
        for (const auto& [token, value] : {std::pair{"MAPPING", s.mapping}, std::pair{"CHANNEL", s.channel},
                                           std::pair{"PASS", s.pass}, std::pair{"AMOUNT", s.amount},
                                           std::pair{"OCTAVES", s.octaves}})
            document = ReplaceAll(document, token, value);
        const std::string png = PlayToFrame(m_folder, name, document, 3, m_output);
        EXPECT_FALSE(png.empty()) << name << "\n" << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << name << "\n" << m_output;
        return png;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

// The sphere without the node's effect is the lit-sphere document's frame
// (its golden image): 30 x 30 pixels at (17, 3), (48, 194, 73) at (22, 12)
// on the side facing the lamp.
constexpr int kBallX = 17, kBallWidth = 30, kBallHeight = 30;

TEST_F(PlayerLitShadingPeerGpuTest, APositionOutputWithAddMovesTheSilhouette)
{
    // Each point moves along its normal by the normal's x (times 0.5): the
    // left and right extremes both move right by half a unit, a sixth of the
    // diameter (5 pixels), and the top and bottom stay. An octave count of
    // -5 in the fractal noise child plays as 16.
    const std::string moved = Play("moved", {"4", "5", "0", "0.5", "-5"});
    ASSERT_FALSE(moved.empty());
    const FrameBounds shifted = TrimBounds(moved);
    EXPECT_NEAR(shifted.x, kBallX + 5, 1);
    EXPECT_NEAR(shifted.width, kBallWidth, 1);
    // Points off the equator also move along z, a little nearer the lens.
    EXPECT_NEAR(shifted.height, kBallHeight, 2);
}

TEST_F(PlayerLitShadingPeerGpuTest, ANormalOutputWithAddChangesTheLighting)
{
    // The normal tilts towards +x by the screen-space change of the world x:
    // the side facing the lamp at the left turns away from it. The outline
    // stays where it was.
    const std::string bent = Play("bent", {"0", "3", "2", "1", "4"});
    ASSERT_FALSE(bent.empty());
    const FrameBounds same = TrimBounds(bent);
    EXPECT_EQ(same.x, kBallX);
    EXPECT_EQ(same.width, kBallWidth);
    const Rgb turned = PixelRgb(bent, 22, 12);
    EXPECT_LT(turned.g, 194 - 20) << "green " << turned.g << " where the lamp alone gives 194";
}

} // namespace
