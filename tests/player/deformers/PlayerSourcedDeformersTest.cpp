// Deformers below loaded objects, played by the program.
// "Generate Fertilizer Times Deformer" seeds a triangulated 3 x 3 grid at
// its corner vertex 0 (bottom left): with the object's "Fertilizer Value"
// at 1 the whole grid shows, at 0.5 only the part nearest that corner (by
// edge count, diagonals included), with its "Fertilizer Back Value" at
// 0.5 all but that part, and without the deformer the value changes
// nothing.
// "Chunk Effector Deformer" lifts both boxes of a two-box object as chunks
// under a linked "Plain Effector" (falloff infinite): each box moves up
// whole, as far as the effector's position, and keeps its shape. A "Face
// Tracking Deformer" before it, linked to a "Facial Tracking Geometry" node
// that has no landmarks yet, leaves the boxes as they are.
// "Point Deformer" in "Attract" mode pulls the right edge of the grid
// towards the corners of a small box object linked as its "Point Source",
// beside the grid: the grid reaches further right than without the
// deformer.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

const Rgb kGrowthBackground = {51, 102, 204};

// A (cells + 1)^2 vertex grid over -1.5 .. 1.5 in x and y, vertex 0 at
// (-1.5, -1.5).
std::string GrowthGridObj(int cells)
{
    std::ostringstream obj;
    for (int y = 0; y <= cells; ++y)
        for (int x = 0; x <= cells; ++x)
            obj << "v " << -1.5 + 3.0 * x / cells << " " << -1.5 + 3.0 * y / cells << " 0\n";
    for (int y = 0; y < cells; ++y)
        for (int x = 0; x < cells; ++x) {
            const int a = y * (cells + 1) + x + 1;
            obj << "f " << a << " " << a + 1 << " " << a + cells + 2 << " " << a + cells + 1 << "\n";
        }
    return obj.str();
}

// Cubes that share nothing, about the given x (unit cubes, or of the given
// edge).
std::string GrowthBoxesObj(const std::vector<double>& centres, double edge = 1.0)
{
    std::ostringstream obj;
    for (double cx : centres)
        for (int k = 0; k < 8; ++k)
            obj << "v " << cx + ((k & 1) ? 0.5 : -0.5) * edge << " " << ((k & 2) ? 0.5 : -0.5) * edge << " "
                << ((k & 4) ? 0.5 : -0.5) * edge << "\n";
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (int box = 0; box < int(centres.size()); ++box)
        for (const auto& f : faces)
            obj << "f " << f[0] + 1 + 8 * box << " " << f[1] + 1 + 8 * box << " " << f[2] + 1 + 8 * box << " "
                << f[3] + 1 + 8 * box << "\n";
    return obj.str();
}

