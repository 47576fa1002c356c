// Value modifiers linked to the "Position X" of a "Shape 3D" box, played
// by the program. A "Math Modifier": a sine of two units (half the box's
// width) added to the box's place swings it right a quarter second in, and
// as far left three quarters in. A "Beat Pulse Modifier" of one beat a
// second: the box leaps right on the beat and falls back over the second,
// timed by the global time (the default) as by the box's own.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

using namespace TessTest;

namespace {

std::string WithoutModifierLink(std::string document)
{
    const std::string link = "<InputLink guid=\"5c1e0f3a-7d2b-4e61-9a08-2b2c3d4e5f63\" inputName=\"Position X\"/>";
    const size_t at = document.find(link);
    if (at != std::string::npos) document.erase(at, link.size());
    return document;
}

TEST(PlayerModifierPeerGpuTest, AMathModifierSwingsABoxFromSideToSide)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string document = ReadPlayerData("math-modifier-box.script");
    ASSERT_NE(document.find("inputName=\"Position X\""), std::string::npos);
    const std::string still = WithoutModifierLink(document);
    ASSERT_NE(still, document);

    std::string output;
    // At 30 frames a second: frame 7 is about a quarter second in, frame 22
    // about three quarters.
    const std::string at = PlayToFrame(folder, "still", still, 7, output);
    ASSERT_FALSE(at.empty()) << output;
    const std::string right = PlayToFrame(folder, "right", document, 7, output);
    ASSERT_FALSE(right.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    const std::string left = PlayToFrame(folder, "left", document, 22, output);
    ASSERT_FALSE(left.empty()) << output;

    const FrameBounds home = TrimBounds(at), east = TrimBounds(right), west = TrimBounds(left);
    ASSERT_GT(home.width, 4) << "no box in the frame";
    // The box keeps its size and height and moves by half its width.
    for (const FrameBounds* b : {&east, &west}) {
        EXPECT_NEAR(b->width, home.width, 1);
        EXPECT_EQ(b->y, home.y);
        EXPECT_EQ(b->height, home.height);
    }
    EXPECT_NEAR(east.CentreTwice() - home.CentreTwice(), home.width, 3);
    EXPECT_NEAR(west.CentreTwice() - home.CentreTwice(), -home.width, 3);
    // Where the box stood, its swung-away side shows the background.
    const int cy = home.y + home.height / 2;
    EXPECT_NE(PngPixel(at, home.x + 1, cy), PngPixel(at, 0, 0));
    EXPECT_EQ(PngPixel(right, home.x + 1, cy), PngPixel(right, 0, 0));
    EXPECT_EQ(PngPixel(left, home.x + home.width - 2, cy), PngPixel(left, 0, 0));
}

// A "Quantise Modifier" in the math modifier's place: its "Value" stored as
// 0 but keyframed at 2 moves the box right by two units (half its width),
// as far as the sine's crest; a value whose envelope lost its keyframes
// would leave the box where it stands.
TEST(PlayerModifierPeerGpuTest, AKeyframedQuantiseModifierValueMovesTheBox)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string document = ReadPlayerData("math-modifier-box.script");
    const size_t from = document.find("<Effect classId=\"0046DFE6-1618-4963-8288-FB8ABCD952AA\"");
    const size_t to = document.find("</Effect>", from);
    ASSERT_NE(to, std::string::npos);
    document.replace(from, to - from,
                     "<Effect classId=\"DFA790A4-DDF7-4C69-8937-D1BAF903ACD0\" name=\"Steps\" "
                     "guid=\"5c1e0f3a-7d2b-4e61-9a08-2b2c3d4e5f63\" rect=\"200 40 330 62\"><Time><Segment start=\"0\" "
                     "end=\"1000\"/></Time><PropertyManager><GRP name=\"Attributes\"><PRP name=\"Value\" propertyType=\"1\" "
                     "numChannels=\"1\" value=\"0\"><Keyframe pre=\"1\" post=\"1\"><Key time=\"0\" value=\"2\" interp=\"3\"/>"
                     "<Key time=\"1000\" value=\"2\" interp=\"3\"/></Keyframe></PRP></GRP></PropertyManager>");

    std::string output;
    const std::string moved = PlayToFrame(folder, "moved", document, 7, output);
    ASSERT_FALSE(moved.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    // Unmoved, the box stands in the middle of the frame.
    int frameWidth = 0;
    for (const FramePixel& p : ReadFramePixels(moved)) frameWidth = std::max(frameWidth, p.x + 1);
    const FrameBounds east = TrimBounds(moved);
    ASSERT_GT(east.width, 4) << "no box in the frame";
    EXPECT_NEAR(east.CentreTwice() - (frameWidth - 1), east.width, 3);
}

// An "Envelope Modifier" in the math modifier's place, each of its
// properties set away from its default: "Value" 10 taken modulo its
// "Threshold" 6 ("Incoming Operation" 5) is 4, scaled by 0.5 is 2, and
// subtracted ("Operation" 1) moves the box left by two units, half its
// width. A property that did not reach the run-time node would leave the
// box elsewhere (5 or 4 units away, or to the right).
TEST(PlayerModifierPeerGpuTest, AnEnvelopeModifiersValueReshapedScaledAndSubtractedMovesTheBoxLeft)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string document = ReadPlayerData("math-modifier-box.script");
    const size_t from = document.find("<Effect classId=\"0046DFE6-1618-4963-8288-FB8ABCD952AA\"");
    const size_t to = document.find("</Effect>", from);
    ASSERT_NE(to, std::string::npos);
    const auto number = [](const char* name, const char* value) {
        return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value + "\"/>";
    };
    document.replace(from, to - from,
                     "<Effect classId=\"DFA78429-A87E-4BA3-8790-C03582DB3C70\" name=\"Reshaped\" "
                     "guid=\"5c1e0f3a-7d2b-4e61-9a08-2b2c3d4e5f63\" rect=\"200 40 330 62\"><Time><Segment start=\"0\" "
                     "end=\"1000\"/></Time><PropertyManager><GRP name=\"Attributes\">" +
                             number("Value", "10") + number("Scale", "0.5") + number("Threshold", "6") +
                             number("Operation", "1") + number("Incoming Operation", "5") + "</GRP></PropertyManager>");

