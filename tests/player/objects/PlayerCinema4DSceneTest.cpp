// A Cinema 4D scene played through the real program: the project carries a
// .c4d written by the Python writer (tests/tools/c4d_scene.py: a red and a
// green cube under a null, an omni light; the red cube's x keyed from -1.5
// to 0.5 over the first second, the green cube's heading keyed a half right
// angle) and a document whose "Imported 3D Scene" shows it before the
// document's camera, with the scene's light. Frames 0 and 30 (one second)
// against golden images, and a clean log; a project whose .c4d is broken
// still plays and says which file it could not load.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"
#include "support/TestPaths.h"
#include "support/gpu/GoldenImage.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

class PlayerCinema4DSceneGpuTest : public ::testing::Test {
protected:
    // Plays the project with the scene file's bytes to frame 30, saving
    // frame 0 too; the frames' paths ("" when the program wrote none).
    std::pair<std::string, std::string> Play(const std::string& name, const std::string& sceneBytes)
    {
        const std::string last = PlayFilesToFrame(m_folder, name,
                                                  {{"Tessarine.script", ReadPlayerData("objects/c4d-cubes.script")},
                                                   {"scenes/cubes.c4d", sceneBytes}},
                                                  30, m_output, " +automatedtestingalso 0");
        if (last.empty()) return {"", ""};
        const std::string first = m_folder.Disk("out-" + name + "/" + name + "-0.png");
        return {m_folder.Exists("out-" + name + "/" + name + "-0.png") ? first : "", last};
    }

    std::string WrittenScene()
    {
        const std::string path = m_folder.Disk("cubes.c4d");
        RunCommand("/usr/bin/python3 " + TessTest::SourceDir() + "/tests/tools/c4d_scene.py cubes " + ShellQuote(path));
        return ReadFile(path);
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerCinema4DSceneGpuTest, TheKeyedCubesPlayAsTheGoldenFramesShow)
{
    const std::string scene = WrittenScene();
    ASSERT_FALSE(scene.empty());
    const auto [first, last] = Play("cubes", scene);
    ASSERT_FALSE(first.empty()) << m_output;
    ASSERT_FALSE(last.empty()) << m_output;
    EXPECT_TRUE(PngMatchesGolden("golden/player-c4d-cubes-0", first, {.tolerance = 2, .allowedPixels = 0}));
    EXPECT_TRUE(PngMatchesGolden("golden/player-c4d-cubes-30", last, {.tolerance = 2, .allowedPixels = 0}));
    // The red cube moved 2 units to the right: its covered pixels' centre
    // moved right, the green cube's stayed.
    const CoveredArea before = CoveredCentre(first);
    const CoveredArea after = CoveredCentre(last);
    EXPECT_GT(after.x, before.x) << m_output;
    for (const char* fault : {"unable to load", "Object layer not found", "newNode", "importProperties",
                              "unable to copy scene node", "a scene node refers to a node outside"})
        EXPECT_EQ(m_output.find(fault), std::string::npos) << fault << "\n" << m_output;
}

TEST_F(PlayerCinema4DSceneGpuTest, ABrokenSceneFileStillPlaysAndIsNamed)
{
    std::string scene = WrittenScene();
    ASSERT_GT(scene.size(), 64u);
    scene.resize(scene.size() / 2); // cut off in the middle of the objects
    const auto [first, last] = Play("broken", scene);
    EXPECT_FALSE(last.empty()) << m_output;
    EXPECT_NE(m_output.find("unable to load c4d file: "), std::string::npos) << m_output;
}

} // namespace
