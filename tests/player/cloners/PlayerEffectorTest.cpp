// A "Plain Effector" in a played document: the program builds the node
// type (no "unable to create effect" record for its class) and places its
// run-time effector in the scene graph, so a "Shape 3D" box below it
// follows the effector's own transform. The effector's values act on clone
// records only: its "Effector Transform" lift does not move the box.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

class PlayerEffectorPeerGpuTest : public ::testing::Test {
protected:
    // The covered pixels' mean column and row, and their count.
    struct Cover {
        double x = -1, y = -1;
        int count = 0;
    };
    Cover Play(const std::string& name, const std::string& x, const std::string& lift)
    {
        const std::string document =
            ReplaceAll(ReplaceAll(ReadPlayerData("plain-effector-parent.script"), "@X@", x), "@LIFT@", lift);
        std::string output;
        const std::string png = PlayToFrame(m_folder, name, document, 3, output);
        EXPECT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("unable to create effect"), std::string::npos) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        Cover c;
        if (png.empty()) return c;
        double sx = 0, sy = 0;
        for (const auto& [px, py] : CoveredPixels(png, Rgb{51, 102, 204}, 2)) {
            sx += px;
            sy += py;
            ++c.count;
        }
        if (c.count) c = Cover{sx / c.count, sy / c.count, c.count};
        return c;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

TEST_F(PlayerEffectorPeerGpuTest, ABoxBelowAPlainEffectorFollowsTheEffectorsTransform)
{
    const Cover centred = Play("effector-centred", "0", "0");
    const Cover lifted = Play("effector-lifted", "0", "2");
    const Cover moved = Play("effector-moved", "1.5", "2");
    ASSERT_GT(centred.count, 50);
    ASSERT_GT(lifted.count, 50);
    ASSERT_GT(moved.count, 50);
    EXPECT_NEAR(centred.x, 32.0, 2.0);
    EXPECT_NEAR(lifted.y, centred.y, 0.5) << "the effector's lift is for clones, not children";
    EXPECT_NEAR(lifted.x, centred.x, 0.5);
    EXPECT_GT(moved.x - centred.x, 6.0) << "moved right with the effector";
    EXPECT_NEAR(moved.y, centred.y, 1.0);
}

} // namespace
