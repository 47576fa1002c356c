// A Cinema 4D fracture object played through the real program: the project
// carries a .c4d written by the Python writer (tests/tools/c4d_scene.py: a
// red and a green cube as the pieces of a fracture object, and a plain
// effector moving by 100 units along x, at a scene scale of 0.01). When the
// fracture names the effector, its pieces become a fracture node's object
// pieces and each one is drawn one unit further right; when it names
// nothing, the pieces stay one merged object where the file puts them.
// The same writer's cloner scene plays a grid cloner of a cube, lifted by a
// plain effector, beside a cloner of no clones; its document
// (cloners/c4d-cloner-and-trail.script) also clones green boxes along the
// path a "Node Trail" recorded of a null keyed from x = -3 to 3 at y = -2.5.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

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
    PlayedFrame Play(const std::string& scene, const std::string& document = "objects/c4d-cubes.script",
                     int frame = 3)
    {
        const std::string path = m_folder.Disk(scene + ".c4d");
        RunCommand("/usr/bin/python3 " + TessTest::SourceDir() + "/tests/tools/c4d_scene.py " + scene + " "
                   + ShellQuote(path));
        const std::string bytes = ReadFile(path);
        EXPECT_FALSE(bytes.empty()) << scene;
        const std::string png = PlayFilesToFrame(m_folder, scene,
                                                 {{"Tessarine.script", ReadPlayerData(document)},
                                                  {"scenes/cubes.c4d", bytes}},
                                                 frame, m_output);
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

// Runs of neighbouring columns holding pixels of a colour: first and last
// column, mean row of their pixels.
struct ColumnRun {
    int first = 0, last = 0;
    double row = 0;
    double Centre() const { return 0.5 * (first + last); }
    int Width() const { return last - first + 1; }
};

template <class Colour>
std::vector<ColumnRun> ColumnRuns(const PlayedFrame& frame, Colour of)
{
    std::vector<ColumnRun> runs;
    bool open = false;
    double rows = 0;
    int pixels = 0;
    for (int x = 0; x < frame.width; ++x) {
        int here = 0;
        for (int y = 0; y < frame.height; ++y) {
            if (of(frame.At(x, y))) {
                ++here;
                rows += y;
            }
        }
        if (here && !open) runs.push_back({x, x, 0});
        if (here) {
            runs.back().last = x;
            pixels += here;
            runs.back().row = rows / pixels;
        } else {
            rows = 0;
            pixels = 0;
        }
        open = here > 0;
    }
    return runs;
}

TEST_F(PlayerFractureScenePeerGpuTest, ClonersPlayAGridMovedByItsEffectorAndBoxesAlongANodeTrail)
{
    const PlayedFrame frame = Play("cloner", "cloners/c4d-cloner-and-trail.script", 30);
    ASSERT_GT(frame.width, 0);
    // The frame's centre; the camera's zoom applies to its height.
    const double cx = 0.5 * frame.width, cy = 0.5 * frame.height;
    {
        // Clone To Spline of five boxes on the trail: at u = 0, 0.2 ...
        // 0.8 of the recorded path, the first on its start.
        SCOPED_TRACE("clones on a node trail");
        const double unit = frame.height * 0.5 * 3.2 / 10.0; // pixels a unit at the boxes' depth
        const double row = cy + 2.5 * unit;
        const std::vector<ColumnRun> boxes =
                ColumnRuns(frame, [](const Rgb& c) { return c.g > 150 && c.r < 60 && c.b < 60; });
        std::vector<double> centres;
        for (const ColumnRun& box : boxes) {
            centres.push_back(box.Centre());
            EXPECT_NEAR(box.row + 0.5, row, 0.3 * unit) << "a box on the path's row";
        }
        ASSERT_EQ(centres.size(), 5u);
        EXPECT_NEAR(centres[0] + 0.5, cx - 3.0 * unit, 1.5) << "the first box on the path's start";
        for (size_t i = 1; i < centres.size(); ++i)
            EXPECT_NEAR(centres[i] - centres[i - 1], 1.2 * unit, 1.5) << "a fifth of the path apart, box " << i;
    }
    EXPECT_NE(m_output.find("cloner \"Empty Cloner\" makes no clones"), std::string::npos) << m_output;
    const std::vector<ColumnRun> runs =
            ColumnRuns(frame, [](const Rgb& c) { return c.r > 100 && c.g < 60 && c.b < 60; });
    ASSERT_EQ(runs.size(), 3u) << "three clones of the one cube";
    // The cube is 100 units wide and the grid 600 units: at any scene
    // scale the clones stand three cube widths apart, centred on the
    // cloner, and the effector lifts them by one and a half cube widths.
    const double cube = runs[1].Width();
    ASSERT_GT(cube, 3.0);
    EXPECT_NEAR(runs[1].Centre() + 0.5, cx, 1.0);
    for (int side : {0, 2}) {
        SCOPED_TRACE(side);
        EXPECT_NEAR(std::abs(runs[size_t(side)].Centre() - runs[1].Centre()) / cube, 3.0, 0.6);
        EXPECT_NEAR((cy - 0.5 - runs[size_t(side)].row) / cube, 1.5, 0.4) << "lifted by the effector";
    }
    EXPECT_NEAR((cy - 0.5 - runs[1].row) / cube, 1.5, 0.4) << "lifted by the effector";
    // The cube is one unit wide at the scene scale of 0.01 (its face a
    // little nearer than the cloner's centre).
    EXPECT_NEAR(cube, frame.height * 0.5 * 3.2 / 9.5, 1.5);
}

} // namespace
