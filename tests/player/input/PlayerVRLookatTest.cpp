// A "VR Look-At Trigger" in front of the camera, played by the program:
// without a headset the trigger follows the camera's gaze, and its
// "Current Value" (through an "Envelope Modifier" that replaces the box's
// scale) grows a box from nothing to its full size over the required
// second of looking (keyframed over a stored ten). Early on the box is
// still small; by frame 45 it covers what the same box at scale 1 covers.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace TessTest;

namespace {

TEST(PlayerVRLookatPeerGpuTest, TheGazeGrowsABoxToFullSizeWithinTheRequiredSecond)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string document = ReadPlayerData("input/vr-lookat-box.script");
    ASSERT_NE(document.find("E30982F4-38DC-49BD-82F7-5C74F02CCE00"), std::string::npos);
    // The same box at scale 1: its scale links removed.
    std::string full = document;
    for (const char* axis : {"X", "Y", "Z"})
        full = Replace(full,
                       std::string("<InputLink guid=\"7a3e2b5c-9f4d-4a83-bc2a-3d4e5f607185\" inputName=\"Scale ") + axis
                               + "\"/>",
                       "");
    ASSERT_EQ(full.find("inputName=\"Scale"), std::string::npos);

    std::string output;
    const std::string reference = PlayToFrame(folder, "full", full, 45, output);
    ASSERT_FALSE(reference.empty()) << output;
    const std::string grown =
            PlayFilesToFrame(folder, "gaze", {{"Tessarine.script", document}}, 45, output, " +automatedtestingalso 8");
    ASSERT_FALSE(grown.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    const std::string early = folder.Disk("out-gaze/gaze-8.png");

    const FrameBounds whole = TrimBounds(reference), atEnd = TrimBounds(grown), atStart = TrimBounds(early);
    ASSERT_GT(whole.width, 16) << "no box in the reference frame";
    EXPECT_NEAR(atEnd.width, whole.width, 1);
    EXPECT_NEAR(atEnd.height, whole.height, 1);
    EXPECT_NEAR(atEnd.x, whole.x, 1);
    ExpectRgbNear(PixelRgb(grown, 32, 32), PixelRgb(reference, 32, 32), 2, "the box's centre");
    // Early on it is still growing: smaller, centred on the same point.
    EXPECT_LT(atStart.width, whole.width - 4);
    EXPECT_NEAR(2 * atStart.x + atStart.width, 2 * whole.x + whole.width, 2);
}

} // namespace
