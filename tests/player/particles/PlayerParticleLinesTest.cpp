// Line connections and trails in a played document: a "Particle Root" whose
// grid "Primitive Emitter" places nine particles in a 3 x 3 square facing
// the camera 1.5 units apart, a "Velocity Affector" that may push them
// sideways, a "Line
// Connection Renderer", a "Trail Renderer" and a "Geometry Connection
// Renderer" (each placed below the root or left out). Frames are read back
// with ImageMagick.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

using namespace TessTest;

namespace {

constexpr int kLinesWidth = 128;

struct LinesSettings {
    bool lines = false;
    bool trails = false;
    bool mesh = false;
    const char* amount = "0";
    const char* maxLines = "16";
    const char* primitive = "1";
    const char* trailVertices = "32";
    const char* radial = "4";
    const char* size = "1.5"; // the grid's half width: particles 1.5 apart
};

struct LinesCovered {
    int count = 0;
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    std::map<std::pair<int, int>, bool> at;
    bool Covers(int x, int y) const { return at.count({x, y}) != 0; }
};

class PlayerParticleLinesPeerGpuTest : public ::testing::Test {
protected:
    std::string Play(const std::string& name, const LinesSettings& s, int frame = 12)
    {
        std::string document = ReadPlayerData("particle-lines-trails.script");
        document = ReplaceAll(document, "@AMOUNT@", s.amount);
        document =
                ReplaceAll(document, "@LINESCHILD@",
                           s.lines ? "<ChildLink guid=\"6c1f3d52-8e4a-4b9c-a021-3c4d5e6f7a85\" subNodeId=\"\"/>" : "");
        document =
                ReplaceAll(document, "@TRAILSCHILD@",
                           s.trails ? "<ChildLink guid=\"6c1f3d52-8e4a-4b9c-a021-3c4d5e6f7a86\" subNodeId=\"\"/>" : "");
        document =
                ReplaceAll(document, "@WRAPCHILD@",
                           s.mesh ? "<ChildLink guid=\"6c1f3d52-8e4a-4b9c-a021-3c4d5e6f7a87\" subNodeId=\"\"/>" : "");
        document = ReplaceAll(document, "@MAXLINES@", s.maxLines);
        document = ReplaceAll(document, "@SIZE@", s.size);
        document = ReplaceAll(document, "@PRIMITIVE@", s.primitive);
        document = ReplaceAll(document, "@TRAILVERTICES@", s.trailVertices);
        document = ReplaceAll(document, "@RADIAL@", s.radial);
        std::string png =
                PlayFilesToFrame(m_folder, name, {{"Tessarine.script", document}}, frame, m_output,
                                 " +width " + std::to_string(kLinesWidth) + " +height " + std::to_string(kLinesWidth));
        return png;
    }

