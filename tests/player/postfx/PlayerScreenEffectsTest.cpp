// Screen-space effects in played documents over a layer showing a box
// (turned by 20 degrees, so that its edges are aliased) over a blue
// background: an "FFT Blur / Glow" with a threshold adds the blurred
// highlights (the background's blue above the threshold, a red glow around
// the box); "Fog Scattering" capped at half its intensity moves every pixel
// half-way to the fog colour, and a "Motion Blur" after it over a still
// scene keeps the frame, without a single pixel between the two colours;
// "FXAA Antialiasing" puts such pixels along the box's stair-stepped edges
// and leaves the flat areas alone.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace TessTest;

namespace {

std::string ScreenSetting(const char* name, const std::string& value, int channels = 1)
{
    return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"" + std::to_string(channels) +
           "\" value=\"" + value + "\"/>\n";
}

// The document with one or two effects; the second slot holds an inactive
// FXAA node unless given.
std::string ScreenDocument(const char* effectClass, const std::string& settings, const char* secondClass = nullptr,
                           const std::string& secondSettings = "")
{
    std::string text = ReadPlayerData("screen-effects-box.script");
    text = Replace(text, "EFFECT_CLASS", effectClass);
    text = Replace(text, "EFFECT_SETTINGS", settings);
    text = Replace(text, "SECOND_CLASS", secondClass ? secondClass : "39E7A804-8F0C-4f5a-A5CA-C566E0F8DF22");
    text = Replace(text, "SECOND_SETTINGS", secondClass ? secondSettings : ScreenSetting("Active", "0"));
    return Replace(text, "BOX_BANK", "20");
}

constexpr const char* kFFTBlurClass = "CA7F3179-6E0A-4b1f-9865-9538EFC9B3FF";
constexpr const char* kFXAAClass = "39E7A804-8F0C-4f5a-A5CA-C566E0F8DF22";
constexpr const char* kFogClass = "6377FE42-0028-49f0-8ECA-4ED04240CE9A";
constexpr const char* kMotionBlurClass = "3C1C6EDD-8C42-4e75-87BB-0B1FEB6FF5E8";

// The (64 x 36) frame: the box in the middle, background at the corner.
constexpr int kScreenBoxX = 32, kScreenBoxY = 18, kScreenCorner = 2;
constexpr Rgb kScreenBackground{51, 102, 204}, kScreenBox{255, 128, 0};

Rgb ScreenAt(const std::vector<FramePixel>& pixels, int x, int y)
{
    for (const FramePixel& p : pixels)
        if (p.x == x && p.y == y) return p.colour;
    return Rgb{};
}

// Pixels that are neither of the two colours (within 2).
int CountBetween(const std::vector<FramePixel>& pixels, const Rgb& a, const Rgb& b)
{
    int n = 0;
    for (const FramePixel& p : pixels) n += !RgbNear(p.colour, a, 2) && !RgbNear(p.colour, b, 2);
    return n;
}

class PlayerScreenEffectsPeerGpuTest : public ::testing::Test {
protected:
    std::vector<FramePixel> Play(const std::string& name, const std::string& document)
    {
        const std::string png = PlayToFrame(m_folder, name, document, 3, m_output);
        EXPECT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        EXPECT_EQ(m_output.find("WARNING"), std::string::npos) << m_output;
        return png.empty() ? std::vector<FramePixel>{} : ReadFramePixels(png);
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerScreenEffectsPeerGpuTest, AnFFTGlowAddsTheBlurredHighlightsAboveItsThreshold)
{
    // Threshold 0.5: of the background only blue (0.8 -> 0.6) passes, of
    // the box only red; the default blend adds the blur to the frame.
    const std::vector<FramePixel> frame =
        Play("glow", ScreenDocument(kFFTBlurClass, ScreenSetting("Threshold", "0.5") + ScreenSetting("Blur Size", "10")));
    ASSERT_FALSE(frame.empty());
    ExpectRgbNear(ScreenAt(frame, kScreenCorner, kScreenCorner), {51, 102, 255}, 2, "the background, blue saturated");
    const Rgb box = ScreenAt(frame, kScreenBoxX, kScreenBoxY);
    EXPECT_EQ(box.r, 255);
    EXPECT_GT(box.b, 40) << "the background's blue glows over the box";
    // Beside the box the red glow rises above the background's red.
    const Rgb beside = ScreenAt(frame, 26, 15);
    EXPECT_GT(beside.r, 51 + 40) << int(beside.r);
    EXPECT_NEAR(beside.g, 102, 2);
}

TEST_F(PlayerScreenEffectsPeerGpuTest, FogHalfWayToItsColourThenAStillMotionBlurKeepsTwoFlatColours)
{
    // A dense fog from far below the camera: every pixel's fog amount is
    // capped by "Max Fog Intensity" 0.5; no sun.
    const std::string fog = ScreenSetting("Fog Density", "5") + ScreenSetting("Blend Amount", "1") +
                            ScreenSetting("Max Fog Intensity", "0.5") + ScreenSetting("Sun Intensity", "0") +
                            ScreenSetting("Fog Height Offset", "-20");
    const std::vector<FramePixel> frame = Play("fog", ScreenDocument(kFogClass, fog, kMotionBlurClass, ""));
    ASSERT_FALSE(frame.empty());
    // Half-way to the fog colour 0.6: (x + 153) / 2.
    const Rgb background{102, 128, 179}, box{204, 141, 77};
    ExpectRgbNear(ScreenAt(frame, kScreenCorner, kScreenCorner), background, 1, "the fogged background");
    ExpectRgbNear(ScreenAt(frame, kScreenBoxX, kScreenBoxY), box, 1, "the fogged box");
    EXPECT_EQ(CountBetween(frame, background, box), 0) << "nothing smeared, nothing smoothed";
}

TEST_F(PlayerScreenEffectsPeerGpuTest, FXAASoftensTheBoxEdgesAndKeepsTheFlatAreas)
{
    const std::vector<FramePixel> frame = Play("fxaa", ScreenDocument(kFXAAClass, ""));
    ASSERT_FALSE(frame.empty());
    ExpectRgbNear(ScreenAt(frame, kScreenCorner, kScreenCorner), kScreenBackground, 0, "the background");
    ExpectRgbNear(ScreenAt(frame, kScreenBoxX, kScreenBoxY), kScreenBox, 0, "the box's middle");
    EXPECT_GE(CountBetween(frame, kScreenBackground, kScreenBox), 4) << "mixed colours along the edges";
}

} // namespace
