// FBX scenes played through the real program. The project carries Blender's
// skinned, textured, keyed box (tests/data/fbx/skinned_box_74.fbx: the rig
// slides one unit along X over one second while the upper bone bends the
// box's top) and a document whose "Imported 3D Scene" shows it with "Scene
// Scale" 0.01 before the document's camera, lit by a document light.
// Frames 0 and 15 (half a second) against golden images, the box moved
// right, and a clean log. A broken .fbx still plays and names the file it
// could not load; an "FBX Scene" naming an Alembic, a COLLADA or a 3DS file
// reads it through that format's reader of the FBX library (frames 0 and 15
// against golden images, the Alembic cube moved right), and a truncated
// Alembic archive is named while the other scenes play. An FBX scene whose
// vertex caches and cached effect name PC2 and Maya caches plays, and the
// log names each cache read (with the channel type the cache file gave) and
// each one missing or broken.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"
#include "support/TestPaths.h"
#include "support/gpu/GoldenImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace TessTest;

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

std::string Data(const std::string& path)
{
    return ReadFile(TessTest::TestDataDir() + "/" + path);
}

// What no clean play of an FBX scene says.
const char* const kFaults[] = {"unable to load", "Object layer not found", "newNode", "importProperties",
                               "unable to copy scene node", "a scene node refers to a node outside",
                               "no reader of"};