    static LinesCovered Cover(const std::string& png)
    {
        LinesCovered c;
        for (const auto& [x, y] : CoveredPixels(png, {255, 0, 255}, 8)) {
            ++c.count;
            c.minX = std::min(c.minX, x);
            c.maxX = std::max(c.maxX, x);
            c.minY = std::min(c.minY, y);
            c.maxY = std::max(c.maxY, y);
            c.at[{x, y}] = true;
        }
        return c;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerParticleLinesPeerGpuTest, ConnectionsJoinGridNeighboursOnly)
{
    LinesSettings s;
    s.lines = true;
    const std::string png = Play("connections", s);
    ASSERT_FALSE(png.empty()) << m_output;
    const LinesCovered c = Cover(png);
    ASSERT_GT(c.count, 20) << m_output;
    // A "#" of three rows and three columns: the centre particle has lines
    // through it, the middle of each grid square (a diagonal) has none.
    const int cx = (c.minX + c.maxX) / 2, cy = (c.minY + c.maxY) / 2;
    EXPECT_TRUE(c.Covers(cx, cy));
    for (int sx : {-1, 1})
        for (int sy : {-1, 1}) {
            const int qx = cx + sx * (c.maxX - c.minX) / 4, qy = cy + sy * (c.maxY - c.minY) / 4;
            EXPECT_FALSE(c.Covers(qx, qy)) << qx << "," << qy;
        }
    // Midway between the centre and its right neighbour: on a line.
    EXPECT_TRUE(c.Covers(cx + (c.maxX - c.minX) / 4, cy));
}

TEST_F(PlayerParticleLinesPeerGpuTest, TrailsStreakBehindPushedParticles)
{
    LinesSettings still;
    still.trails = true;
    const std::string stillPng = Play("trails-still", still);
    ASSERT_FALSE(stillPng.empty()) << m_output;
    EXPECT_EQ(Cover(stillPng).count, 0) << "particles that do not move leave no trail";

    LinesSettings pushed = still;
    pushed.amount = "2";
    const std::string png = Play("trails-pushed", pushed);
    ASSERT_FALSE(png.empty()) << m_output;
    const LinesCovered c = Cover(png);
    ASSERT_GT(c.count, 20) << m_output;
    // Three rows of horizontal streaks: few covered rows, many columns.
    std::map<int, int> rows;
    for (const auto& [xy, covered] : c.at) ++rows[xy.second];
    EXPECT_LE(rows.size(), 9u);
    EXPECT_GE(c.maxX - c.minX, 20);
}

TEST_F(PlayerParticleLinesPeerGpuTest, ExtrudedTrailsAndOutOfRangeSettingsPlay)
{
    struct Case {
        const char* name;
        bool lines;
        const char* primitive;
        const char* maxLines;
        const char* trailVertices;
        const char* radial;
    };
    const Case cases[] = {
            {"extruded", false, "4", "16", "32", "6"},
            {"out-of-range", true, "2", "100000", "-5", "100000"},
            // 25,000 ring entries a particle: the tubes' indices would pass 2 GB.
            {"huge-rings", true, "4", "-3", "25000", "100000"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        LinesSettings s;
        s.lines = k.lines;
        s.trails = true;
        s.amount = "2";
        s.primitive = k.primitive;
        s.maxLines = k.maxLines;
        s.trailVertices = k.trailVertices;
        s.radial = k.radial;
        const std::string png = Play(k.name, s);
        ASSERT_FALSE(png.empty()) << m_output;
        EXPECT_GT(Cover(png).count, 20) << m_output;
        const bool past = m_output.find("past the cache's limit") != std::string::npos;
        EXPECT_EQ(past, std::string(k.name) == "huge-rings") << m_output;
    }
}

TEST_F(PlayerParticleLinesPeerGpuTest, GeometryConnectionsFillTheGridWithLitTriangles)
{
    // Particles 0.5 apart, so that every neighbour lies inside the polar
    // grid's search window (a few texel blocks).
    LinesSettings s;
    s.mesh = true;
    s.size = "0.5";
    const std::string png = Play("mesh", s);
    ASSERT_FALSE(png.empty()) << m_output;
    const LinesCovered c = Cover(png);
    // The square of nine particles closes into triangles across its
    // diagonals: most of its area is covered, the middle of each quarter
    // too (unlike the connection lines' "#").
    ASSERT_GT(c.count, 20) << m_output;
    const int area = (c.maxX - c.minX + 1) * (c.maxY - c.minY + 1);
    EXPECT_GT(c.count, area / 2);
    const int cx = (c.minX + c.maxX) / 2, cy = (c.minY + c.maxY) / 2;
    EXPECT_TRUE(c.Covers(cx - (c.maxX - c.minX) / 4, cy - (c.maxY - c.minY) / 4));
    // Lit yellow: red and green above blue.
    const Rgb centre = PixelRgb(png, cx - (c.maxX - c.minX) / 4, cy - (c.maxY - c.minY) / 4);
    EXPECT_GT(centre.g, centre.b + 30) << centre;
}

} // namespace
