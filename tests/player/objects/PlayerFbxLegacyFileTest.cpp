// An FBX 5 file played through the real program: a hand-written panel in the
// older FBX 5 model layout (tests/data/fbx/fbx5_textured_panel.fbx: a clash-
// numbered name, a whole-model texture by "TextureMode", a second textured
// layer from a "GeometryLayer" record), shown by the skinned-box document's
// "FBX Scene" at "Scene Scale" 0.01 before its camera and lamp, with the
// box's OBJ twins beside it. The panel, 2 units square, covers the middle of
// the frame and the log is clean. Three skinned arms of the older layouts side
// by side (tests/data/player/objects/fbx-legacy-arms.script: from the left
// the FBX 6.1 ASCII arm of "Limb" bones and clusters, the same arm with its
// skin in "Link" fields of its geometry record, and the FBX 5 arm whose skin
// is given by "Link" records): each stands upright at frame 0 and all bend
// alike at frame 10, and the log says nothing of missing bones, clusters
// left out or blend shapes.
// And a panel that an FBX 5.8 take places (tests/data/fbx/fbx5_take_panel.fbx:
// the take's translation channel holds a value and no keys) stands where the
// take puts it, right of the middle.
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

// The arms of a frame, left to right: the runs of covered columns, each with
// its pixel count, highest row and width.
struct ArmPixels {
    int count = 0, top = 64, width = 0;
};

std::vector<ArmPixels> CoveredArms(const std::vector<std::pair<int, int>>& covered)
{
    std::vector<int> count(64, 0), top(64, 64);
    for (const auto& [x, y] : covered) {
        if (x < 0 || x >= 64) continue;
        ++count[size_t(x)];
        top[size_t(x)] = std::min(top[size_t(x)], y);
    }
    std::vector<ArmPixels> arms;
    for (int x = 0; x < 64; ++x) {
        if (count[size_t(x)] == 0) continue;
        if (x == 0 || count[size_t(x - 1)] == 0) arms.emplace_back();
        ArmPixels& arm = arms.back();
        arm.count += count[size_t(x)];
        arm.top = std::min(arm.top, top[size_t(x)]);
        ++arm.width;
    }
    return arms;
}

TEST_F(PlayerFbxLegacyFileGpuTest, SkinnedArmsOfTheOlderLayoutsBendAtTheTakesFrame)
{
    const std::string legacy = TestDataDir() + "/fbx/legacy/";
    const std::vector<std::pair<std::string, std::string>> files = {
            {"Tessarine.script", ReadPlayerData("objects/fbx-legacy-arms.script")},
            {"scenes/arm6.fbx", ReadFile(legacy + "arm_limbs_6100_ascii.fbx")},
            {"scenes/arm6links.fbx", ReadFile(legacy + "arm_embedded_links_6100_ascii.fbx")},
            {"scenes/arm5.fbx", ReadFile(legacy + "arm_links_5000_ascii.fbx")}};
    const std::string bent = PlayFilesToFrame(m_folder, "arms", files, 10, m_output, " +automatedtestingalso 0");
    ASSERT_FALSE(bent.empty()) << m_output;
    ASSERT_TRUE(m_folder.Exists("out-arms/arms-0.png")) << m_output;
    const std::vector<ArmPixels> rest = CoveredArms(CoveredPixels(m_folder.Disk("out-arms/arms-0.png")));
    const std::vector<ArmPixels> ten = CoveredArms(CoveredPixels(bent));
    ASSERT_EQ(rest.size(), 3u) << m_output;
    ASSERT_EQ(ten.size(), 3u) << m_output;
    const char* const names[] = {"FBX 6.1 clusters", "FBX 6.1 \"Link\" fields", "FBX 5 \"Link\" records"};
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(names[k]);
        // Upright: a narrow column about 15 rows high. At frame 10 it leans
        // (twice as wide) and its top has come down by about 5 rows, where a
        // tube turned whole by its first bone would lose only 1 or 2.
        EXPECT_GT(rest[k].count, 30);
        EXPECT_LE(rest[k].width, 6);
        EXPECT_GE(ten[k].width, 9);
        EXPECT_GE(ten[k].top - rest[k].top, 4);
        // All three alike.
        EXPECT_NEAR(ten[k].top, ten[0].top, 1);
        EXPECT_NEAR(ten[k].width, ten[0].width, 1);
    }
    for (const char* fault : {"unable to load", "Missing Bone", "skin clusters left out", "blend shape", "ERROR"})
        EXPECT_EQ(m_output.find(fault), std::string::npos) << fault << "\n" << m_output;
}

// The take's translation of 300 units (3 at "Scene Scale" 0.01) along X moves the panel, 2 units wide, to the
// frame's right: every pixel it covers lies right of the middle (without the take's value the panel stood at the
// origin, over the middle, as if it had no take).
TEST_F(PlayerFbxLegacyFileGpuTest, AnFbx5TakesUnkeyedTranslationPlacesThePanel)
{
    std::vector<std::pair<std::string, std::string>> files = {
            {"Tessarine.script", ReadPlayerData("objects/fbx-box.script")},
            {"scenes/box.fbx", ReadFile(TestDataDir() + "/fbx/fbx5_take_panel.fbx")}};
    for (const char* twin : {"skinned_box_frame00.obj", "skinned_box_frame00.mtl", "skinned_box_frame15.obj",
                             "skinned_box_frame15.mtl"})
        files.emplace_back(std::string("scenes/") + twin, ReadFile(TestDataDir() + "/fbx/" + twin));
    const std::string frame = PlayFilesToFrame(m_folder, "take5", files, 1, m_output);
    ASSERT_FALSE(frame.empty()) << m_output;
    const std::vector<std::pair<int, int>> covered = CoveredPixels(frame);
    ASSERT_GT(covered.size(), 100u) << m_output;
    int left = 64;
    for (const auto& [x, y] : covered) left = std::min(left, x);
    EXPECT_GT(left, 36) << m_output;
    for (const char* fault : {"unable to load", "no reader of", "Object layer not found", "ERROR"})
        EXPECT_EQ(m_output.find(fault), std::string::npos) << fault << "\n" << m_output;
}

} // namespace
