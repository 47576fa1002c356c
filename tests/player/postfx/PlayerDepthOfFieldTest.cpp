// "Depth of Field" in a played document: a box at the camera's focus
// distance in front of a far plane with a grid pattern. With the effect
// mixed in, the far pattern loses most of its contrast while the box keeps
// its colour to the edge; with "Blend Amount" 0 the frame is as drawn.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

std::string DofSetting(const char* name, const std::string& value)
{
    return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value + "\"/>\n";
}

Rgb DofPixelAt(const std::vector<FramePixel>& pixels, int x, int y)
{
    for (const FramePixel& p : pixels)
        if (p.x == x && p.y == y) return p.colour;
    return Rgb{};
}

// The spread (standard deviation) of the green channel over a band of rows.
double DofBandSpread(const std::vector<FramePixel>& pixels, int firstRow, int lastRow)
{
    double sum = 0, squares = 0;
    int n = 0;
    for (const FramePixel& p : pixels)
        if (p.y >= firstRow && p.y <= lastRow && p.x >= 2 && p.x < 62) {
            sum += p.colour.g;
            squares += double(p.colour.g) * p.colour.g;
            ++n;
        }
    if (n == 0) return -1;
    const double mean = sum / n;
    return std::sqrt(std::max(0.0, squares / n - mean * mean));
}

class PlayerDepthOfFieldGpuTest : public ::testing::Test {
protected:
    std::vector<FramePixel> Play(const std::string& name, const std::string& settings)
    {
        std::string document = ReadPlayerData("depth-of-field-box.script");
        document = Replace(document, "DOF_SETTINGS", settings);
        const std::string png = PlayToFrame(m_folder, name, document, 3, m_output);
        EXPECT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        EXPECT_EQ(WithoutDriverNotes(m_output).find("arning"), std::string::npos) << m_output;
        return png.empty() ? std::vector<FramePixel>{} : ReadFramePixels(png);
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerDepthOfFieldGpuTest, TheFarPatternLosesContrastWhileTheBoxAtTheFocusStaysSharp)
{
    const std::string size = DofSetting("Max Blur Size", "0.3");
    const std::vector<FramePixel> plain = Play("dof-plain", size + DofSetting("Blend Amount", "0"));
    const std::vector<FramePixel> focused = Play("dof-focused", size);
    ASSERT_FALSE(plain.empty());
    ASSERT_FALSE(focused.empty());
    // The box in the middle of the (64 x 36) frame, columns 29 to 34.
    ExpectRgbNear(DofPixelAt(plain, 32, 18), {255, 128, 0}, 1, "the box as drawn");
    ExpectRgbNear(DofPixelAt(focused, 32, 18), {255, 128, 0}, 1, "the box in focus");
    ExpectRgbNear(DofPixelAt(focused, 29, 18), DofPixelAt(plain, 29, 18), 1, "the box's left edge column");
    // The far plane's stripes below the box.
    const double before = DofBandSpread(plain, 24, 34), after = DofBandSpread(focused, 24, 34);
    EXPECT_GT(before, 20.0) << "the far plane shows its pattern";
    EXPECT_LT(after, 0.5 * before) << "spread " << before << " -> " << after;
}

} // namespace
