// The tiles, cells and plasma generators of a played document: each one,
// previewed in its turn over the view (64 x 36 for +width 64 +height 64,
// the generators' own size, so that a texel is a pixel), fills the frame
// with its pattern, pixel for pixel as the CPU references draw it (within
// the 8-bit frame's rounding; the plasma's sines add llvmpipe's own error).
#include "PlayerTestSupport.h"

#include "fwd/generators/ProceduralGeneratorReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

using namespace Tessarine;
using namespace TessTest;
namespace Pat = TessTest::ProceduralGeneratorReference;

namespace {

// The document with the named generator previewed. (The others carry no
// preview property at all: switching one node's preview, even off, turns
// its peers' previews off as the document loads.)
std::string ProcPreviewOnly(const std::string& document, const std::string& name)
{
    const std::string width = "<PRP name=\"Width\" propertyType=\"1\" numChannels=\"1\" value=\"64\"/>";
    const size_t at = document.find("name=\"" + name + "\"");
    const size_t line = at == std::string::npos ? at : document.find(width, at);
    if (line == std::string::npos) return "";
    return std::string(document).insert(
        line, "<PRP name=\"Preview In Viewport\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>");
}

int ProcByte(float v)
{
    return int(std::lround(255.0f * std::min(std::max(v, 0.0f), 1.0f)));
}

class PlayerProceduralGeneratorPeerGpuTest : public ::testing::Test {
protected:
    // Plays the document with the generator previewed; pixels of the frame
    // further than the tolerance from the expectation.
    int CountOff(const std::string& name, const std::function<Rgb(int, int)>& expected, int tolerance)
    {
        const std::string document = ProcPreviewOnly(ReadPlayerData("generators/procedural-generators.script"), name);
        EXPECT_FALSE(document.empty()) << name;
        std::string output;
        const std::string png = PlayToFrame(m_folder, "pattern-" + std::to_string(m_runs++), document, 3, output);
        EXPECT_FALSE(png.empty()) << name << "\n" << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << name << "\n" << output;
        const std::vector<FramePixel> pixels = png.empty() ? std::vector<FramePixel>{} : ReadFramePixels(png);
        EXPECT_EQ(pixels.size(), size_t(64 * 36)) << name;
        int off = 0;
        for (const FramePixel& p : pixels) {
            const Rgb e = expected(p.x, p.y);
            if (RgbNear(p.colour, e, tolerance)) continue;
            if (e.r == -1000) { // not compared
                ++off;
                continue;
            }
            if (++off <= 4)
                ADD_FAILURE() << name << " pixel (" << p.x << ", " << p.y << ") is " << p.colour << ", expected " << e;
        }
        return off;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    int m_runs = 0;
};

const Tessarine::Core::Matrix44 kProcIdentity;

TEST_F(PlayerProceduralGeneratorPeerGpuTest, PreviewedTilesShowTheirPatternPixelForPixel)
{
    const Tessarine::Core::Matrix44& identity = kProcIdentity;
    // Tiles of 8 x 6 as a chessboard, with a 1-pixel gap in the second
    // colour (blue) and the tiles in orange.
    const Pat::TilesSettings tiles{{8, 6}, 8, 1.0f, 1, 0.0f, 0.0f};
    EXPECT_EQ(CountOff(
                  "Tiles",
                  [&](int x, int y) {
                      const float v = Pat::Tiles2D(tiles, identity, 64, 36, uint32_t(x), uint32_t(y));
                      return Rgb{ProcByte(v), ProcByte(0.5f * v), ProcByte(1.0f - 0.75f * v)};
                  },
                  1),
              0);

}

TEST_F(PlayerProceduralGeneratorPeerGpuTest, PreviewedCellsShowTheirPatternPixelForPixel)
{
    const Tessarine::Core::Matrix44& identity = kProcIdentity;
    // Wrapped cells of 3 x 2 points, hardness 0.6 (k = 6), in white. Near
    // the feature points the value falls below 0; the frame's handling of
    // negative colours is not the generator's, so those pixels are left out.
    const Pat::CellsSettings cells{{3, 2}, 6.0f, true};
    int negative = 0;
    const int cellsOff = CountOff(
        "Cells",
        [&](int x, int y) {
            const float value = Pat::Cells2D(cells, identity, 64, 36, uint32_t(x), uint32_t(y));
            if (value < 0.0f) {
                ++negative;
                return Rgb{-1000, -1000, -1000}; // counted below
            }
            const int v = ProcByte(value);
            return Rgb{v, v, v};
        },
        2);
    // A pixel within a rounding error of a cell border may take the cell on
    // either side: one pixel in 256 may differ that way.
    EXPECT_LE(cellsOff - negative, 64 * 36 / 256);
    EXPECT_LT(negative, 64 * 36 / 10);

}

TEST_F(PlayerProceduralGeneratorPeerGpuTest, APreviewedPlasmaShowsItsPatternPixelForPixel)
{
    const Tessarine::Core::Matrix44& identity = kProcIdentity;
    // Plasma mode 3 in magenta.
    const Pat::PlasmaSettings plasma{3, 0.7f, 0.2f};
    EXPECT_EQ(CountOff(
                  "Plasma",
                  [&](int x, int y) {
                      const float v = Pat::Plasma2D(plasma, identity, 64, 36, uint32_t(x), uint32_t(y));
                      return Rgb{ProcByte(v), ProcByte(0.5f * v), ProcByte(v)};
                  },
                  2),
              0);
}

} // namespace

namespace {

TEST(PlayerReactionDiffusionPeerGpuTest, ThePreviewedSimulationStartsAsNoiseAndMovesOnEveryFrame)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string document =
        ProcPreviewOnly(ReadPlayerData("generators/procedural-generators.script"), "Reaction Diffusion");
    ASSERT_FALSE(document.empty());
    std::string output;
    const std::string late =
        PlayFilesToFrame(folder, "rd", {{"Tessarine.script", document}}, 9, output, " +automatedtestingalso 3");
    ASSERT_FALSE(late.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    const std::string early = late.substr(0, late.size() - 4) + "-3.png";
    const std::vector<FramePixel> first = ReadFramePixels(early), second = ReadFramePixels(late);
    ASSERT_EQ(first.size(), size_t(64 * 36));
    ASSERT_EQ(second.size(), first.size());
    // Grey noise (the seed shown as 1 - A) that each frame's step changes.
    std::vector<int> levels;
    int changed = 0;
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].colour.r, first[i].colour.g) << i;
        EXPECT_EQ(first[i].colour.r, first[i].colour.b) << i;
        if (std::find(levels.begin(), levels.end(), first[i].colour.r) == levels.end())
            levels.push_back(first[i].colour.r);
        changed += !RgbNear(first[i].colour, second[i].colour, 2);
    }
    EXPECT_GE(levels.size(), 16u);
    EXPECT_GT(changed, int(first.size()) / 4);
}

} // namespace

