// Effectors on a played "Cloner" grid (3 x 3 clones of a white box, 3 units
// apart, seen from 6 units away through a 90 degree vertical field of
// view). A "Kill Box Effector" at the centre with a falloff of 1 removes the
// middle clone only, and a "Colour Ramp Effector" colours the others by
// clone index from a red, green, blue "Colour Ramp" (index 0 red, 8 blue).
// A "Ripple Effector" held at time 0 lifts the middle clone by 4 x its 0.5
// (its repeat rate 0 held away from a division by zero); its blend amount
// of 1 comes from its keys alone (the stored value is 0).
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace TessTest;

namespace {

enum class RampKillTone { kBackground, kRed, kGreen, kBlue, kOther };

RampKillTone ClassifyRampKillPixel(const Rgb& c)
{
    if (c.r < 0) return RampKillTone::kOther;
    if (c.r < 12 && c.g < 12 && c.b < 12) return RampKillTone::kBackground;
    if (c.r >= 12 && c.r > 2 * std::max(c.g, c.b) + 6) return RampKillTone::kRed;
    if (c.g >= 12 && c.g > 2 * std::max(c.r, c.b) + 6) return RampKillTone::kGreen;
    if (c.b >= 12 && c.b > 2 * std::max(c.r, c.g) + 6) return RampKillTone::kBlue;
    return RampKillTone::kOther;
}

std::string RampKillLink(const char* guidTail)
{
    return std::string("\t\t\t\t\t<InputLink guid=\"6e2f3a4b-7c8d-4e9f-a0b1-c2d3e4f5a6") + guidTail +
           "\" nodeInputName=\"Out\" inputName=\"Effectors\"/>\n";
}

class PlayerEffectorRampKillRipplePeerGpuTest : public ::testing::Test {
protected:
    PlayedFrame Play(const std::string& name, const std::string& links, const std::string& repeat)
    {
        std::string document = ReadPlayerData("cloner-effectors.script");
        document = ReplaceAll(document, "@LINKS@", links);
        document = ReplaceAll(document, "@REPEAT@", repeat);
        const std::string png = PlayToFrame(m_folder, name, document, 3, m_output);
        EXPECT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("unable to create effect"), std::string::npos) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        return ReadPlayedFrame(png);
    }

    // A point of the plane z = 0 in the frame: 6 units from the camera, a
    // field of view of 90 degrees spans 12 units of height.
    static Rgb At(const PlayedFrame& f, float x, float y)
    {
        const float halfWidth = 6.0f * float(f.width) / float(f.height);
        return f.At(int(float(f.width) * 0.5f * (1.0f + x / halfWidth)), int(float(f.height) * 0.5f * (1.0f - y / 6.0f)));
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerEffectorRampKillRipplePeerGpuTest, AKillBoxRemovesTheMiddleCloneAndARampColoursTheRestByIndex)
{
    const PlayedFrame frame = Play("kill-ramp", RampKillLink("11") + RampKillLink("13"), "5");
    ASSERT_GT(frame.width, 0);
    // Index t at (-3 + 3 (t mod 3), -3 + 3 (t div 3)); the ramp is looked up
    // at t / 8: red, then green at 4, blue at 8.
    const struct {
        int index;
        RampKillTone tone;
    } expected[] = {{0, RampKillTone::kRed},   {1, RampKillTone::kRed},         {4, RampKillTone::kBackground},
                    {7, RampKillTone::kBlue},  {8, RampKillTone::kBlue}};
    for (const auto& e : expected) {
        const float x = -3.0f + 3.0f * float(e.index % 3), y = -3.0f + 3.0f * float(e.index / 3);
        EXPECT_EQ(ClassifyRampKillPixel(At(frame, x, y)), e.tone) << "clone " << e.index << ": " << At(frame, x, y);
    }
    // Every other clone is there, lit.
    for (int t : {2, 3, 5, 6})
        EXPECT_NE(ClassifyRampKillPixel(At(frame, -3.0f + 3.0f * float(t % 3), -3.0f + 3.0f * float(t / 3))),
                  RampKillTone::kBackground)
            << "clone " << t;
}

TEST_F(PlayerEffectorRampKillRipplePeerGpuTest, ARippleLiftsTheCentreClone)
{
    const PlayedFrame frame = Play("ripple", RampKillLink("14"), "0");
    ASSERT_GT(frame.width, 0);
    EXPECT_EQ(ClassifyRampKillPixel(At(frame, 0, 0)), RampKillTone::kBackground) << "the middle clone moved away";
    EXPECT_NE(ClassifyRampKillPixel(At(frame, 0, 2)), RampKillTone::kBackground) << "lifted by 2";
    for (int t : {0, 2, 6, 8}) {
        const float x = -3.0f + 3.0f * float(t % 3), y = -3.0f + 3.0f * float(t / 3);
        EXPECT_NE(ClassifyRampKillPixel(At(frame, x, y)), RampKillTone::kBackground) << "corner clone " << t;
    }
}

} // namespace
