// "Voronoi 2D" in a played document: a particle system's 5 x 5 grid
// emitter (turned into the XY plane, size 1.5) feeds the node's "Particle
// Node" input; the triangulation of the 25 points fills the grid's square
// and nothing outside it, and nothing is logged, drawn plainly and
// subdivided. The
// root's perspective camera looks 10 units down Z (zoom 3.2) over a magenta
// background. Under a cloner of three clones the mesh is drawn three times.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

constexpr int kVoronoiWidth = 128, kVoronoiHeight = 72; // the player's 16:9 frame of a 128-wide request

// Where a point of the z = 0 plane lands in the frame, in pixels.
void VoronoiProject(float x, float y, float& px, float& py)
{
    const float aspect = float(kVoronoiWidth) / float(kVoronoiHeight);
    px = (x * 3.2f / (10.0f * aspect) + 1.0f) * 0.5f * float(kVoronoiWidth);
    py = (1.0f - y * 3.2f / 10.0f) * 0.5f * float(kVoronoiHeight);
}

class PlayerVoronoi2DPeerGpuTest : public ::testing::Test {
protected:
    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

// Plays the grid document with the node's extra settings and checks that
// the triangulation covers the grid's square and nothing outside it, with
// nothing logged.
void ExpectTheSquareCoveredOnly(TempFolder& folder, const std::string& settings)
{
    const std::string document = Replace(ReadPlayerData("voronoi-2d-grid.script"), "VORONOI_SETTINGS", settings);
    std::string output;
    const std::string png = PlayFilesToFrame(folder, "voronoi", {{"Tessarine.script", document}}, 5, output,
                                             " +width 128 +height 128");
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;
    const Rgb background{255, 0, 255};
    // The grid's square (+-1.5; its rows lie at slightly different depths)
    // with a margin of 6 pixels for the perspective.
    float left = 0, top = 0, right = 0, bottom = 0;
    VoronoiProject(-1.5f, 1.5f, left, top);
    VoronoiProject(1.5f, -1.5f, right, bottom);
    int covered = 0, outside = 0;
    for (const FramePixel& p : ReadFramePixels(png)) {
        if (RgbNear(p.colour, background, 2)) continue;
        ++covered;
        const float x = float(p.x) + 0.5f, y = float(p.y) + 0.5f;
        if (x < left - 6 || x > right + 6 || y < top - 6 || y > bottom + 6) ++outside;
    }
    EXPECT_FALSE(RgbNear(PixelRgb(png, kVoronoiWidth / 2, kVoronoiHeight / 2), background, 2)) << "the centre";
    EXPECT_GT(covered, int(0.6f * (right - left) * (bottom - top))) << "the square is filled";
    EXPECT_EQ(outside, 0) << "covered pixels outside the square";
}

TEST_F(PlayerVoronoi2DPeerGpuTest, TheGridsTriangulationCoversItsSquareOnly)
{
    ExpectTheSquareCoveredOnly(m_folder, "");
}

// A subdivision above 1.001 draws the same triangles as patches through the
// tessellator.
TEST_F(PlayerVoronoi2DPeerGpuTest, TheSubdividedTriangulationCoversItsSquareOnly)
{
    ExpectTheSquareCoveredOnly(
        m_folder, "\t\t\t\t\t\t<PRP name=\"Subdivision Amount\" propertyType=\"1\" numChannels=\"1\" value=\"3\"/>\n");
}

// Under a grid cloner of three clones 3.5 apart along X, the one
// triangulation is drawn once per clone: three squares, with the
// background between them.
TEST_F(PlayerVoronoi2DPeerGpuTest, ThreeClonesDrawThreeSquares)
{
    std::string output;
    const std::string png = PlayFilesToFrame(m_folder, "voronoi-clones",
                                             {{"Tessarine.script", ReadPlayerData("voronoi-2d-clones.script")}}, 5,
                                             output, " +width 128 +height 128");
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    const Rgb background{255, 0, 255};
    const auto at = [&](float x, float y) {
        float px = 0, py = 0;
        VoronoiProject(x, y, px, py);
        return PixelRgb(png, int(px), int(py));
    };
    for (float x : {-3.5f, 0.0f, 3.5f}) {
        EXPECT_FALSE(RgbNear(at(x, 0.3f), background, 2)) << "the square of the clone at x " << x;
        EXPECT_FALSE(RgbNear(at(x + 1.0f, -1.0f), background, 2)) << "the square of the clone at x " << x;
    }
    for (float x : {-1.75f, 1.75f}) EXPECT_TRUE(RgbNear(at(x, 0.3f), background, 2)) << "between the clones at " << x;
    EXPECT_TRUE(RgbNear(at(0.0f, 2.2f), background, 2)) << "above the squares";
}

} // namespace
