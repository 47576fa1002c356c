// A spot light with a photometric profile on a wall, played by the program.
// The lamp sits one unit in front of the wall and points straight at it;
// the same document is played with and without the profile, so that the
// wall's own shading (the cosine and the distance) divides out and the
// ratio of the two frames follows the profile alone.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

// Full intensity up to 40 degrees from the axis, 40 per cent from 50.
const char* const kIESBeamProfile = "IESNA:LM-63-2002\n"
                                    "[TEST] beam\n"
                                    "TILT=NONE\n"
                                    "1 -1 1 4 1 1 2 0 0 0\n"
                                    "1 1 100\n"
                                    "0 40 50 90\n"
                                    "0\n"
                                    "100 100 40 40\n";

class PlayerIESLightGpuTest : public ::testing::Test {
protected:
    std::string Play(const std::string& name, const char* profile, const std::string& iesText)
    {
        const std::string document = ReplaceAll(ReadPlayerData("light-ies-spot.script"), "@PROFILE@", profile);
        const std::string png = PlayFilesToFrame(m_folder, name, {{"Tessarine.script", document}, {"profiles/beam.ies", iesText}},
                                                 3, m_output);
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        return png;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerIESLightGpuTest, TheProfileShapesTheSpotOnTheWall)
{
    const std::string plain = Play("plain", "0", kIESBeamProfile);
    ASSERT_FALSE(plain.empty()) << m_output;
    const std::string shaped = Play("shaped", "1", kIESBeamProfile);
    ASSERT_FALSE(shaped.empty()) << m_output;
    // The lamp's axis meets the wall at the frame's centre (column 32); a
    // unit of the wall spans about five columns, so 60 degrees from the
    // axis (1.73 units) lies eight or nine columns out on either side.
    const struct {
        int m_x;
        double m_ratio;
    } columns[] = {{30, 1.0}, {32, 1.0}, {34, 1.0}, {22, 0.4}, {42, 0.4}, {50, 0.4}, {4, 0.4}};
    for (const auto& c : columns) {
        const Rgb lit = PixelRgb(plain, c.m_x, 18);
        const Rgb profiled = PixelRgb(shaped, c.m_x, 18);
        ASSERT_GT(lit.r, 30) << "column " << c.m_x;
        EXPECT_NEAR(double(profiled.r) / lit.r, c.m_ratio, 0.04) << "column " << c.m_x;
        EXPECT_EQ(profiled.r, profiled.g);
    }
}

TEST_F(PlayerIESLightGpuTest, AProfileThatDoesNotReadLeavesTheLightPlain)
{
    // A file without the header line is refused by the importer: the lamp
    // lights the wall as without a profile and the document plays on.
    const std::string plain = Play("unprofiled", "0", kIESBeamProfile);
    ASSERT_FALSE(plain.empty()) << m_output;
    const std::string broken = Play("broken", "1", "just some text\n");
    ASSERT_FALSE(broken.empty()) << m_output;
    for (int x : {4, 32, 50}) ExpectRgbNear(PixelRgb(broken, x, 18), PixelRgb(plain, x, 18), 1, "column");
}

} // namespace
