// "Streaks", "Cross Hatch" and "Halftone" played from a document: a box (1, 0.5, 0)
// over a (0.2, 0.4, 0.8) background with one of them among the layer's
// nodes, under the default blend (the effect's result replaces the frame).
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace TessTest;

namespace {

constexpr const char* kStreakHatchStreaksClass = "50BCB75C-CB47-44BF-8AA2-1ECA6360DE36";
constexpr const char* kStreakHatchCrossHatchClass = "37F26132-FC44-475D-9F1B-AEE10E9010ED";
constexpr const char* kStreakHatchHalftoneClass = "7E686213-B616-46CF-A41B-4829E5AE89E2";
constexpr Rgb kStreakHatchBackground{51, 102, 204}, kStreakHatchBox{255, 128, 0};

class PlayerStreakHatchPeerGpuTest : public ::testing::Test {
protected:
    PlayedFrame Play(const std::string& name, const char* classId, const std::string& settings)
    {
        std::string output;
        PlayedFrame frame = PlayFilterBox(m_folder, name, classId, settings, output);
        EXPECT_EQ(WithoutDriverNotes(output).find("arning"), std::string::npos) << output;
        return frame;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

// The box's extent in the plain frame.
struct StreakHatchBoxArea {
    int left = -1, right = -1, top = -1, bottom = -1;
};

StreakHatchBoxArea StreakHatchFindBox(const PlayedFrame& frame)
{
    StreakHatchBoxArea box;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            if (RgbNear(frame.At(x, y), kStreakHatchBox, 2)) {
                if (box.left < 0 || x < box.left) box.left = x;
                if (x > box.right) box.right = x;
                if (box.top < 0) box.top = y;
                box.bottom = y;
            }
    return box;
}

TEST_F(PlayerStreakHatchPeerGpuTest, StreaksKeepTheBrightPartAndSmearItAlongTheirDirection)
{
    // Switched off "Active" the hatching leaves the frame: the plain box.
    const PlayedFrame plain = Play("plain", kStreakHatchCrossHatchClass, NumberSetting("Active", "0"));
    ASSERT_GT(plain.width, 16);
    const StreakHatchBoxArea box = StreakHatchFindBox(plain);
    ASSERT_GT(box.left, 6);
    ASSERT_GT(box.top, 6);
    ExpectRgbNear(plain.At(1, 1), kStreakHatchBackground, 1, "plain background");
    const int midX = (box.left + box.right) / 2, midY = (box.top + box.bottom) / 2;

    // No tap spacing: every pass multiplies the thresholded image by 1.35,
    // twelve of them by 1.35^12; only the box's red passes the threshold.
    const std::string threshold = NumberSetting("Threshold", "0.9") + NumberSetting("Intensity", "0.05");
    const PlayedFrame still = Play("still", kStreakHatchStreaksClass, threshold + NumberSetting("Streak Length", "0"));
    const int red = int(std::lround(0.1 * std::pow(1.35, 12) * 0.05 * 255.0));
    ExpectRgbNear(still.At(midX, midY), {red, 0, 0}, 2, "still: the box");
    ExpectRgbNear(still.At(1, 1), {0, 0, 0}, 0, "still: the background");

    // One direction at 0 degrees, brighter: the streak runs out of the box
    // sideways, never up or down.
    const PlayedFrame streaked = Play("streaked", kStreakHatchStreaksClass,
                                      NumberSetting("Threshold", "0.9") + NumberSetting("Intensity", "0.5") +
                                              NumberSetting("Streak Length", "1") + NumberSetting("Angle Offset", "0"));
    EXPECT_GT(streaked.At(box.left - 4, midY).r, 8) << "left of the box";
    EXPECT_GT(streaked.At(box.right + 4, midY).r, 8) << "right of the box";
    ExpectRgbNear(streaked.At(midX, box.top - 4), {0, 0, 0}, 1, "above the box");
    ExpectRgbNear(streaked.At(midX, box.bottom + 4), {0, 0, 0}, 1, "below the box");

    // Without a hatch texture every tile reads black: the frame hatches to black.
    const PlayedFrame hatched = Play("hatched", kStreakHatchCrossHatchClass, "");
    ExpectRgbNear(hatched.At(midX, midY), {0, 0, 0}, 1, "hatched: the box");
    ExpectRgbNear(hatched.At(1, 1), {0, 0, 0}, 1, "hatched: the background");
}

TEST_F(PlayerStreakHatchPeerGpuTest, HalftonePrintsTintedDotsOnItsPaperAndSwitchesOff)
{
    const std::string screen = NumberSetting("Greyscale", "1") +
                               "<PRP name=\"Tint Colour\" propertyType=\"1\" numChannels=\"4\" value=\"1,0,0,1\"/>\n"
                               "<PRP name=\"Background Colour\" propertyType=\"1\" numChannels=\"4\" "
                               "value=\"0,1,0,1\"/>\n";
    // Red light added to green paper: green stays full, blue stays out.
    const PlayedFrame printed = Play("printed", kStreakHatchHalftoneClass, screen);
    ASSERT_GT(printed.width, 16);
    int dotted = 0, bare = 0;
    for (int y = 0; y < printed.height; ++y)
        for (int x = 0; x < printed.width; ++x) {
            const Rgb c = printed.At(x, y);
            ASSERT_GE(c.g, 254) << x << "," << y;
            ASSERT_LE(c.b, 1) << x << "," << y;
            if (c.r > 200) ++dotted;
            if (c.r < 30) ++bare;
        }
    EXPECT_GT(dotted, 0);
    EXPECT_GT(bare, 0);

    // "Active" below 0.1 (keyed over a stored 1) drives the run-time node:
    // the frame stays plain.
    const PlayedFrame off = Play("off", kStreakHatchHalftoneClass, screen + KeyedNumberSetting("Active", "1", "0"));
    ExpectRgbNear(off.At(1, 1), kStreakHatchBackground, 1, "switched off");
}

} // namespace
