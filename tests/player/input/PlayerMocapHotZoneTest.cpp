// A recorded Perception Neuron take played by the program: a "Mocap Stream"
// of a right arm raised over two seconds drives a "Perception Neuron Mocap
// Skeleton" whose rig is three nulls named after the joints, with a box in
// the hand. A "Hot Zone" sphere where the raised hand ends tests the hand,
// and its "Any Zone Hit" scales a second box. Early on the hand is low and
// away from the zone and the second box has no size; once the arm is up,
// the hand box stands in the zone and the second box shows. (The hit reaches
// the box's scale, whose own value is 0, through an "Envelope Modifier".)
// Played from the frame steps, the take keeps to the timecode's pace.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include "core/system/MocapStreamRecording.h"
#include "core/system/Stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

namespace PlayerMocapHotZoneTests {

using namespace TessTest;
using Tessarine::Core::MocapStreamRecording;

// 3 s at 10 frames a second; the right arm (bone 14) turns about Z from 0
// to 90 degrees over the first two.
std::string RaisedArmTake()
{
    Tessarine::Core::MemStream stream;
    const int32_t frames = 31;
    MocapStreamRecording::WriteHeader(stream, frames);
    for (int32_t i = 0; i < frames; ++i) {
        float samples[59][6] = {};
        const double t = 0.1 * i;
        samples[14][5] = float(90.0 * std::min(1.0, t / 2.0));
        MocapStreamRecording::WriteFrame(stream, samples, t);
    }
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
}

TEST(PlayerMocapPeerGpuTest, ARaisedArmCarriesItsBoxIntoTheHotZone)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string document = ReadPlayerData("input/mocap-hot-zone.script");
    ASSERT_NE(document.find("3B97A1A7-A822-47BB-BC98-F60C54B63FEC"), std::string::npos);

    std::string output;
    const std::string raised = PlayFilesToFrame(folder, "mocap",
                                                {{"Tessarine.script", document}, {"data/arm.pnmocap", RaisedArmTake()}},
                                                60, output, " +height 36 +automatedtestingalso 10");
    ASSERT_FALSE(raised.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    const std::string low = folder.Disk("out-mocap/mocap-10.png");

    // The zone is two units above the origin; the second box left and below.
    const Rgb background = PixelRgb(raised, 1, 1);
    const Rgb handLow = PixelRgb(low, 32, 7), handHigh = PixelRgb(raised, 32, 7);
    const Rgb hitLow = PixelRgb(low, 16, 26), hitHigh = PixelRgb(raised, 16, 26);
    EXPECT_TRUE(RgbNear(handLow, background, 4)) << "the low hand is not in the zone yet: " << handLow;
    EXPECT_TRUE(RgbNear(hitLow, background, 4)) << "no hit yet, no second box: " << hitLow;
    EXPECT_GT(handHigh.r, 200) << "the hand box (orange) in the zone: " << handHigh;
    EXPECT_LT(handHigh.b, 60);
    EXPECT_GT(hitHigh.g, 200) << "the hit box (green): " << hitHigh;
    EXPECT_LT(hitHigh.r, 60);
    // Early on the hand box stands right of the centre, low.
    const FrameBounds early = TrimBounds(low);
    EXPECT_GT(early.x, 36) << early.x;
}

// The centre of the orange hand box's pixels (x, y; -1, -1 without any).
std::pair<float, float> HandBoxCentre(const std::string& png)
{
    float x = 0, y = 0;
    int n = 0;
    for (const FramePixel& p : ReadFramePixels(png))
        if (p.colour.r > 100 && p.colour.g < p.colour.r && p.colour.b < 60) {
            x += float(p.x) + 0.5f;
            y += float(p.y) + 0.5f;
            ++n;
        }
    return n ? std::pair<float, float>{x / float(n), y / float(n)} : std::pair<float, float>{-1.0f, -1.0f};
}

TEST(PlayerMocapPeerGpuTest, AStreamFollowingTheDeltasKeepsToItsRateLikeTheTimecode)
{
    // Half-way up, the take played from the frame steps ("Time Mode" 0)
    // stands where the take locked to the timecode stands. The stream hangs
    // below the root as well, so that it is processed and updated every
    // frame: it steps once.
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string take = "<ChildLink guid=\"5e1a7c20-3b4d-4e8f-9a10-2b3c4d5e6f03\" subNodeId=\"\"/>";
    const std::string camera = "<ChildLink guid=\"5e1a7c20-3b4d-4e8f-9a10-2b3c4d5e6f02\" subNodeId=\"\"/>";
    const std::string original = ReadPlayerData("input/mocap-hot-zone.script");
    ASSERT_NE(original.find(camera), std::string::npos);
    const std::string document = Replace(original, camera, camera + take);
    const std::string stream = "<PRP name=\"Mocap Stream\" propertyType=\"2\" numChannels=\"1\" value=\"1\"/>";
    ASSERT_NE(document.find(stream), std::string::npos);
    const auto play = [&](const char* name, const char* mode) {
        std::string output;
        const std::string png = PlayFilesToFrame(
                folder, name,
                {{"Tessarine.script",
                  Replace(document, stream,
                          stream + "<PRP name=\"Time Mode\" propertyType=\"1\" numChannels=\"1\" value=\"" + mode +
                                  "\"/>")},
                 {"data/arm.pnmocap", RaisedArmTake()}},
                20, output, " +height 36");
        EXPECT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        return HandBoxCentre(png);
    };
    const auto timecode = play("timecode", "1"), deltas = play("deltas", "0");
    ASSERT_GE(timecode.first, 0.0f) << "the hand box shows";
    ASSERT_GE(deltas.first, 0.0f);
    EXPECT_NEAR(deltas.first, timecode.first, 1.0f) << "x";
    EXPECT_NEAR(deltas.second, timecode.second, 1.0f) << "y";
}

} // namespace PlayerMocapHotZoneTests
