// "Final Gathering" in a played deferred document (64 x 36): a floor of
// albedo (0.8, 0.6, 0.4) with a small block on it, lit by one lamp on the
// block's left, gathered with shadow rays through the linked objects. The
// same document without the node is the reference of the unshadowed
// Lambert light (the deferred renderer lights the lamp the same way, without
// shadows): the gathered floor matches it in the open, is black in the
// block's shadow, and pixels without a surface keep the background.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

class PlayerFinalGatheringGpuTest : public ::testing::Test {
protected:
    PlayedFrame Play(const std::string& name, const std::string& document)
    {
        std::string output;
        const std::string png = PlayToFrame(m_folder, name, document, 3, output);
        EXPECT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        EXPECT_EQ(output.find("shader error"), std::string::npos) << output;
        return ReadPlayedFrame(png);
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

TEST_F(PlayerFinalGatheringGpuTest, TheFloorIsLitInTheOpenAndDarkInTheBlocksShadow)
{
    // "Num Bounces" 20 is kept as 16; the bounces add nothing to direct light.
    const std::string document =
            ReplaceAll(ReadPlayerData("postfx3d/final-gathering-floor.script"), "@BOUNCES@", "20");
    const std::string nodeLink = "<ChildLink guid=\"6f2b8d31-4c5e-4f60-8b7c-8d9e0fa10007\" subNodeId=\"\"/>";
    ASSERT_NE(document.find(nodeLink), std::string::npos);
    const PlayedFrame gathered = Play("gathered", document);
    const PlayedFrame plain = Play("plain", Replace(document, nodeLink, ""));
    ASSERT_EQ(gathered.width, 64);
    ASSERT_EQ(plain.width, 64);
    // The open floor, left of the block, near and far.
    for (const auto& [x, y] : {std::pair{12, 26}, std::pair{20, 26}, std::pair{28, 25}, std::pair{45, 27}}) {
        const Rgb lit = plain.At(x, y);
        EXPECT_GT(lit.r, 20) << x << "," << y;
        ExpectRgbNear(gathered.At(x, y), lit, 3, "open floor at " + std::to_string(x) + "," + std::to_string(y));
    }
    // The block's shadow on the floor to its right.
    for (const int x : {33, 35}) {
        EXPECT_GT(plain.At(x, 25).r, 60) << "unshadowed floor at " << x;
        ExpectRgbNear(gathered.At(x, 25), {0, 0, 0}, 2, "shadow at " + std::to_string(x));
    }
    // No surface: the background stays.
    ExpectRgbNear(gathered.At(2, 10), {0, 0, 102}, 1, "background");
}

} // namespace
