// An FBX 5 file played through the real program: a hand-written panel in the
// older FBX 5 model layout (tests/data/fbx/fbx5_textured_panel.fbx: a clash-
// numbered name, a whole-model texture by "TextureMode", a second textured
// layer from a "GeometryLayer" record), shown by the skinned-box document's
// "FBX Scene" at "Scene Scale" 0.01 before its camera and lamp, with the
// box's OBJ twins beside it. The panel, 2 units square, covers the middle of
// the frame and the log is clean. Two skinned arms of the older layouts side
// by side (tests/data/player/objects/fbx-legacy-arms.script: the FBX 6.1
// ASCII arm of "Limb" bones and clusters on the left, the FBX 5 arm whose
// skin is given by "Link" records on the right): both stand upright at frame
// 0 and bend alike at frame 10, and the log says nothing of missing bones,
// clusters left out or blend shapes.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace TessTest;

namespace {

class PlayerFbxLegacyFileGpuTest : public ::testing::Test {
protected:
    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerFbxLegacyFileGpuTest, AnFbx5PanelInTheOlderLayoutPlaysWhereItStands)
{
    std::vector<std::pair<std::string, std::string>> files = {
            {"Tessarine.script", ReadPlayerData("objects/fbx-box.script")},
            {"scenes/box.fbx", ReadFile(TestDataDir() + "/fbx/fbx5_textured_panel.fbx")},
            {"scenes/box_texture.png", ReadFile(TestDataDir() + "/fbx/box_texture.png")}};
    for (const char* twin : {"skinned_box_frame00.obj", "skinned_box_frame00.mtl", "skinned_box_frame15.obj",
                             "skinned_box_frame15.mtl"})
        files.emplace_back(std::string("scenes/") + twin, ReadFile(TestDataDir() + "/fbx/" + twin));
    const std::string frame = PlayFilesToFrame(m_folder, "legacy5", files, 1, m_output);
    ASSERT_FALSE(frame.empty()) << m_output;
    // The panel (x from -1 to 1, y from -1 to 1 at z = 0) seen from (0.5, 1, -6): the frame's centre column is
    // covered from a little above the middle to below it, its corners are not.
    const std::vector<std::pair<int, int>> covered = CoveredPixels(frame);
    ASSERT_GT(covered.size(), 100u) << m_output;
    bool centre = false;
    bool corner = false;
    for (const auto& [x, y] : covered) {
        centre = centre || (x >= 28 && x <= 36 && y >= 14 && y <= 22);
        corner = corner || (x < 4 && y < 4) || (x > 60 && y > 32);
    }
    EXPECT_TRUE(centre) << m_output;
    EXPECT_FALSE(corner) << m_output;
    for (const char* fault : {"unable to load", "no reader of", "Object layer not found", "ERROR"})
        EXPECT_EQ(m_output.find(fault), std::string::npos) << fault << "\n" << m_output;
}

// The covered pixels of one half of the frame: how many, the highest row and
// the width of the columns they span.
struct ArmPixels {
    int count = 0, top = 64, width = 0;
};

ArmPixels CoveredHalf(const std::vector<std::pair<int, int>>& covered, bool left)
{
    ArmPixels arm;
    int low = 64, high = -1;
    for (const auto& [x, y] : covered) {
        if ((x < 32) != left) continue;
        ++arm.count;
        arm.top = std::min(arm.top, y);
        low = std::min(low, x);
        high = std::max(high, x);
    }
    arm.width = high >= low ? high - low + 1 : 0;
    return arm;
}

TEST_F(PlayerFbxLegacyFileGpuTest, SkinnedArmsOfFbx6AndFbx5BendAtTheTakesFrame)
{
    const std::vector<std::pair<std::string, std::string>> files = {
            {"Tessarine.script", ReadPlayerData("objects/fbx-legacy-arms.script")},
            {"scenes/arm6.fbx", ReadFile(TestDataDir() + "/fbx/legacy/arm_limbs_6100_ascii.fbx")},
            {"scenes/arm5.fbx", ReadFile(TestDataDir() + "/fbx/legacy/arm_links_5000_ascii.fbx")}};
    const std::string bent = PlayFilesToFrame(m_folder, "arms", files, 10, m_output, " +automatedtestingalso 0");
    ASSERT_FALSE(bent.empty()) << m_output;
    const std::string upright = m_folder.Disk("out-arms/arms-0.png");
    ASSERT_TRUE(m_folder.Exists("out-arms/arms-0.png")) << m_output;
    const auto atRest = CoveredPixels(upright);
    const auto atTen = CoveredPixels(bent);
    for (bool left : {true, false}) {
        SCOPED_TRACE(left ? "FBX 6.1 arm" : "FBX 5 arm");
        const ArmPixels rest = CoveredHalf(atRest, left);
        const ArmPixels ten = CoveredHalf(atTen, left);
        // Upright: a narrow column about 20 rows high. At frame 10 it leans
        // (wider) and its top has come down by about 6 rows, where a tube
        // turned whole by its first bone would lose only 2.
        EXPECT_GT(rest.count, 40) << m_output;
        EXPECT_LE(rest.width, 7);
        EXPECT_GE(ten.width, 11);
        EXPECT_GE(ten.top - rest.top, 5);
    }
    // Both arms alike at either frame.
    for (const auto* frame : {&atRest, &atTen}) {
        const ArmPixels six = CoveredHalf(*frame, true), five = CoveredHalf(*frame, false);
        EXPECT_NEAR(six.top, five.top, 1);
        EXPECT_NEAR(six.width, five.width, 1);
    }
    for (const char* fault : {"unable to load", "Missing Bone", "skin clusters left out", "blend shape", "ERROR"})
        EXPECT_EQ(m_output.find(fault), std::string::npos) << fault << "\n" << m_output;
}

} // namespace
