// Rigid bodies in played documents. "Rigid Body Solver Test" at frame 120
// (4 s): its 27 boxes, drawn in their normal colours, lie on the ground
// below the camera's horizon and the air where they started is empty.
// Cloned boxes under a "Rigid Body Effector" fall from y = 4 onto the
// ground; without gravity they stay where the cloner put them.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/gpu/GoldenImage.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

bool IsBackground(const Rgb& c) { return c.r >= 0 && c.r < 8 && c.g < 8 && c.b < 8; }

class PlayerRigidBodyGpuTest : public ::testing::Test {
protected:
    std::string Play(const std::string& name, const std::string& document, int frame)
    {
        const std::string png = PlayToFrame(m_folder, name, document, frame, m_output);
        EXPECT_FALSE(png.empty()) << name << "\n" << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << name << "\n" << m_output;
        EXPECT_EQ(m_output.find("unable to create effect"), std::string::npos) << name << "\n" << m_output;
        return png;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerRigidBodyGpuTest, TheTestSceneRestsOnTheGround)
{
    const std::string png = Play("solver", ReadPlayerData("fields/rigid-body-solver.script"), 120);
    ASSERT_FALSE(png.empty());
    EXPECT_TRUE(PngMatchesGolden("golden/player-rigid-body-solver", png, {.tolerance = 3, .allowedPixels = 12}));
}

TEST_F(PlayerRigidBodyGpuTest, ClonedBoxesFallOntoTheGround)
{
    const std::string document = ReadPlayerData("fields/rigid-body-clones.script");
    // Seen from z = -6 with 90 degrees of view: y = 0 is the middle row and
    // 6 units above it the top row; the boxes are 2 units wide, 4 apart
    // (the right one, lit from the left, is too dark to tell).
    const auto at = [](const PlayedFrame& f, float x, float y) {
        const float perUnit = float(f.height) / 12.0f;
        return f.At(int(float(f.width) * 0.5f + x * perUnit), int(float(f.height) * 0.5f - y * perUnit));
    };
    {
        const PlayedFrame frame = ReadPlayedFrame(Play("falling", ReplaceAll(document, "@GRAVITY@", "10"), 60));
        ASSERT_GT(frame.width, 0);
        for (float x : {-4.0f, 0.0f}) {
            EXPECT_FALSE(IsBackground(at(frame, x, 1.0f))) << "a box on the ground at x = " << x;
            EXPECT_TRUE(IsBackground(at(frame, x, 4.5f))) << "nothing left up where it started at x = " << x;
            EXPECT_TRUE(IsBackground(at(frame, x, -1.5f))) << "nothing sank below the ground at x = " << x;
        }
    }
    {
        const PlayedFrame frame = ReadPlayedFrame(Play("floating", ReplaceAll(document, "@GRAVITY@", "0"), 60));
        ASSERT_GT(frame.width, 0);
        for (float x : {-4.0f, 0.0f}) {
            EXPECT_FALSE(IsBackground(at(frame, x, 4.0f))) << "without gravity the box stays at x = " << x;
            EXPECT_TRUE(IsBackground(at(frame, x, 1.0f))) << x;
        }
    }
}

} // namespace
