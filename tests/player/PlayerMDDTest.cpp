// A point cache played through the real program: the project archive
// carries a square OBJ model, an MDD file written the way LightWave writes
// it and a document whose MDD deformer node hangs below the object node.
// The cache holds the square left of the centre until 0.2 s and right of it
// from 0.3 s: the frame's covered pixels, read by ImageMagick, sit left at
// the third frame and right at the sixteenth (frames are 1/30 s apart when
// testing). A cache that is shorter than its counts, or whose counts
// overflow, is refused with a log line and the square stays at rest in the
// middle.
#include "PlayerTestSupport.h"

#include "support/MddBytes.h"
#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

constexpr int kSize = 64; // asked for; the player keeps its 16:9 frame

const char* const kQuad = "v -0.5 -0.5 0\nv 0.5 -0.5 0\nv 0.5 0.5 0\nv -0.5 0.5 0\nf 1 2 3 4\n";

// The square's four corners moved to x + dx, in the OBJ's point order.
std::vector<float> Square(float dx)
{
    return {-0.5f + dx, -0.5f, 0.0f, 0.5f + dx, -0.5f, 0.0f, 0.5f + dx, 0.5f, 0.0f, -0.5f + dx, 0.5f, 0.0f};
}

std::string LeftThenRight()
{
    std::vector<float> values;
    for (float dx : {-1.5f, -1.5f, 1.5f, 1.5f}) {
        const std::vector<float> square = Square(dx);
        values.insert(values.end(), square.begin(), square.end());
    }
    return MddBytes(4, 4, {0.0f, 0.2f, 0.3f, 10.0f}, values);
}

// Covered pixels (not the magenta background) left and right of the
// frame's middle column.
struct Coverage {
    int left = 0;
    int right = 0;
};

class PlayerMDDPeerGpuTest : public ::testing::Test {
protected:
    // The frame's path, "" when the program failed or wrote none.
    std::string Play(const std::string& name, const std::string& mdd, int frame)
    {
        const std::string archive = ZipPlayerProject(
                m_folder, name + ".zip",
                {{"Tessarine.script", ReadPlayerData("mdd-object.script")}, {"quad.obj", kQuad}, {"quad.mdd", mdd}});
        const std::string out = "out-" + name;
        m_output = ShellOutput("env -u DISPLAY -u WAYLAND_DISPLAY " TESS_PLAYER_PROGRAM " +nosetup 1 +document " +
                               ShellQuote(archive) + " +automatedtesting " + std::to_string(frame) + " " +
                               ShellQuote(m_folder.Disk(out)) + " +width " + std::to_string(kSize) + " +height " +
                               std::to_string(kSize) + " 2>&1; echo \"exit=$?\"");
        if (m_output.find("exit=0") == std::string::npos || !m_folder.Exists(out + "/" + name + ".png")) return "";
        return m_folder.Disk(out + "/" + name + ".png");
    }

    static Coverage Covered(const std::string& png)
    {
        std::istringstream lines(ShellOutput("convert " + ShellQuote(png) + " -depth 8 txt:-"));
        std::string line;
        Coverage coverage;
        while (std::getline(lines, line)) {
            int x = 0, y = 0;
            if (line.empty() || line[0] == '#' || std::sscanf(line.c_str(), "%d,%d:", &x, &y) != 2) continue;
            if (line.find("#FF00FF") != std::string::npos) continue;
            (x < kSize / 2 ? coverage.left : coverage.right) += 1;
        }
        return coverage;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerMDDPeerGpuTest, TheSquareMovesAsTheCacheSays)
{
    // The player frames 64 x 36 pixels: at 10.5 units with zoom 3.2 a unit
    // square spans about 6 x 6 of them.
    const std::string early = Play("early", LeftThenRight(), 2);
    ASSERT_FALSE(early.empty()) << m_output;
    EXPECT_EQ(m_output.find("Mismatched vertex count"), std::string::npos) << m_output;
    const Coverage left = Covered(early);
    EXPECT_GT(left.left, 20) << m_output;
    EXPECT_EQ(left.right, 0);

    const std::string late = Play("late", LeftThenRight(), 15);
    ASSERT_FALSE(late.empty()) << m_output;
    const Coverage right = Covered(late);
    EXPECT_EQ(right.left, 0);
    EXPECT_GT(right.right, 20);
    EXPECT_NEAR(right.right, left.left, 8) << "the same square, moved";
}

TEST_F(PlayerMDDPeerGpuTest, BrokenCachesAreRefusedAndTheModelStaysAtRest)
{
    const std::string whole = LeftThenRight();
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"truncated", whole.substr(0, whole.size() - 4)},
        // 65536 x 65536 points x 12 bytes wraps a 32-bit size to nothing.
        {"oversized", MddBytes(65536, 65536, std::vector<float>(4, 0.0f), {})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string png = Play(c.name, c.bytes, 15);
        ASSERT_FALSE(png.empty()) << m_output;
        EXPECT_NE(m_output.find("unable to load MDD file: quad.mdd"), std::string::npos) << m_output;
        const Coverage rest = Covered(png);
        // Centred: half on each side.
        EXPECT_GT(rest.left, 10);
        EXPECT_NEAR(rest.left, rest.right, 6);
    }
}

} // namespace
