// A "Cloner" in played documents. A 3 x 3 grid (6 units wide, seen from 6
// units away through a 90 degree vertical field of view) in spawn mode
// "Iterate" over a red and a blue box (1 unit wide): the nine predicted centres are lit,
// red and blue alternating by clone index, the gaps between them show the
// background, and a "Plain Effector" linked through "Effectors" lifts every
// clone. A "Random Cloner" over the same boxes lays its clones out the same
// way at frames 10 and 11. A document of cloners with bad counts plays to
// the end, says what it did with them, and draws the few clones they still
// ask for. A cloner asked for three billion clones on a ring of radius 1,000
// draws the 262,144 it is clamped to: the arc in view is one unbroken bar.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>
#include <string>

using namespace TessTest;

namespace {

enum class ClonerPixel { kBackground, kRed, kBlue, kOther };

ClonerPixel ClassifyClonerPixel(const Rgb& c)
{
    if (c.r < 0) return ClonerPixel::kOther;
    if (c.r < 12 && c.g < 12 && c.b < 12) return ClonerPixel::kBackground;
    // Shaded faces keep their hue: the box's own channel well above the others.
    if (c.r >= 12 && c.r > 2 * std::max(c.g, c.b) + 6) return ClonerPixel::kRed;
    if (c.b >= 12 && c.b > 2 * std::max(c.g, c.r) + 6) return ClonerPixel::kBlue;
    return ClonerPixel::kOther;
}

class PlayerClonerPeerGpuTest : public ::testing::Test {
protected:
    PlayedFrame PlayGrid(const std::string& name, const std::string& lift)
    {
        std::string document = ReadPlayerData("cloner-grid.script");
        document = ReplaceAll(document, "@LIFT@", lift);
        document = ReplaceAll(document, "@MODE@", "1");
        document = ReplaceAll(document, "@NUMCLONES@", "5");
        document = ReplaceAll(document, "@COUNTX@", "3");
        std::string output;
        const std::string png = PlayToFrame(m_folder, name, document, 3, output);
        EXPECT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("unable to create effect"), std::string::npos) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        return ReadPlayedFrame(png);
    }

