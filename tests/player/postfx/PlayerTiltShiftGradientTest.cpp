// "Gradient 2D" and "Tilt Shift" in a played document: a box over a
// background gradient (red at the top to blue at the bottom) under a tilt
// shift. Showing the gradient (mode 2) replaces the frame by the default
// tilt-shift gradient, black along the middle and white towards the top
// and bottom; the blur with a zero blur size leaves the frame as drawn, the
// gradient behind the box.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace TessTest;

namespace {

std::string TiltSetting(const char* name, const std::string& value)
{
    return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value + "\"/>\n";
}

Rgb TiltPixelAt(const std::vector<FramePixel>& pixels, int x, int y)
{
    for (const FramePixel& p : pixels)
        if (p.x == x && p.y == y) return p.colour;
    return Rgb{};
}

class PlayerTiltShiftGradientGpuTest : public ::testing::Test {
protected:
    std::vector<FramePixel> Play(const std::string& name, const std::string& tiltSettings)
    {
        std::string document = ReadPlayerData("tilt-shift-gradient.script");
        document = Replace(document, "TILT_SETTINGS", tiltSettings);
        document = Replace(document, "GRADIENT_SETTINGS", "");
        const std::string png = PlayToFrame(m_folder, name, document, 3, m_output);
        EXPECT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        return png.empty() ? std::vector<FramePixel>{} : ReadFramePixels(png);
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerTiltShiftGradientGpuTest, TheGradientDisplayShowsTheDefaultGradient)
{
    const std::vector<FramePixel> frame = Play("tilt-gradient-only", TiltSetting("Mode", "2"));
    ASSERT_FALSE(frame.empty());
    // |1 - 2v| at the pixel centres of rows 1 and 18 of 36.
    ExpectRgbNear(TiltPixelAt(frame, 32, 1), {234, 234, 234}, 2, "near the top");
    ExpectRgbNear(TiltPixelAt(frame, 32, 18), {7, 7, 7}, 2, "the middle row");
    ExpectRgbNear(TiltPixelAt(frame, 5, 34), {234, 234, 234}, 2, "near the bottom");
}

TEST_F(PlayerTiltShiftGradientGpuTest, AZeroBlurKeepsTheBoxOverTheBackgroundGradient)
{
    const std::vector<FramePixel> frame =
            Play("tilt-zero-blur", TiltSetting("Mode", "0") + TiltSetting("Blur Size", "0"));
    ASSERT_FALSE(frame.empty());
    // Background mode: colour 0 at the top edge, colour 1 at the bottom.
    ExpectRgbNear(TiltPixelAt(frame, 2, 2), {237, 0, 18}, 2, "top corner");
    ExpectRgbNear(TiltPixelAt(frame, 2, 33), {18, 0, 237}, 2, "bottom corner");
    ExpectRgbNear(TiltPixelAt(frame, 32, 18), {255, 128, 0}, 1, "the box");
}

} // namespace