    std::string output;
    const std::string moved = PlayToFrame(folder, "moved", document, 7, output);
    ASSERT_FALSE(moved.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    // Unmoved, the box stands in the middle of the frame.
    int frameWidth = 0;
    for (const FramePixel& p : ReadFramePixels(moved)) frameWidth = std::max(frameWidth, p.x + 1);
    const FrameBounds west = TrimBounds(moved);
    ASSERT_GT(west.width, 4) << "no box in the frame";
    EXPECT_NEAR(west.CentreTwice() - (frameWidth - 1), -west.width, 3);
}

TEST(PlayerModifierPeerGpuTest, ABeatPulseModifierPushesABoxOnTheBeatAndLetsItFallBack)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string global = ReadPlayerData("beat-pulse-box.script");
    const std::string scale = "<PRP name=\"Scale\" propertyType=\"1\" numChannels=\"1\" value=\"2\"/>";
    ASSERT_NE(global.find(scale), std::string::npos);
    std::string local = global;
    local.replace(local.find(scale), scale.size(),
                  scale + "<PRP name=\"Input Time\" propertyType=\"1\" numChannels=\"1\" value=\"0\"/>");

    std::string output;
    const std::string still = PlayToFrame(folder, "still", WithoutModifierLink(global), 7, output);
    ASSERT_FALSE(still.empty()) << output;
    const FrameBounds home = TrimBounds(still);
    ASSERT_GT(home.width, 4) << "no box in the frame";
    // Two units are half the box's width. A quarter second after the beat
    // the pulse (attack 0.1, decay 1) is 1 - (1 - cos(pi x 0.33 / 0.9)) / 2,
    // about 0.84; three quarters after it about 0.08.
    using Case = std::pair<const char*, const std::string&>;
    for (const auto& [name, document] : {Case{"global", global}, Case{"local", local}}) {
        SCOPED_TRACE(name);
        const std::string early = PlayToFrame(folder, std::string(name) + "-early", document, 7, output);
        ASSERT_FALSE(early.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        const std::string late = PlayToFrame(folder, std::string(name) + "-late", document, 22, output);
        ASSERT_FALSE(late.empty()) << output;
        const int pushed = TrimBounds(early).CentreTwice() - home.CentreTwice();
        const int fallen = TrimBounds(late).CentreTwice() - home.CentreTwice();
        EXPECT_NEAR(pushed, 0.84 * home.width, 3);
        EXPECT_NEAR(fallen, 0.08 * home.width, 3);
    }
}

// A "Range Remap" whose five values are keyed (0.75 from [0.5, 1] onto
// [1, 3]) moves the box right by two units, half its width; the same run
// carries a node of a class no factory knows, whose warning names both the
// class and the node, a "+monitor" that names no display, answered with the
// display used, and no word of camera tracking or network streams, which
// the document does not ask for.
TEST(PlayerModifierPeerGpuTest, AKeyedRangeRemapMovesTheBoxAndTheLogNamesWhatItSkips)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string document = ReadPlayerData("modifiers/range-remap-box.script");
    std::string output;
    const std::string moved =
            PlayFilesToFrame(folder, "remapped", {{"Tessarine.script", document}}, 7, output, " +monitor 7");
    ASSERT_FALSE(moved.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    int frameWidth = 0;
    for (const FramePixel& p : ReadFramePixels(moved)) frameWidth = std::max(frameWidth, p.x + 1);
    const FrameBounds east = TrimBounds(moved);
    ASSERT_GT(east.width, 4) << "no box in the frame";
    EXPECT_NEAR(east.CentreTwice() - (frameWidth - 1), east.width, 3);

    EXPECT_NE(output.find("unable to create effect: unknown class 'DEADBEEF-0000-4000-8000-00000000C1A5' of node "
                          "'Mystery' (5c1e0f3a-7d2b-4e61-9a08-2b2c3d4e5f64)"),
              std::string::npos)
            << output;
    EXPECT_NE(output.find("display '7' not found (1 display): using display 0 '"), std::string::npos) << output;
    EXPECT_EQ(output.find("Hardware Tracking Camera: not available"), std::string::npos) << output;
    EXPECT_EQ(output.find("RealSense network streams: not available"), std::string::npos) << output;
}

} // namespace