    // Where a point of the plane z = 0 lands: 6 units from the camera, a
    // field of view of 90 degrees spans 12 units of height.
    static std::pair<int, int> Project(const PlayedFrame& f, float x, float y)
    {
        const float halfHeight = 6.0f, halfWidth = 6.0f * float(f.width) / float(f.height);
        const float px = float(f.width) * 0.5f * (1.0f + x / halfWidth);
        const float py = float(f.height) * 0.5f * (1.0f - y / halfHeight);
        return {int(px), int(py)};
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

TEST_F(PlayerClonerPeerGpuTest, AGridOfClonesAlternatesItsChildrenAndFollowsTheEffectors)
{
    for (const auto& [name, lift] : {std::pair<const char*, float>{"grid", 0.0f}, {"grid-lifted", 1.5f}}) {
        SCOPED_TRACE(name);
        const PlayedFrame frame = PlayGrid(name, std::to_string(lift));
        ASSERT_GT(frame.width, 0);
        for (int t = 0; t < 9; ++t) {
            const float x = -3.0f + 3.0f * float(t % 3), y = -3.0f + 3.0f * float(t / 3) + lift;
            const auto [px, py] = Project(frame, x, y);
            const ClonerPixel expected = t % 2 == 0 ? ClonerPixel::kRed : ClonerPixel::kBlue;
            EXPECT_EQ(ClassifyClonerPixel(frame.At(px, py)), expected)
                << "clone " << t << " at (" << px << ", " << py << ") " << frame.At(px, py);
            if (t % 3 < 2) {
                const auto [gx, gy] = Project(frame, x + 1.5f, y);
                EXPECT_EQ(ClassifyClonerPixel(frame.At(gx, gy)), ClonerPixel::kBackground)
                    << "gap right of clone " << t << " at (" << gx << ", " << gy << ")";
            }
            if (t < 6) {
                const auto [gx, gy] = Project(frame, x, y + 1.5f);
                EXPECT_EQ(ClassifyClonerPixel(frame.At(gx, gy)), ClonerPixel::kBackground)
                    << "gap above clone " << t << " at (" << gx << ", " << gy << ")";
            }
        }
    }
}

TEST_F(PlayerClonerPeerGpuTest, CoincidentClonesShowTheBoxDrawnLast)
{
    // The iterative mode without a turn or scale of its own puts every
    // clone at the first one's place: the red and blue boxes (one draw of
    // clones each) meet at equal depth, where the later draw's fragment
    // stays over the earlier one's, whichever of its own clones come first
    // (five clones end on a red one, six on a blue one).
    for (const char* count : {"5", "6"}) {
        SCOPED_TRACE(count);
        std::string document = ReadPlayerData("cloner-grid.script");
        document = ReplaceAll(document, "@LIFT@", "0");
        document = ReplaceAll(document, "@MODE@", "0");
        document = ReplaceAll(document, "@NUMCLONES@", count);
        document = ReplaceAll(document, "@COUNTX@", "3");
        std::string output;
        const std::string png = PlayToFrame(m_folder, std::string("coincident-") + count, document, 3, output);
        ASSERT_FALSE(png.empty()) << output;
        const PlayedFrame frame = ReadPlayedFrame(png);
        const auto [px, py] = Project(frame, 0.0f, 0.0f);
        EXPECT_EQ(ClassifyClonerPixel(frame.At(px, py)), ClonerPixel::kRed) << frame.At(px, py);
    }
}

TEST_F(PlayerClonerPeerGpuTest, ARandomClonerKeepsItsLayoutFromFrameToFrame)
{
    const std::string document = ReplaceAll(ReplaceAll(ReadPlayerData("random-cloner.script"), "@NUMCLONES@", "20"),
                                            "@LIFT@", "0");
    PlayedFrame frames[2];
    for (int i = 0; i < 2; ++i) {
        std::string output;
        const std::string name = "random-" + std::to_string(10 + i);
        const std::string png = PlayToFrame(m_folder, name, document, 10 + i, output);
        ASSERT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("unable to create effect"), std::string::npos) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        frames[i] = ReadPlayedFrame(png);
    }
    ASSERT_EQ(frames[0].pixels.size(), frames[1].pixels.size());
    int red = 0, blue = 0, differing = 0;
    for (size_t i = 0; i < frames[0].pixels.size(); ++i) {
        const Rgb& a = frames[0].pixels[i].colour;
        differing += RgbNear(a, frames[1].pixels[i].colour, 2) ? 0 : 1;
        red += ClassifyClonerPixel(a) == ClonerPixel::kRed;
        blue += ClassifyClonerPixel(a) == ClonerPixel::kBlue;
    }
    EXPECT_EQ(differing, 0) << "the same layout at frames 10 and 11";
    EXPECT_GT(red, 10) << "clones of the red box";
    EXPECT_GT(blue, 10) << "clones of the blue box";
}

TEST_F(PlayerClonerPeerGpuTest, BadCountsAreReportedAndTheFrameIsWritten)
{
    std::string output;
    const std::string png = PlayToFrame(m_folder, "bad-counts", ReadPlayerData("cloner-bad-counts.script"), 3, output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    EXPECT_NE(output.find("node \"A Billion\": \"Num Clones\" 1000000000 asks for more clones than the 262144 a "
                          "cloner draws; clamped to 262144 clones"),
              std::string::npos)
            << output;
    EXPECT_NE(output.find("node \"Overflowing Grid\": \"Grid Count X x Y x Z\" 1e+27 asks for more clones"),
              std::string::npos)
            << output;
    EXPECT_NE(output.find("has no children to clone"), std::string::npos) << output;
    // The billion cut to 262,144 from clone 262,140 on: four clones on the
    // ring's top, 1 unit up.
    const PlayedFrame frame = ReadPlayedFrame(png);
    const auto [px, py] = Project(frame, 0.0f, 1.0f);
    EXPECT_EQ(ClassifyClonerPixel(frame.At(px, py)), ClonerPixel::kRed) << frame.At(px, py);
    const auto [cx, cy] = Project(frame, 0.0f, -1.0f);
    EXPECT_EQ(ClassifyClonerPixel(frame.At(cx, cy)), ClonerPixel::kBackground) << frame.At(cx, cy);
}

TEST_F(PlayerClonerPeerGpuTest, AClonerClampedToItsLimitDrawsEveryClone)
{
    // The ring's top lies across the view: with 262,144 clones its boxes
    // (0.5 wide) stand 0.024 apart and make one bar across the frame, a
    // thin band of rows with the background above and below it; a few
    // thousand clones would leave gaps along it.
    std::string output;
    const std::string png = PlayToFrame(m_folder, "large-ring", ReadPlayerData("cloner-large-ring.script"), 3, output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    EXPECT_NE(output.find("node \"Three Billion\": \"Num Clones\" 3000000000 asks for more clones than the 262144 a "
                          "cloner draws; clamped to 262144 clones"),
              std::string::npos)
            << output;
    const PlayedFrame frame = ReadPlayedFrame(png);
    ASSERT_GT(frame.width, 0);
    std::vector<int> redInRow(size_t(frame.height), 0);
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) redInRow[size_t(y)] += ClassifyClonerPixel(frame.At(x, y)) == ClonerPixel::kRed;
    const int full = int(std::max_element(redInRow.begin(), redInRow.end()) - redInRow.begin());
    EXPECT_EQ(redInRow[size_t(full)], frame.width) << "the bar has gaps";
    int band = 0;
    for (int y = 0; y < frame.height; ++y) {
        if (redInRow[size_t(y)] > 0) ++band;
        if (std::abs(y - full) > 6) {
            EXPECT_EQ(redInRow[size_t(y)], 0) << "row " << y;
        }
    }
    EXPECT_LE(band, 6);
}

} // namespace