class PlayerFbxSceneGpuTest : public ::testing::Test {
protected:
    // Plays the project to the frame, saving frame 0 too; the two frames'
    // paths ("" when the program wrote none).
    std::pair<std::string, std::string> Play(const std::string& name, const std::string& script, const Files& scenes,
                                             int frame, bool runInFolder = false)
    {
        Files files = {{"Tessarine.script", ReadPlayerData("objects/" + script)}};
        files.insert(files.end(), scenes.begin(), scenes.end());
        const std::string last =
                PlayFilesToFrame(m_folder, name, files, frame, m_output, " +automatedtestingalso 0", runInFolder);
        if (last.empty()) return {"", ""};
        const std::string first = "out-" + name + "/" + name + "-0.png";
        return {m_folder.Exists(first) ? m_folder.Disk(first) : "", last};
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerFbxSceneGpuTest, TheSkinnedBoxPlaysAsTheGoldenFramesShow)
{
    const auto [first, last] = Play("box", "fbx-box.script",
                                    {{"scenes/box.fbx", Data("fbx/skinned_box_74.fbx")},
                                     {"scenes/box_texture.png", Data("fbx/box_texture.png")}},
                                    15);
    ASSERT_FALSE(first.empty()) << m_output;
    ASSERT_FALSE(last.empty()) << m_output;
    EXPECT_TRUE(PngMatchesGolden("golden/player-fbx-box-0", first, {.tolerance = 2, .allowedPixels = 0}));
    EXPECT_TRUE(PngMatchesGolden("golden/player-fbx-box-15", last, {.tolerance = 2, .allowedPixels = 0}));
    // The rig slid half a unit right: the covered pixels' centre moved
    // right.
    const CoveredArea before = CoveredCentre(first);
    const CoveredArea after = CoveredCentre(last);
    ASSERT_GT(before.count, 0) << m_output;
    ASSERT_GT(after.count, 0) << m_output;
    EXPECT_GT(after.x, before.x + 1.0f) << m_output;
    for (const char* fault : kFaults) EXPECT_EQ(m_output.find(fault), std::string::npos) << fault << "\n" << m_output;
}

TEST_F(PlayerFbxSceneGpuTest, ABrokenFbxFileStillPlaysAndIsNamed)
{
    std::string scene = Data("fbx/skinned_box_74.fbx");
    ASSERT_GT(scene.size(), 64u);
    scene.resize(scene.size() / 3); // cut off in the middle of the objects
    const auto [first, last] = Play("broken", "fbx-box.script", {{"scenes/box.fbx", scene}}, 1);
    EXPECT_FALSE(last.empty()) << m_output;
    // The reader's reason comes first, then the file it could not load.
    const size_t refused = m_output.find("unable to load FBX file: scenes\\box.fbx");
    ASSERT_NE(refused, std::string::npos) << m_output;
    EXPECT_NE(m_output.rfind("FBX File: error", refused), std::string::npos) << m_output;
}

TEST_F(PlayerFbxSceneGpuTest, AlembicColladaAnd3dsFilesPlayThroughTheFbxScene)
{
    const auto [first, last] = Play("formats", "fbx-formats.script",
                                    {{"scenes/cube.abc", Data("alembic/cube_moving.abc")},
                                     {"scenes/box.dae", Data("collada/assimp_box.dae")},
                                     {"scenes/checker.png", Data("collada/checker.png")},
                                     {"scenes/box.3ds", Data("3ds/assimp_box.3ds")}},
                                    15);
    ASSERT_FALSE(first.empty()) << m_output;
    ASSERT_FALSE(last.empty()) << m_output;
    EXPECT_TRUE(PngMatchesGolden("golden/player-fbx-formats-0", first, {.tolerance = 2, .allowedPixels = 0}));
    EXPECT_TRUE(PngMatchesGolden("golden/player-fbx-formats-15", last, {.tolerance = 2, .allowedPixels = 0}));
    // Each scene stands in its own third of the frame (Alembic, COLLADA,
    // 3DS from the left): each third shows some of it.
    int thirds[3] = {0, 0, 0};
    for (const auto& [x, y] : CoveredPixels(last)) ++thirds[std::min(2, int(x) * 3 / 64)];
    for (int third = 0; third < 3; ++third) EXPECT_GT(thirds[third], 0) << third << "\n" << m_output;
    // The Alembic cube's transform moves 2 units along X in one second: at
    // frame 15 (half a second) the left third's cover has moved right.
    const auto leftCentre = [](const std::string& png) {
        float sum = 0.0f;
        int count = 0;
        for (const auto& [x, y] : CoveredPixels(png))
            if (int(x) * 3 / 64 == 0) {
                sum += float(x);
                ++count;
            }
        return count > 0 ? sum / float(count) : -1.0f;
    };
    const float before = leftCentre(first);
    ASSERT_GE(before, 0.0f) << m_output;
    EXPECT_GT(leftCentre(last), before + 1.0f) << m_output;
    for (const char* fault : kFaults) EXPECT_EQ(m_output.find(fault), std::string::npos) << fault << "\n" << m_output;
}

TEST_F(PlayerFbxSceneGpuTest, ATruncatedAlembicArchiveStillPlaysAndIsNamed)
{
    std::string archive = Data("alembic/cube_moving.abc");
    ASSERT_GT(archive.size(), 64u);
    archive.resize(archive.size() / 2);
    const auto [first, last] = Play("truncated", "fbx-formats.script",
                                    {{"scenes/cube.abc", archive},
                                     {"scenes/box.dae", Data("collada/assimp_box.dae")},
                                     {"scenes/checker.png", Data("collada/checker.png")},
                                     {"scenes/box.3ds", Data("3ds/assimp_box.3ds")}},
                                    1);
    EXPECT_FALSE(last.empty()) << m_output;
    EXPECT_NE(m_output.find("unable to load FBX file: scenes\\cube.abc"), std::string::npos) << m_output;
    // The other two scenes still play.
    int thirds[3] = {0, 0, 0};
    for (const auto& [x, y] : CoveredPixels(last)) ++thirds[std::min(2, int(x) * 3 / 64)];
    EXPECT_GT(thirds[1], 0) << m_output;
    EXPECT_GT(thirds[2], 0) << m_output;
}

// tests/data/fbx/cached_quads.fbx (tests/tools/make_fbx_cache_fixtures.py):
// three quads whose vertex caches name caches\wave.pc2, caches\wave_mcc.xml
// (one "mcc" file) and caches\wave_mcx.xml (one "mcx" file per frame), the
// Maya ones stored as "UserDefined" while their cache says "positions", and a
// cached effect naming the "mcx" cache; missing_caches.fbx: one quad whose
// caches name caches\missing.pc2 (not there) and caches\broken.pc2 (cut
// after two of its five samples). The library opens caches as plain files,
// never inside the project archive: they lie in the folder the player runs
// in, where the relative names lead. The engine plays no point cache: the
// quads show as the files store them.
TEST_F(PlayerFbxSceneGpuTest, PointCachesNamedByTheFileAreReadAndTheBadOnesNamed)
{
    for (const char* cache :
         {"wave.pc2", "broken.pc2", "wave_mcc.xml", "wave_mcc.mc", "wave_mcx.xml", "wave_mcxFrame1.mcx",
          "wave_mcxFrame2.mcx", "wave_mcxFrame3.mcx", "wave_mcxFrame4.mcx", "wave_mcxFrame5.mcx"})
        m_folder.Write(std::string("caches/") + cache, Data(std::string("fbx/caches/") + cache));
    const auto [first, last] = Play("caches", "fbx-caches.script",
                                    {{"cached_quads.fbx", Data("fbx/cached_quads.fbx")},
                                     {"missing_caches.fbx", Data("fbx/missing_caches.fbx")}},
                                    1, true);
    ASSERT_FALSE(last.empty()) << m_output;
    EXPECT_TRUE(PngMatchesGolden("golden/player-fbx-caches", last, {.tolerance = 2, .allowedPixels = 0}));
    // The three cached quads in the upper half (left, middle, right third),
    // the quad of the bad caches in the lower half (of the 64x36 frame).
    int above[3] = {0, 0, 0};
    int below = 0;
    for (const auto& [x, y] : CoveredPixels(last)) {
        if (y < 18) ++above[std::min(2, int(x) * 3 / 64)];
        else ++below;
    }
    for (int third = 0; third < 3; ++third) EXPECT_GT(above[third], 0) << third << "\n" << m_output;
    EXPECT_GT(below, 0) << m_output;

    const char* const records[] = {
            "point cache caches\\wave.pc2 read for \"quad_pc2_cache0\": channel \"wave\", Positions, 12 values",
            "point cache caches\\wave_mcc.xml read for \"quad_mcc_cache0\": channel \"wave\", Positions, 12 values",
            "point cache caches\\wave_mcx.xml read for \"quad_mcx_cache0\": channel \"wave\", Positions, 12 values",
            "point cache caches\\wave_mcx.xml read for \"drops\"",
            "unable to open point cache caches\\missing.pc2 for \"quad_lost_cache0\": Cache file not found: ",
            "unable to read point cache caches\\broken.pc2 for \"quad_lost_cache1\""};
    for (const char* record : records)
        EXPECT_NE(m_output.find(record), std::string::npos) << record << "\n" << m_output;
    for (const char* fault : kFaults) EXPECT_EQ(m_output.find(fault), std::string::npos) << fault << "\n" << m_output;
}

} // namespace
