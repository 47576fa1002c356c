// A "Material" whose shading nodes draw on a "Shape 3D" plane, played by the
// program: a "Grid Shading Node" (vertical lines one unit apart, contrast
// 0.6) with a "Gradient Shading Node" child multiplying a ramp up the
// plane's y axis, and the same document with settings out of range.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/gpu/GoldenImage.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

class PlayerPatternShadingPeerGpuTest : public ::testing::Test {
protected:
    // The frame of the document with a plane of half-size 4, the grid at
    // its own scale and the ramp from y = -1 to 1 (64 x 36: about 5.75
    // pixels a unit, x = 0 between columns 31 and 32, y = 1 at row 6.5).
    std::string Play(const std::string& name, const std::string& document)
    {
        const std::string png = PlayToFrame(m_folder, name, document, 3, m_output);
        EXPECT_FALSE(png.empty()) << name << "\n" << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << name << "\n" << m_output;
        return png;
    }
    static std::string Document()
    {
        std::string document = ReadPlayerData("shading/grid-plane.script");
        for (const auto& [token, value] :
             {std::pair{"SIZE", "4"}, std::pair{"GRIDSCALE", "1"}, std::pair{"GRADMIN", "-1"}, std::pair{"GRADMAX", "1"}})
            document = ReplaceAll(document, token, value);
        return document;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerPatternShadingPeerGpuTest, GridLinesAndARampShadeThePlane)
{
    const std::string png = Play("grid", Document());
    ASSERT_FALSE(png.empty());
    const struct {
        const char* what;
        int x, y;
        const char* rgb;
    } facts[] = {
        {"a line at x = 0 above the ramp: 1 - contrast", 31, 6, "102,102,102"},
        {"its other half", 32, 6, "102,102,102"},
        {"a cell's interior above the ramp: white", 34, 6, "255,255,255"},
        {"below the ramp: black", 34, 30, "0,0,0"},
        {"beside the plane: the background", 2, 6, "51,102,204"},
    };
    for (const auto& f : facts) EXPECT_EQ(PngPixel(png, f.x, f.y), f.rgb) << f.what;
    // The whole frame: flat, unlit colours, two steps of rounding.
    EXPECT_TRUE(PngMatchesGolden("golden/player-grid-plane", png, {.tolerance = 2, .allowedPixels = 0}));
}

TEST_F(PlayerPatternShadingPeerGpuTest, SettingsOutOfRangeLeaveTheMaterialDrawing)
{
    // The grid with blend mode 99 writes no statement; the gradient with
    // mapping type 99 reads the world position; a dimension of 99 takes
    // the three-axis grid. The material still compiles and draws. The
    // gradient's blend amount is keyed from 1 at 0 to 0 at one second (0
    // when not keyed): 1 - 4/30 at frame 3, the fourth thirtieth of a second.
    std::string document = Document();
    document = Replace(document, "<PRP name=\"Output Channel\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>",
                       "<PRP name=\"Output Channel\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>"
                       "<PRP name=\"Blend Mode\" propertyType=\"1\" numChannels=\"1\" value=\"99\"/>");
    document = Replace(document, "<PRP name=\"Dimension\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>",
                       "<PRP name=\"Dimension\" propertyType=\"1\" numChannels=\"1\" value=\"99\"/>");
    document = Replace(document, "<PRP name=\"Blend Mode\" propertyType=\"1\" numChannels=\"1\" value=\"3\"/>",
                       "<PRP name=\"Blend Mode\" propertyType=\"1\" numChannels=\"1\" value=\"3\"/>"
                       "<PRP name=\"Mapping Type\" propertyType=\"1\" numChannels=\"1\" value=\"99\"/>"
                       "<PRP name=\"Blend Amount\" propertyType=\"1\" numChannels=\"1\" value=\"0\">"
                       "<Keyframe pre=\"1\" post=\"1\"><Key time=\"0\" value=\"1\" interp=\"3\"/>"
                       "<Key time=\"100\" value=\"0\" interp=\"3\"/></Keyframe></PRP>");
    for (const char* setting : {"\"Blend Mode\" propertyType=\"1\" numChannels=\"1\" value=\"99\"",
                                "\"Dimension\" propertyType=\"1\" numChannels=\"1\" value=\"99\"",
                                "\"Mapping Type\" propertyType=\"1\" numChannels=\"1\" value=\"99\""})
        ASSERT_NE(document.find(setting), std::string::npos) << setting;
    const std::string png = Play("out-of-range", document);
    ASSERT_FALSE(png.empty());
    EXPECT_EQ(PngPixel(png, 32, 6), "255,255,255") << "no grid line";
    // Below the ramp white times 0 by that amount: about 34.
    ExpectRgbNear(PixelRgb(png, 34, 30), {34, 34, 34}, 3, "the ramp still multiplies, by its keyed amount");
}

} // namespace