namespace {

TEST(PlayerFernPeerGpuTest, APreviewedFernShowsNothingUntilTenTimesItsFirstTimeStampThenItsStem)
{
    // The first line of the only fern is stamped 0.6 hash(6423) = 0.2655:
    // it shows from 2.655 s on. Its stem runs up from (0, -0.8) to (0, 0.8)
    // (the tip node sits 1.6 above the stem node). The fern is made active
    // only from 2.5 s, which spares the player run growing it on the frames
    // before (each grows 14,144 lines).
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string document = ProcPreviewOnly(ReadPlayerData("generators/procedural-generators.script"), "Fern");
    ASSERT_FALSE(document.empty());
    std::string output;
    const std::string late =
        PlayFilesToFrame(folder, "fern", {{"Tessarine.script", document}}, 96, output, " +automatedtestingalso 78");
    ASSERT_FALSE(late.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    const std::string early = late.substr(0, late.size() - 4) + "-78.png";
    EXPECT_TRUE(CoveredPixels(early, Rgb{0, 0, 0}, 1).empty()) << "2.6 s in: nothing yet";
    const std::vector<std::pair<int, int>> lit = CoveredPixels(late, Rgb{0, 0, 0}, 1);
    EXPECT_FALSE(lit.empty()) << "3.2 s in: the stem's first segments";
    for (const auto& [x, y] : lit) {
        // Near the stem's foot: the base wanders by 0.05, the stem is at most
        // 0.16 wide each side, and 3.2 s show only the lines stamped up to
        // 0.32 (the stem's first 4 segments, no frond).
        const float cx = 2.0f * (float(x) + 0.5f) / 64.0f - 1.0f, cy = 1.0f - 2.0f * (float(y) + 0.5f) / 36.0f;
        EXPECT_LE(std::fabs(cx), 0.05f + 0.16f + 2.0f / 64.0f) << x << ", " << y;
        EXPECT_LE(cy, -0.8f + 1.6f * 5.0f / 64.0f + 2.0f / 36.0f) << x << ", " << y;
    }
}

} // namespace