class PlayerSourcedDeformersGpuTest : public ::testing::Test {
protected:
    CoveredArea Play(const std::string& name, const std::string& document, const std::string& objName,
                     const std::string& obj, const std::string& magnet = "", int frame = 3)
    {
        std::vector<std::pair<std::string, std::string>> files = {{"Tessarine.script", document}, {objName, obj}};
        if (!magnet.empty()) files.emplace_back("magnet.obj", magnet);
        const std::string png = PlayFilesToFrame(m_folder, name, files, frame, m_output);
        EXPECT_FALSE(png.empty()) << name << "\n" << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        return png.empty() ? CoveredArea() : CoveredCentre(png, kGrowthBackground);
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerSourcedDeformersGpuTest, TheGridGrowsFromItsSeedCorner)
{
    const std::string grid = GrowthGridObj(8);
    const std::string document = ReadPlayerData("growth-grid.script");
    const std::string link = "<ChildLink guid=\"7e3a1b5c-9f4d-4a83-bc2a-3d4e5f607193\"/>";
    ASSERT_NE(document.find(link), std::string::npos);
    auto times = [&](const char* grow, const char* back) {
        return ReplaceAll(ReplaceAll(document, "@GROW@", grow), "@BACK@", back);
    };
    const CoveredArea full = Play("grown", times("1", "0"), "grid.obj", grid);
    const CoveredArea half = Play("half", times("0.5", "0"), "grid.obj", grid);
    const CoveredArea back = Play("back", times("1", "0.5"), "grid.obj", grid);
    const CoveredArea plain = Play("no-times", Replace(times("0.5", "0"), link, ""), "grid.obj", grid);
    ASSERT_GT(full.count, 500) << "the whole grid, about 28 x 28 pixels";
    EXPECT_NEAR(plain.count, full.count, full.count / 50) << "without growth times the value hides nothing";
    // The triangles' diagonals are edges too: vertex (x, y) lies max(x, y)
    // edges from the corner, 8 at most, so times up to 0.5 (4.5 of 9) are
    // the square of 4.5 x 4.5 cells at the corner, about a third.
    EXPECT_GT(half.count, full.count / 5);
    EXPECT_LT(half.count, full.count / 2);
    EXPECT_LT(half.x, full.x - 3.0f) << "on the seed's side: left";
    EXPECT_GT(half.y, full.y + 3.0f) << "and down";
    // A back value of 0.5 hides that part instead: the rest shows.
    EXPECT_NEAR(back.count + half.count, full.count, full.count / 20);
    EXPECT_GT(back.x, full.x) << "away from the seed";
}

TEST_F(PlayerSourcedDeformersGpuTest, AnEffectorLiftsTheChunksWhole)
{
    const std::string boxes = GrowthBoxesObj({-1.25, 1.25});
    const std::string document = ReadPlayerData("chunk-effector-boxes.script");
    const CoveredArea rest = Play("chunks-rest", ReplaceAll(document, "@LIFT@", "0"), "boxes.obj", boxes);
    const CoveredArea lifted = Play("chunks-lifted", ReplaceAll(document, "@LIFT@", "0.5"), "boxes.obj", boxes);
    ASSERT_GT(rest.count, 150) << "two boxes of about 10 x 10 pixels";
    // The frame is 64 x 36.
    EXPECT_NEAR(rest.x, 32.0f, 1.5f) << "side by side about the middle";
    EXPECT_NEAR(rest.y, 18.0f, 1.5f) << "the face tracking deformer without landmarks left them";
    EXPECT_LT(lifted.y, rest.y - 3.0f) << "up by the effector's position";
    EXPECT_NEAR(lifted.x, rest.x, 1.0f);
    // Seen a little from below once lifted: a sliver of the bottom faces.
    EXPECT_NEAR(lifted.count, rest.count, rest.count / 5) << "moved whole, not reshaped";
}

TEST_F(PlayerSourcedDeformersGpuTest, APointDeformerPullsTheGridTowardsABox)
{
    const std::string grid = GrowthGridObj(8);
    const std::string document = ReadPlayerData("point-deformer-grid.script");
    const std::string magnet = GrowthBoxesObj({0.0}, 0.5);
    // The grid is built again in every frame: the first frame will do.
    const std::string link = "<ChildLink guid=\"7e3a1b5c-9f4d-4a83-bc2a-3d4e5f607193\"/>";
    ASSERT_NE(document.find(link), std::string::npos);
    const CoveredArea rest =
        Play("points-still", Replace(ReplaceAll(document, "@AMOUNT@", "1"), link, ""), "grid.obj", grid, magnet, 1);
    const CoveredArea pulled = Play("points-pulled", ReplaceAll(document, "@AMOUNT@", "1"), "grid.obj", grid, magnet, 1);
    ASSERT_GT(rest.count, 500) << "the grid and the box";
    // The edge moves right by up to half the way to the corners, where the
    // box is: more is covered and the cover leans right.
    EXPECT_GT(pulled.count, rest.count + 15);
    EXPECT_GT(pulled.x, rest.x + 0.3f);
    EXPECT_NEAR(pulled.y, rest.y, 1.0f) << "pulled as much up as down";
}

} // namespace
