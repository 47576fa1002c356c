// A Cinema 4D fracture object played through the real program: the project
// carries a .c4d written by the Python writer (tests/tools/c4d_scene.py: a
// red and a green cube as the pieces of a fracture object, and a plain
// effector moving by 100 units along x, at a scene scale of 0.01). When the
// fracture names the effector, its pieces become a fracture node's object
// pieces and each one is drawn one unit further right; when it names
// nothing, the pieces stay one merged object where the file puts them.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

// The mean column and row of the frame's pixels of one colour.
struct FracturePieceArea {
    double x = -1, y = -1;
    int count = 0;
};

FracturePieceArea FracturePieceCentre(const PlayedFrame& frame, bool red)
{
    FracturePieceArea area;
    double sx = 0, sy = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const Rgb c = frame.At(x, y);
            const int own = red ? c.r : c.g, other = red ? c.g : c.r;
            if (own > 100 && other < 60 && c.b < 60) {
                sx += x;
                sy += y;
                ++area.count;
            }
        }
    if (area.count) area = {sx / area.count, sy / area.count, area.count};
    return area;
}

class PlayerFractureScenePeerGpuTest : public ::testing::Test {
protected:
    PlayedFrame Play(const std::string& scene)
    {
        const std::string path = m_folder.Disk(scene + ".c4d");
        RunCommand("/usr/bin/python3 " + TessTest::SourceDir() + "/tests/tools/c4d_scene.py " + scene + " "
                   + ShellQuote(path));
        const std::string bytes = ReadFile(path);
        EXPECT_FALSE(bytes.empty()) << scene;
        const std::string png = PlayFilesToFrame(m_folder, scene,
                                                 {{"Tessarine.script", ReadPlayerData("objects/c4d-cubes.script")},
                                                  {"scenes/cubes.c4d", bytes}},
                                                 3, m_output);
        EXPECT_FALSE(png.empty()) << m_output;
        for (const char* fault : {"unable to load", "Object layer not found", "newNode", "unable to copy scene node"})
            EXPECT_EQ(m_output.find(fault), std::string::npos) << fault << "\n" << m_output;
        return ReadPlayedFrame(png);
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerFractureScenePeerGpuTest, AFractureNamingAnEffectorHasItsPiecesMoved)
{
    const PlayedFrame merged = Play("fracture-unlinked");
    const PlayedFrame moved = Play("fracture");
    ASSERT_GT(merged.width, 0);
    ASSERT_GT(moved.width, 0);
    for (bool red : {true, false}) {
        SCOPED_TRACE(red ? "red piece" : "green piece");
        const FracturePieceArea before = FracturePieceCentre(merged, red);
        const FracturePieceArea after = FracturePieceCentre(moved, red);
        ASSERT_GT(before.count, 10);
        ASSERT_GT(after.count, 10);
        // One unit at 10 units from a camera of zoom 3.2 is about 6 pixels
        // of a 64 pixel frame.
        EXPECT_GT(after.x - before.x, 4.0);
        EXPECT_LT(after.x - before.x, 8.0);
        EXPECT_NEAR(after.y, before.y, 0.75);
        EXPECT_NEAR(after.count, before.count, before.count * 0.35) << "the same piece, moved";
    }
}

} // namespace
