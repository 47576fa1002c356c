// A box below a "Null" that holds still, below a keyed "Null" that carries
// it across the frame, played by the program. The still node's channels are
// left as they are from frame to frame; the frame must be the one the same
// document makes when that node's channel is keyed to the same value, so
// that it is evaluated every frame. A "Null" whose "Local Transform Override"
// is linked to another takes that node's local transform in place of its own.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace TessTest;

namespace {

TEST(PlayerStillNodePeerGpuTest, ABoxBelowAStillNullFollowsItsCarrierAsAnEvaluatedOneDoes)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string still = ReadPlayerData("still-null-box.script");
    const std::string held = "<PRP name=\"Position Y\" propertyType=\"1\" numChannels=\"1\" value=\"-0.5\"/>";
    std::string keyed = still;
    ASSERT_NE(keyed.find(held), std::string::npos);
    keyed.replace(keyed.find(held), held.size(),
                  "<PRP name=\"Position Y\" propertyType=\"1\" numChannels=\"1\" value=\"0\"><Keyframe pre=\"1\" "
                  "post=\"1\"><Key time=\"0\" value=\"-0.5\" interp=\"3\"/><Key time=\"100\" value=\"-0.5\" "
                  "interp=\"3\"/></Keyframe></PRP>");

    std::string output;
    // At 30 frames a second: frame 7 is about a quarter second in, frame 22
    // about three quarters, the carrier a unit and a half further right.
    const std::string early = PlayToFrame(folder, "early", still, 7, output);
    ASSERT_FALSE(early.empty()) << output;
    const std::string late = PlayToFrame(folder, "late", still, 22, output);
    ASSERT_FALSE(late.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    const std::string evaluated = PlayToFrame(folder, "evaluated", keyed, 22, output);
    ASSERT_FALSE(evaluated.empty()) << output;

    const FrameBounds before = TrimBounds(early), after = TrimBounds(late);
    ASSERT_GT(before.width, 4) << "no box in the frame";
    EXPECT_NEAR(after.width, before.width, 1);
    EXPECT_EQ(after.y, before.y);
    EXPECT_GT(after.CentreTwice() - before.CentreTwice(), before.width / 2) << "the box did not go with its carrier";
    const std::vector<FramePixel> a = ReadFramePixels(late), b = ReadFramePixels(evaluated);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(DifferingPixels(a, b), 0) << "pixels where the still node's frame differs";
}

// The held "Null" sits half a unit down; its override links a "Null" half a
// unit up, outside the hierarchy. The box below it must be where it is when
// the held node itself sits half a unit up, pixel for pixel.
TEST(PlayerStillNodePeerGpuTest, ALinkedLocalOverrideReplacesTheNullsOwnTransform)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string linked = ReadPlayerData("null-override-box.script");
    const std::string links = linked.substr(linked.find("<InputLinks>"),
                                            linked.find("</InputLinks>") + 13 - linked.find("<InputLinks>"));
    const std::string down = "name=\"Position Y\" propertyType=\"1\" numChannels=\"1\" value=\"-0.5\"";
    ASSERT_NE(linked.find(down), std::string::npos);
    std::string own = linked;
    own.erase(own.find(links), links.size());
    own.replace(own.find(down), down.size(), "name=\"Position Y\" propertyType=\"1\" numChannels=\"1\" value=\"0.5\"");

    std::string output;
    const std::string overridden = PlayToFrame(folder, "overridden", linked, 3, output);
    ASSERT_FALSE(overridden.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    const std::string moved = PlayToFrame(folder, "moved", own, 3, output);
    ASSERT_FALSE(moved.empty()) << output;

    int width = 0, height = 0;
    ASSERT_FALSE(PngGreys(overridden, width, height).empty());
    const FrameBounds box = TrimBounds(overridden);
    ASSERT_GT(box.height, 4) << "no box in the frame";
    EXPECT_GT(box.y, 0) << "the box left the frame";
    EXPECT_LT(2 * box.y + box.height, height) << "the box is not above the middle: the override was not taken";
    const std::vector<FramePixel> a = ReadFramePixels(overridden), b = ReadFramePixels(moved);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(DifferingPixels(a, b), 0) << "pixels where the overridden node's frame differs from the moved one's";
}

} // namespace
