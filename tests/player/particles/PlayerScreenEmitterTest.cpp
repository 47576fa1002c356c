// "Screen Emitter" in a played document: a deferred layer draws a box (its
// albedo green, drawn black without lights) over the magenta background; a
// screen emitter below a "Particle Root" of 256 particles captures the
// layer after the main pass and gives birth on the box's pixels, pushing
// them out of the surface along its normals ("Emission Velocity Normal
// Direction" 1) with an alpha of 1; a "Velocity Affector" of amount 0 sits
// beside it and a "Point Renderer" draws the dots. With the emitter inactive the frame
// shows the box alone; active, dots appear, and only where the box is
// (births on its pixels, moved a few pixels at most).
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

using namespace TessTest;

namespace {

TEST(PlayerScreenEmitterPeerGpuTest, DotsAppearOnTheDrawnBox)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string frames[2];
    for (int active = 0; active < 2; ++active) {
        SCOPED_TRACE(active);
        const std::string name = active ? "active" : "inactive";
        const std::string document =
            ReplaceAll(ReadPlayerData("screen-emitter-box.script"), "@ACTIVE@", std::to_string(active));
        std::string output;
        frames[active] = PlayToFrame(folder, name, document, 8, output);
        ASSERT_FALSE(frames[active].empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    }
    // The box alone.
    const auto box = CoveredPixels(frames[0]);
    ASSERT_GT(box.size(), 50u) << "the box is drawn";
    int minX = 1 << 20, maxX = -1, minY = 1 << 20, maxY = -1;
    for (const auto& [x, y] : box) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    // The dots: what changed with the emitter active.
    const auto before = ReadFramePixels(frames[0]);
    const auto after = ReadFramePixels(frames[1]);
    ASSERT_EQ(before.size(), after.size());
    int dots = 0, onTheBox = 0;
    constexpr int kReach = 3; // pixels a birth moves out of the surface by frame 8
    for (size_t i = 0; i < before.size(); ++i) {
        if (RgbNear(before[i].colour, after[i].colour, 0)) continue;
        ++dots;
        const int x = after[i].x, y = after[i].y;
        onTheBox += x >= minX && x <= maxX && y >= minY && y <= maxY;
        EXPECT_TRUE(x >= minX - kReach && x <= maxX + kReach && y >= minY - kReach && y <= maxY + kReach)
            << x << "," << y << " beyond the box " << minX << ".." << maxX << " x " << minY << ".." << maxY;
    }
    EXPECT_GE(dots, 40) << "births on the box's pixels";
    EXPECT_GE(onTheBox, 20) << "dots over the box's face";
}

} // namespace
