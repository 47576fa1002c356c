// Line connections and trails in a played document: a "Particle Root" whose
// grid "Primitive Emitter" places nine particles in a 3 x 3 square facing
// the camera 1.5 units apart, a "Velocity Affector" that may push them
// sideways, a "Line
// Connection Renderer", a "Trail Renderer", a "Geometry Connection
// Renderer" and a "Point Renderer" (each placed below the root or left
// out). Frames are read back
// with ImageMagick. Seen through a "Stereo Camera" as an anaglyph over
// black, the left eye's image is the frame's red channel and the right
// eye's its green and blue.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

using namespace TessTest;

namespace {

constexpr int kLinesWidth = 128;

struct LinesSettings {
    bool lines = false;
    bool trails = false;
    bool mesh = false;
    bool points = false;
    bool stereo = false;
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
    bool CoversNear(int x, int y) const { return Covers(x - 1, y) || Covers(x, y) || Covers(x + 1, y); }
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
        document =
                ReplaceAll(document, "@POINTSCHILD@",
                           s.points ? "<ChildLink guid=\"6c1f3d52-8e4a-4b9c-a021-3c4d5e6f7a89\" subNodeId=\"\"/>" : "");
        document = ReplaceAll(document, "@CAMERA@", s.stereo ? "5" : "0");
        document = ReplaceAll(document, "@BACKGROUND@", s.stereo ? "0,0,0,1" : "1,0,1,1");
        document = ReplaceAll(
                document, "@CAMERACHILD@",
                s.stereo ? "<ChildLink guid=\"6c1f3d52-8e4a-4b9c-a021-3c4d5e6f7a88\" subNodeId=\"\"/>" : "");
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

// Where a point of the particles' plane (10 units before the camera) shows
// in the frame (16:9, as the player writes it) for one eye of the stereo
// camera, and the pixels that eye's channel lights. The left eye sits
// "Interoccular Distance" (0.5) left of the camera, so it sees points
// shifted right by that much.
constexpr int kStereoWidth = kLinesWidth, kStereoHeight = kLinesWidth * 9 / 16;
struct StereoEye {
    float shift;
    bool red;
    int Column(float x) const
    {
        const float ndc = 3.2f * float(kStereoHeight) / float(kStereoWidth) * (x + shift) / 10.0f;
        return int(std::floor((ndc + 1.0f) * 0.5f * float(kStereoWidth)));
    }
    static int Row(float y) { return int(std::floor((1.0f - 3.2f * y / 10.0f) * 0.5f * float(kStereoHeight))); }
    LinesCovered Lit(const std::vector<FramePixel>& pixels) const
    {
        LinesCovered c;
        for (const FramePixel& p : pixels)
            if ((red ? p.colour.r : p.colour.g) > 8) {
                ++c.count;
                c.at[{p.x, p.y}] = true;
            }
        return c;
    }
};
constexpr StereoEye kStereoEyes[] = {{0.5f, true}, {-0.5f, false}};

TEST_F(PlayerParticleLinesPeerGpuTest, BothEyesOfAStereoCameraShowConnectionsAndTrails)
{
    LinesSettings s;
    s.stereo = true;
    s.lines = true;
    const std::string linesPng = Play("stereo-connections", s);
    ASSERT_FALSE(linesPng.empty()) << m_output;
    const std::vector<FramePixel> linesPixels = ReadFramePixels(linesPng);
    ASSERT_EQ(linesPixels.size(), size_t(kStereoWidth * kStereoHeight));
    for (const StereoEye& eye : kStereoEyes) {
        SCOPED_TRACE(eye.red ? "left eye" : "right eye");
        const LinesCovered lines = eye.Lit(linesPixels);
        ASSERT_GT(lines.count, 40) << m_output;
        const StereoEye other{-eye.shift, eye.red};
        const int middleRow = StereoEye::Row(0.0f), betweenRows = StereoEye::Row(0.75f);
        // The "#" at this eye's columns: the centre, a horizontal line
        // between two neighbours, the vertical line through the centre.
        EXPECT_TRUE(lines.CoversNear(eye.Column(0.0f), middleRow));
        EXPECT_TRUE(lines.CoversNear(eye.Column(0.75f), middleRow));
        EXPECT_TRUE(lines.CoversNear(eye.Column(0.0f), betweenRows));
        // Nothing in a grid square's middle, nor where the other eye has
        // its vertical line.
        EXPECT_FALSE(lines.Covers(eye.Column(0.75f), betweenRows));
        EXPECT_FALSE(lines.Covers(other.Column(0.0f), betweenRows));
    }

    LinesSettings t;
    t.stereo = true;
    t.trails = true;
    t.amount = "2";
    const std::string trailsPng = Play("stereo-trails", t);
    ASSERT_FALSE(trailsPng.empty()) << m_output;
    const std::vector<FramePixel> trailsPixels = ReadFramePixels(trailsPng);
    // Each eye shows the streak of the middle row at that row, none between
    // rows; the two eyes' streaks lie apart by the eyes' disparity.
    int first[2] = {1 << 30, 1 << 30};
    for (int e = 0; e < 2; ++e) {
        const LinesCovered trails = kStereoEyes[e].Lit(trailsPixels);
        for (int x = 0; x < kStereoWidth; ++x) {
            if (trails.Covers(x, StereoEye::Row(0.0f))) first[e] = std::min(first[e], x);
            EXPECT_FALSE(trails.Covers(x, StereoEye::Row(0.75f))) << "eye " << e << " at " << x;
        }
        ASSERT_LT(first[e], kStereoWidth) << "eye " << e << " shows no streak";
    }
    const int disparity = kStereoEyes[0].Column(0.0f) - kStereoEyes[1].Column(0.0f);
    EXPECT_NEAR(first[0] - first[1], disparity, 2);
}

// Sprites of the point renderer with the grid spread so wide that each
// eye sees one outer column the other eye does not: the eyes' shared cull
// keeps what either eye sees, and each eye draws its own view of it.
TEST_F(PlayerParticleLinesPeerGpuTest, BothEyesOfAStereoCameraShowThePointsEachEyeSees)
{
    LinesSettings s;
    s.stereo = true;
    s.points = true;
    s.size = "5.4";
    const std::string png = Play("stereo-points", s);
    ASSERT_FALSE(png.empty()) << m_output;
    const std::vector<FramePixel> pixels = ReadFramePixels(png);
    ASSERT_EQ(pixels.size(), size_t(kStereoWidth * kStereoHeight));
    const int middleRow = StereoEye::Row(0.0f);
    for (const StereoEye& eye : kStereoEyes) {
        SCOPED_TRACE(eye.red ? "left eye" : "right eye");
        const LinesCovered points = eye.Lit(pixels);
        // The centre column and the outer column on this eye's side of the
        // camera (the left eye sees x = 5.4 outside the frame, the right
        // eye x = -5.4); the top and bottom rows lie outside both eyes.
        const float outer = eye.shift > 0.0f ? -5.4f : 5.4f;
        EXPECT_TRUE(points.CoversNear(eye.Column(0.0f), middleRow)) << m_output;
        EXPECT_TRUE(points.CoversNear(eye.Column(outer), middleRow)) << m_output;
        // Nothing where the other eye sees the centre column, nothing off
        // the middle row.
        const StereoEye other{-eye.shift, eye.red};
        EXPECT_FALSE(points.Covers(other.Column(0.0f), middleRow));
        for (const auto& [at, lit] : points.at) EXPECT_LE(std::abs(at.second - middleRow), 6) << at.first;
    }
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
