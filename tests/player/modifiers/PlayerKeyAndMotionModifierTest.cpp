// Modifiers fed by live sources, played by the program on a "Shape 3D" box
// (2 units wide, centred in the 64 x 64 frame: a move of 2 units to the
// right shifts it by half its width). A "Keyboard Modifier" moves the box
// while its key is typed, the key coming through the window event path
// ("+automatedtestingkey"); an "FPS Counter Value" reads the automated
// run's fixed 1/30 s step; a "Video Sampler Modifier" reads a red "Flat
// Colour" image; a "Proximity Modifier" widens the box as a keyframed null
// reaches its point; a "Debug Log" node writes the log over the frame.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace TessTest;

namespace {

// The box's centre column, twice (the frame's own centre is 63), and its
// width, in a frame of the box alone.
struct LiveBox {
    int centreTwice = -1000;
    int width = 0;
};

LiveBox LiveBoxOf(const std::string& png)
{
    const FrameBounds b = TrimBounds(png);
    return {b.width > 0 ? b.CentreTwice() : -1000, b.width};
}

constexpr int kFrameCentreTwice = 63;

// A frame the run saved on the way ("+automatedtestingalso N").
std::string LiveAlsoFrame(const TempFolder& folder, const std::string& name, int frame)
{
    const std::string relative = "out-" + name + "/" + name + "-" + std::to_string(frame) + ".png";
    return folder.Exists(relative) ? folder.Disk(relative) : "";
}

void ExpectHome(const LiveBox& box, const char* what)
{
    ASSERT_GT(box.width, 4) << what << ": no box in the frame";
    EXPECT_NEAR(box.centreTwice, kFrameCentreTwice, 2) << what;
}

// Moved right by `units` (2 units: half the box's width).
void ExpectMoved(const LiveBox& box, float units, const char* what)
{
    ASSERT_GT(box.width, 4) << what << ": no box in the frame";
    EXPECT_NEAR(box.centreTwice - kFrameCentreTwice, units / 2.0f * box.width, 3) << what;
}

// Moved right by between low and high units.
void ExpectMovedBetween(const LiveBox& box, float low, float high, const char* what)
{
    ASSERT_GT(box.width, 4) << what << ": no box in the frame";
    const float units = 2.0f * float(box.centreTwice - kFrameCentreTwice) / float(box.width);
    EXPECT_GE(units, low - 0.2f) << what;
    EXPECT_LE(units, high + 0.2f) << what;
}

TEST(PlayerLiveModifierPeerGpuTest, AHeldKeyRaisesTheValueAndItFallsBackAfterwards)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string document = ReadPlayerData("modifiers/keyboard-box.script");
    ASSERT_NE(document.find("name=\"Key\""), std::string::npos);
    std::string output;
    // "b" arrives before frame 5: the level reaches 1 in that frame (Attack
    // 1 per 1/60 s) and falls by 0.2 a frame (Decay 0.1), so frame 6 shows
    // 1 or 0.8 of the 2 units (as the step falls before or after the box
    // reads it), and frame 15 none.
    const std::string late = PlayFilesToFrame(folder, "hold", {{"Tessarine.script", document}}, 15, output,
                                              " +automatedtestingkey 5 b +automatedtestingalso 6");
    ASSERT_FALSE(late.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    const std::string pressed = LiveAlsoFrame(folder, "hold", 6);
    ASSERT_FALSE(pressed.empty()) << output;
    ExpectMovedBetween(LiveBoxOf(pressed), 1.6f, 2.0f, "pressed");
    ExpectHome(LiveBoxOf(late), "released");
}

// "Toggle" with the key "B", which only Shift+B types: a plain B leaves it
// off; Shift+B turns it on, and it stays on.
TEST(PlayerLiveModifierPeerGpuTest, AKeyThatNeedsShiftFiresOnShiftAndTogglesOn)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string document = ReadPlayerData("modifiers/keyboard-box.script");
    document = Replace(document, "<PRP name=\"Key\" propertyType=\"0\" numChannels=\"1\" value=\"b\"/>",
                       "<PRP name=\"Key\" propertyType=\"0\" numChannels=\"1\" value=\"B\"/>");
    document = Replace(document, "<PRP name=\"Behaviour\" propertyType=\"1\" numChannels=\"1\" value=\"0\"/>",
                       "<PRP name=\"Behaviour\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>");
    ASSERT_NE(document.find("value=\"B\""), std::string::npos);
    std::string output;
    const std::string last =
            PlayFilesToFrame(folder, "toggle", {{"Tessarine.script", document}}, 25, output,
                             " +automatedtestingkey 5 b +automatedtestingkey 10 shift+b"
                             " +automatedtestingalso 8 +automatedtestingalso 12");
    ASSERT_FALSE(last.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    ExpectHome(LiveBoxOf(LiveAlsoFrame(folder, "toggle", 8)), "after a plain B");
    ExpectMoved(LiveBoxOf(LiveAlsoFrame(folder, "toggle", 12)), 2.0f, "after Shift+B");
    ExpectMoved(LiveBoxOf(last), 2.0f, "still on");
}

// The box stands 30 units to the left; 30 frames a second bring it back.
TEST(PlayerLiveModifierPeerGpuTest, TheFrameRateOfAnAutomatedRunIsThirty)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    const std::string frame = PlayToFrame(folder, "rate", ReadPlayerData("modifiers/fps-box.script"), 15, output);
    ASSERT_FALSE(frame.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    ExpectHome(LiveBoxOf(frame), "at 30 frames a second");
}

// Red is (1 + 0 + 0) / 3; scaled by 6, two units. The "Flat Colour" draws
// its image only because the sampler asks for it.
TEST(PlayerLiveModifierPeerGpuTest, AVideoSamplerReadsARedImageAsAThird)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    const std::string frame =
            PlayToFrame(folder, "sampled", ReadPlayerData("modifiers/video-sampler-box.script"), 15, output);
    ASSERT_FALSE(frame.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    ExpectMoved(LiveBoxOf(frame), 2.0f, "red sampled");
}

// The null starts 8 units away (beyond the outer distance of 5) and stands
// on the point from half a second on: the box's "Scale X" goes from 1 to 2.
TEST(PlayerLiveModifierPeerGpuTest, ABoxWidensAsANullNearsTheProximityPoint)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    const std::string near = PlayFilesToFrame(folder, "near",
                                              {{"Tessarine.script", ReadPlayerData("modifiers/proximity-box.script")}},
                                              20, output, " +automatedtestingalso 3");
    ASSERT_FALSE(near.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    const LiveBox far = LiveBoxOf(LiveAlsoFrame(folder, "near", 3));
    const LiveBox close = LiveBoxOf(near);
    ExpectHome(far, "far");
    ExpectHome(close, "near");
    EXPECT_NEAR(close.width, 2 * far.width, 2);
}

// The log's history in white from the top left of the 64 x 36 frame; the
// lower half keeps the background. The key's record is logged after frame 2
// was drawn. At the node's own size a character is 48/64 of the frame's
// height, its first line above the frame's top: the document halves the
// text's scale and moves the block so that it starts at the top left again
// (half of the layout's left and top, -0.475 and 0.45, plus the move).
TEST(PlayerLiveModifierPeerGpuTest, ADebugLogNodeWritesTheLogInWhiteFromTheTopLeft)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    const std::string frame = PlayFilesToFrame(folder, "log", {{"Tessarine.script", ReadPlayerData("modifiers/debug-log.script")}},
                                               5, output, " +automatedtestingkey 3 b");
    ASSERT_FALSE(frame.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    int white = 0, whiteBelow = 0, height = 0;
    for (const FramePixel& p : ReadFramePixels(frame)) {
        height = std::max(height, p.y + 1);
        if (!RgbNear(p.colour, {255, 255, 255}, 40)) continue;
        if (p.x < 32 && p.y < 12) ++white;
        if (p.y >= 18) ++whiteBelow;
    }
    ASSERT_EQ(height, 36);
    EXPECT_GT(white, 0) << "no white text at the top left";
    EXPECT_EQ(whiteBelow, 0);
    // The dark grey background (0.1) below the text.
    const Rgb below = PixelRgb(frame, 32, 34);
    ExpectRgbNear(below, PixelRgb(frame, 2, 34), 2, "background below the text");
    EXPECT_LT(below.r, 80);
}

} // namespace
