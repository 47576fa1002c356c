// A recorded Perception Neuron take played by the program: a "Mocap Stream"
// of a right arm raised over two seconds drives a "Perception Neuron Mocap
// Skeleton" whose rig is three nulls named after the joints, with a box in
// the hand. A "Hot Zone" sphere where the raised hand ends tests the hand,
// and its "Any Zone Hit" scales a second box. Early on the hand is low and
// away from the zone and the second box has no size; once the arm is up,
// the hand box stands in the zone and the second box shows. (The hit reaches
// the box's scale, whose own value is 0, through an "Envelope Modifier".)
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include "core/system/MocapStreamRecording.h"
#include "core/system/Stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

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

} // namespace PlayerMocapHotZoneTests
