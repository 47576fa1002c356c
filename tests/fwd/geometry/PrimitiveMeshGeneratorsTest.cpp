// The procedural shapes' CPU arrays: counts, positions, UV seams, clamps,
// tangent frames and the adjacency tables built from the polygons.
#include "fwd/geometry/PrimitiveMeshGenerators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <utility>

using namespace Tessarine::Fwd::PrimitiveMesh;

namespace {

constexpr float kPi = 3.14159265358979323846f;

// One row of the shape table. The expected numbers follow from the build arguments, so a change to
// a builder's layout needs its row worked out again. The polygonIndices value is the size of the
// whole index array, which for spheres and cylinders is more than the polygons use.
struct Counts {
    const char* name;
    std::function<void(Mesh&)> build;
    uint32_t points, corners, primitives, polygons, polygonIndices;
    float extents[3];
    bool lineList;
};

// Points are stored as four floats, so point p starts at p * 4. The fourth float must be exactly
// 0, while the position is allowed rounding from sines and cosines.
void ExpectPoint(const Mesh& m, uint32_t p, float x, float y, float z, const std::string& what)
{
    EXPECT_NEAR(m.m_points[p * 4], x, 1e-5f) << what << " point " << p;
    EXPECT_NEAR(m.m_points[p * 4 + 1], y, 1e-5f) << what << " point " << p;
    EXPECT_NEAR(m.m_points[p * 4 + 2], z, 1e-5f) << what << " point " << p;
    EXPECT_EQ(m.m_points[p * 4 + 3], 0.0f);
}

// Every used polygon index names a point, the polygons are consecutive,
// and every corner maps to a point.
void ExpectConsistent(const Mesh& m, const std::string& what)
{
    // The polygon list holds (start, count) pairs. Summing the counts gives the start each polygon
    // must have, so a gap or an overlap fails at the first polygon after it.
    uint32_t used = 0;
    for (uint32_t p = 0; p < m.m_polygonCount; ++p) {
        EXPECT_EQ(m.m_polygonList[2 * p], used) << what << " polygon " << p;
        used += m.m_polygonList[2 * p + 1];
    }
    // Less or equal, because the array may have unused entries at its end. The 2x2 sphere has 6
    // polygons and room for 4 indices each, 24, but its 4 cap triangles use only 3, so 20 are
    // used. The assertion leaves this function before the next loop could read past the array; the
    // caller still goes on to its next shape.
    ASSERT_LE(used, m.m_polygonIndices.size()) << what;
    for (uint32_t i = 0; i < used; ++i) EXPECT_LT(m.m_polygonIndices[i], m.GetPointCount()) << what;
    for (uint32_t p : m.m_cornerRemap) EXPECT_LT(p, m.GetPointCount()) << what;
    // The corner arrays run in step with the remap: corner c has its normal and tangent at c * 4
    // and its UV at c * 2.
    EXPECT_EQ(m.m_cornerNormals.size(), m.m_cornerRemap.size() * 4);
    EXPECT_EQ(m.m_cornerTangents.size(), m.m_cornerRemap.size() * 4);
    EXPECT_EQ(m.m_cornerUVs.size(), m.m_cornerRemap.size() * 2);
}

} // namespace

TEST(PrimitiveMeshGeneratorsTest, EveryShapeHasTheCountsAndBoundsOfItsParameters)
{
    // The sphere has a * b + 2 points and 2 * a * b triangles: 20 x 20 gives 402 points, 800
    // triangles and 2400 corners. Polygons count a quad once, so there are 40 cap triangles and
    // 380 body quads, 420 in all. Flat shapes have a half-extent of 0.001 on their axis instead of
    // 0. The first cylinder, given 0.5 and 2, takes its bounds from the 2. Only the thin line is a
    // line list; the thin line array still has three corners per segment.
    const Counts cases[] = {
        {"sphere 2x2", [](Mesh& m) { BuildSphere(m, 1.5f, 2, 2); }, 6, 24, 8, 6, 24, {1.5f, 1.5f, 1.5f}, false},
        {"sphere 20x20", [](Mesh& m) { BuildSphere(m, 1, 20, 20); }, 402, 2400, 800, 420, 1680, {1, 1, 1}, false},
        {"box", [](Mesh& m) { BuildBox(m, 2, 1, 3); }, 8, 36, 12, 6, 24, {2, 1, 3}, false},
        {"plane 1x1 Y", [](Mesh& m) { BuildPlane(m, 1, 1, 1, 2, 3); }, 4, 6, 2, 1, 4, {2, 0.001f, 3}, false},
        {"plane 3x2 X", [](Mesh& m) { BuildPlane(m, 3, 2, 0, 2, 3); }, 12, 36, 12, 6, 24, {0.001f, 2, 3}, false},
        {"plane 3x2 Z", [](Mesh& m) { BuildPlane(m, 3, 2, 2, 2, 3); }, 12, 36, 12, 6, 24, {2, 3, 0.001f}, false},
        {"cylinder Y", [](Mesh& m) { BuildCylinder(m, 0.5f, 3, 1, 2.0f, 1, 4); }, 8, 36, 12, 9, 36, {2, 4, 2}, false},
        {"cylinder X", [](Mesh& m) { BuildCylinder(m, 1, 8, 2, 1, 0, 3); }, 26, 144, 48, 32, 128, {3, 1, 1}, false},
        {"cylinder Z", [](Mesh& m) { BuildCylinder(m, 1, 8, 2, 1, 2, 3); }, 26, 144, 48, 32, 128, {1, 1, 3}, false},
        {"thin line", [](Mesh& m) { BuildLine(m, 3, false, 1, 0.5f); }, 4, 6, 3, 3, 6, {0, 0.001f, 1}, true},
        {"ribbon line", [](Mesh& m) { BuildLine(m, 3, true, 2, 0.5f); }, 8, 18, 6, 3, 12, {1, 0.5f, 0.001f}, false},
        {"thin line array", [](Mesh& m) { BuildLineArray(m, 2, 3, false, 0, 0, false); }, 9, 18, 6, 6, 12,
         {0.001f, 1, 1}, false},
        {"ribbon line array", [](Mesh& m) { BuildLineArray(m, 2, 3, true, 1, 0.2f, false); }, 18, 36, 12, 6, 24,
         {1, 0.001f, 1}, false},
        {"curved plane", [](Mesh& m) { BuildCurvedPlane(m, 2.0f, 4); }, 10, 24, 8, 4, 16, {1, 1, 1}, false},
        {"circle", [](Mesh& m) { BuildCircle(m, 2, 5, 2); }, 6, 15, 5, 5, 15, {2, 2, 0.001f}, false},
        {"ring", [](Mesh& m) { BuildRing(m, 0.5f, 5, 0, 2); }, 10, 30, 10, 5, 20, {0.001f, 2, 2}, false},
    };
    for (const Counts& c : cases) {
        // A new mesh for each row, so no array left by the previous shape can add to the counts.
        Mesh m;
        c.build(m);
        EXPECT_EQ(m.GetPointCount(), c.points) << c.name;
        EXPECT_EQ(m.m_pointNormals.size(), size_t(c.points) * 4) << c.name;
        EXPECT_EQ(m.m_pointUVs.size(), size_t(c.points) * 2) << c.name;
        EXPECT_EQ(m.GetCornerCount(), c.corners) << c.name;
        EXPECT_EQ(m.m_primitiveCount, c.primitives) << c.name;
        EXPECT_EQ(m.m_polygonCount, c.polygons) << c.name;
        EXPECT_EQ(m.m_polygonIndices.size(), c.polygonIndices) << c.name;
        EXPECT_EQ(m.m_lineList, c.lineList) << c.name;
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(m.m_halfExtents[k], c.extents[k]) << c.name << " axis " << k;
        ExpectConsistent(m, c.name);
    }
}

TEST(PrimitiveMeshGeneratorsTest, SpherePointsFollowTheRingsAndTheSeamReachesUOne)
{
    Mesh m;
    // Different numbers of columns and rings, so that an index formula with the two swapped cannot
    // pass.
    const uint32_t a = 4, b = 3;
    BuildSphere(m, 2.0f, a, b);
    ExpectPoint(m, 0, 0, 2, 0, "north");
    ExpectPoint(m, 1, 0, -2, 0, "south");
    for (uint32_t i = 0; i < a; ++i)
        for (uint32_t j = 0; j < b; ++j) {
            // The rings leave out the poles, hence j + 1 and b + 1. Columns are the outer order: i
            // = 1, j = 1 is point 2 + 3 + 1 = 6, with both angles pi / 2, which puts it at (0, 0,
            // 2) with u = 0.25.
            const float phi = 2 * kPi * i / a, theta = (j + 1) * kPi / (b + 1);
            ExpectPoint(m, 2 + i * b + j, 2 * std::cos(phi) * std::sin(theta), 2 * std::cos(theta),
                        2 * std::sin(phi) * std::sin(theta), "ring");
            EXPECT_FLOAT_EQ(m.m_pointUVs[(2 + i * b + j) * 2], float(i) / a);
        }
    // North cap first: Q(1, 0), Q(0, 0), north pole.
    EXPECT_EQ(m.m_cornerRemap[0], 2u + b);
    EXPECT_EQ(m.m_cornerRemap[1], 2u);
    EXPECT_EQ(m.m_cornerRemap[2], 0u);
    // The last column's body corners on column 0 carry u = 1, not 0, and
    // the corners of the last north-cap triangle too.
    const uint32_t firstBody = 6 * a;
    // Both caps come before the body, 3 corners for each of their 2a triangles. The body then runs
    // column by column, with 6 corners for each of b - 1 quads: 24 + 6 * 2 * 3 = 60 here.
    const uint32_t lastColumn = firstBody + 6 * (b - 1) * (a - 1);
    EXPECT_EQ(m.m_cornerRemap[lastColumn + 1], 2u); // Q(a, 0) is Q(0, 0)
    // Corner 61 uses point 2, whose own u is 0. Only the separate corner UV lets the last column
    // run from 0.75 to 1; with the point's value the texture would run backwards across the whole
    // image there.
    EXPECT_FLOAT_EQ(m.m_cornerUVs[(lastColumn + 1) * 2], 1.0f);
    EXPECT_FLOAT_EQ(m.m_cornerUVs[lastColumn * 2], float(a - 1) / a);
    EXPECT_FLOAT_EQ(m.m_cornerUVs[3 * (a - 1) * 2], 1.0f);
    // Used polygon indices: 6a for the caps, 4a(b - 1) for the body.
    EXPECT_EQ(m.m_polygonList[2 * (m.m_polygonCount - 1)] + 4, 6 * a + 4 * a * (b - 1));
}

TEST(PrimitiveMeshGeneratorsTest, BoxFacesPointOutAndUVsProjectFromTheScaledPositions)
{
    Mesh m;
    BuildBox(m, 2, 1, 1);
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (uint32_t p = 0; p < 8; ++p)
        for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], m.m_points[p * 4 + k]), hi[k] = std::max(hi[k], m.m_points[p * 4 + k]);
    EXPECT_FLOAT_EQ(lo[0], -2.0f);
    EXPECT_FLOAT_EQ(hi[0], 2.0f);
    float yFaceVMin = 1e9f, yFaceVMax = -1e9f;
    for (uint32_t c = 0; c < 36; ++c) {
        const float* n = &m.m_cornerNormals[c * 4];
        // The box is centred on the origin, so the dot product of an outward face normal and a
        // corner is the half-size on that axis, 2 or 1 here. A flipped face gives a negative
        // value.
        const float* p = &m.m_points[m.m_cornerRemap[c] * 4];
        // Outward: the normal points the same way as the corner on its axis.
        EXPECT_GT(n[0] * p[0] + n[1] * p[1] + n[2] * p[2], 0.0f) << "corner " << c;
        EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-5f);
        // Picks the two faces across Y.
        if (std::fabs(n[1]) > 0.5f) {
            yFaceVMin = std::min(yFaceVMin, m.m_cornerUVs[c * 2 + 1]);
            yFaceVMax = std::max(yFaceVMax, m.m_cornerUVs[c * 2 + 1]);
        }
        // Tangents lie in the face.
        const float* t = &m.m_cornerTangents[c * 4];
        EXPECT_NEAR(t[0] * n[0] + t[1] * n[1] + t[2] * n[2], 0.0f, 1e-5f);
        EXPECT_TRUE(t[3] == 1.0f || t[3] == -1.0f);
    }
    // On these faces v follows x, the only half-size of 2: -2 * 0.5 + 0.5 = -0.5 and 2 * 0.5 + 0.5
    // = 1.5. UVs therefore leave the unit square as soon as a half-size exceeds 1, and the texture
    // keeps its scale instead of stretching.
    EXPECT_FLOAT_EQ(yFaceVMin, -0.5f);
    EXPECT_FLOAT_EQ(yFaceVMax, 1.5f);
    // A point's UV is that of the last corner using it: point 7 last
    // appears in the twelfth triangle (7, 3, 5), a -z face mapped (x, y).
    EXPECT_FLOAT_EQ(m.m_pointUVs[7 * 2], 2 * 0.5f + 0.5f);
    EXPECT_FLOAT_EQ(m.m_pointUVs[7 * 2 + 1], 1 * 0.5f + 0.5f);
}

TEST(PrimitiveMeshGeneratorsTest, FlatShapesAreLaidOutByTheirAxis)
{
    // The normal is the negated axis for X and Z but the positive axis for Y. The tangent also
    // differs: it runs along for X and Z, and across for Y.
    struct Case {
        int32_t axis;
        float first[3]; // plane point 0: across = -s1, along = -s2
        float normal[3];
        float tangent[4];
    } cases[] = {
        {0, {0, -2, -3}, {-1, 0, 0}, {0, 0, 1, 1}},
        {1, {-2, 0, -3}, {0, 1, 0}, {1, 0, 0, 1}},
        {2, {-2, -3, 0}, {0, 0, -1}, {0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        Mesh plane;
        BuildPlane(plane, 2, 2, c.axis, 2, 3);
        // Two cells each way make rows of a + 1 = 3 points. With n = 0 and a = 2 the first cell's
        // corners are therefore 4, 0, 3 and 1, 0, 4.
        ExpectPoint(plane, 0, c.first[0], c.first[1], c.first[2], "plane");
        for (int k = 0; k < 3; ++k) EXPECT_EQ(plane.m_cornerNormals[k], c.normal[k]) << c.axis;
        for (int k = 0; k < 4; ++k) EXPECT_EQ(plane.m_cornerTangents[k], c.tangent[k]) << c.axis;
        // The first cell: (n + a + 2, n, n + a + 1), (n + 1, n, n + a + 2).
        EXPECT_EQ(std::vector<uint32_t>(plane.m_cornerRemap.begin(), plane.m_cornerRemap.begin() + 6),
                  (std::vector<uint32_t>{4, 0, 3, 1, 0, 4}));
    }
    // Lines swap across and along on Z.
    Mesh line;
    // On the same axis a plane has x across and y along, but a line has x along and y across. A
    // ribbon has two points per row, so point 5 is the second point of row 2, at the far end.
    BuildLine(line, 2, true, 2, 0.25f);
    ExpectPoint(line, 0, -1, -0.25f, 0, "line row 0");
    ExpectPoint(line, 5, 1, 0.25f, 0, "line row 2");
    EXPECT_FLOAT_EQ(line.m_pointUVs[1], -1.0f);
    EXPECT_FLOAT_EQ(line.m_pointNormals[2], 1.0f); // the axis itself, not negated
    Mesh thin;
    BuildLine(thin, 3, false, 1, 0.25f);
    EXPECT_EQ(thin.m_cornerRemap, (std::vector<uint32_t>{0, 1, 1, 2, 2, 3}));
}

TEST(PrimitiveMeshGeneratorsTest, LineArraysStartAtTheEdgeAndRadialLinesCloseTheCircle)
{
    Mesh single;
    // A single line has no spacing to its neighbour; it stays at -1 across and is not centred.
    BuildLineArray(single, 1, 1, false, 1, 0.0f, false);
    ExpectPoint(single, 0, -1, 0, -1, "one line");
    ExpectPoint(single, 1, -1, 0, 1, "one line");
    // Thin lines draw degenerate triangles (N - 1, N, N).
    EXPECT_EQ(single.m_cornerRemap, (std::vector<uint32_t>{0, 1, 1}));

    Mesh radial;
    const uint32_t n = 2, lines = 5;
    BuildLineArray(radial, n, lines, false, 1, 0.0f, true);
    for (uint32_t k = 0; k <= n; ++k) {
        const uint32_t first = k, last = (lines - 1) * (n + 1) + k;
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(radial.m_points[first * 4 + c], radial.m_points[last * 4 + c], 1e-5f) << "row " << k;
    }
    // Along -1 is the centre; along 1 the unit circle.
    ExpectPoint(radial, 0, 0, 0, 0, "radial centre");
    ExpectPoint(radial, 2 * (n + 1) + n, 0, 0, -1, "radial half way"); // line 2: angle pi
}

TEST(PrimitiveMeshGeneratorsTest, RingRadiiAreClampedAndUVsScaledByTheirRatio)
{
    // An inner radius that reaches the outer one is held 0.000099 below it, and negative radii
    // become 0. In the last row the outer radius is 0, and the inner must then be 0 too, not
    // slightly negative.
    struct Case {
        float inner, outer, expectedInner, expectedOuter;
    } cases[] = {
        {1.0f, 1.0f, 1.0f - 0.000099f, 1.0f},
        {-1.0f, 2.0f, 0.0f, 2.0f},
        {3.0f, 2.0f, 2.0f - 0.000099f, 2.0f},
        {0.5f, -1.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        Mesh m;
        BuildRing(m, c.inner, 4, 1, c.outer);
        // Point 0 (theta 0) lies on +along: z for the Y axis.
        EXPECT_NEAR(m.m_points[2], c.expectedOuter, 1e-6f) << c.inner << "," << c.outer;
        // Outer and inner points alternate, so point 1 is the inner one at the same angle.
        EXPECT_NEAR(m.m_points[4 + 2], c.expectedInner, 1e-6f) << c.inner << "," << c.outer;
        // The inner v shrinks with the ratio of the radii: 1.999901 / 2 gives about 0.999975, and
        // an inner radius of 0 gives the centre, 0.5. An outer radius of 0 would make the ratio 0
        // / 0, hence the search for NaN below.
        const float ratio = c.expectedOuter > 0 ? c.expectedInner / c.expectedOuter : 0.0f;
        EXPECT_NEAR(m.m_pointUVs[3], ratio * 0.5f + 0.5f, 1e-6f);
        for (float v : m.m_pointUVs) EXPECT_FALSE(std::isnan(v));
    }
}

TEST(PrimitiveMeshGeneratorsTest, TriangleTangentsFollowTheUVsAndTheirHandedness)
{
    const float points[] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0};
    const float normals[] = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0};
    const uint32_t remap[] = {0, 1, 2};
    // The fourth value is -1 when the direction of growing v agrees with normal x tangent,
    // otherwise 1. In the first case z x x = y and v grows along y, so it is -1; mirroring v turns
    // it to 1. Without UV area the tangent is zero and the sign falls to 1.
    struct Case {
        const char* name;
        float uvs[6];
        float tangent[4];
    } cases[] = {
        {"u along x", {0, 0, 1, 0, 0, 1}, {1, 0, 0, -1}},
        {"v mirrored", {0, 1, 1, 1, 0, 0}, {1, 0, 0, 1}},
        {"u along y", {0, 0, 0, 1, 1, 0}, {0, 1, 0, 1}},
        // No UV area: the frame is the edges themselves (r = 1).
        {"degenerate", {0, 0, 0, 0, 0, 0}, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        float tangents[12];
        ComputeTriangleTangents(tangents, c.uvs, normals, points, remap, 1);
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 4; ++i) EXPECT_NEAR(tangents[k * 4 + i], c.tangent[i], 1e-6f) << c.name << " " << k;
    }
}

TEST(PrimitiveMeshGeneratorsTest, EdgeTablesRecordTheOppositeCornersOfBothPolygons)
{
    // Records are sorted by lower, then higher point. Each side stores the corner that follows the
    // edge in its polygon, with the top bit set when the polygon runs from high to low. Triangle
    // 0, 1, 2 runs 2 to 0 and then meets 1, so edge (0, 2) stores 0x80000001. For a quad it is the
    // next corner, not both remaining ones. A side from a point to itself gives no record.
    struct Case {
        const char* name;
        std::vector<uint32_t> indices, list;
        uint32_t points;
        std::vector<EdgeRecord> expected;
    } cases[] = {
        {"triangle", {0, 1, 2}, {0, 3}, 3,
         {{0, 1, 2, kNoPolygon}, {0, 2, 0x80000001u, kNoPolygon}, {1, 2, 0, kNoPolygon}}},
        {"two triangles", {0, 1, 2, 2, 1, 3}, {0, 3, 3, 3}, 4,
         {{0, 1, 2, kNoPolygon}, {0, 2, 0x80000001u, kNoPolygon}, {1, 2, 0, 0x80000003u},
          {1, 3, 2, kNoPolygon}, {2, 3, 0x80000001u, kNoPolygon}}},
        {"quad", {0, 1, 2, 3}, {0, 4}, 4,
         {{0, 1, 2, kNoPolygon}, {0, 3, 0x80000001u, kNoPolygon}, {1, 2, 3, kNoPolygon}, {2, 3, 0, kNoPolygon}}},
        // The polygon meets (0, 1) twice, both times the second way round.
        {"repeated point", {0, 0, 1}, {0, 3}, 2, {{0, 1, 0x80000000u, 0x80000000u}}},
    };
    for (const Case& c : cases) {
        const auto edges = BuildEdgeTable(c.indices.data(), c.list.data(), uint32_t(c.list.size() / 2), c.points);
        // A wrong count ends the test here, since the loop indexes both arrays by the same e.
        ASSERT_EQ(edges.size(), c.expected.size()) << c.name;
        for (size_t e = 0; e < edges.size(); ++e) {
            EXPECT_EQ(edges[e].m_lo, c.expected[e].m_lo) << c.name << " " << e;
            EXPECT_EQ(edges[e].m_hi, c.expected[e].m_hi) << c.name << " " << e;
            EXPECT_EQ(edges[e].m_first, c.expected[e].m_first) << c.name << " " << e;
            EXPECT_EQ(edges[e].m_second, c.expected[e].m_second) << c.name << " " << e;
        }
    }
}

TEST(PrimitiveMeshGeneratorsTest, ClosedShapesShareEveryEdgeBetweenTwoPolygons)
{
    const std::pair<const char*, std::function<void(Mesh&)>> shapes[] = {
        {"sphere", [](Mesh& m) { BuildSphere(m, 1, 6, 4); }},
        {"box", [](Mesh& m) { BuildBox(m, 1, 2, 3); }},
        {"cylinder", [](Mesh& m) { BuildCylinder(m, 1, 5, 3, 1, 1, 1); }},
    };
    // For the sphere, 6 columns of 4 rings give 26 points, 30 polygons and 54 edges: 26 - 54 + 30
    // = 2. A seam with its own copies of the points would break this, and so would a missing cap.
    for (const auto& [name, build] : shapes) {
        Mesh m;
        build(m);
        const auto edges =
            BuildEdgeTable(m.m_polygonIndices.data(), m.m_polygonList.data(), m.m_polygonCount, m.GetPointCount());
        // Euler: V - E + F = 2 for a closed surface of genus 0.
        EXPECT_EQ(int(m.GetPointCount()) - int(edges.size()) + int(m.m_polygonCount), 2) << name;
        for (const EdgeRecord& e : edges) {
            EXPECT_NE(e.m_second, kNoPolygon) << name << " edge " << e.m_lo << "-" << e.m_hi;
            // One polygon runs the edge each way.
            EXPECT_NE(e.m_first & kReversedEdge, e.m_second & kReversedEdge) << name;
        }
    }
    Mesh box;
    BuildBox(box, 1, 1, 1);
    // The polygons are the 6 quads, so face diagonals are not edges. Built from the 12 triangles,
    // the table would have 18 edges and some points more than three neighbours.
    const auto edges = BuildEdgeTable(box.m_polygonIndices.data(), box.m_polygonList.data(), 6, 8);
    EXPECT_EQ(edges.size(), 12u);
    const PointLists around = BuildPointNeighbours(edges, 8);
    for (uint32_t p = 0; p < 8; ++p) {
        EXPECT_EQ(around.m_list[2 * p + 1], 3u) << p;
        // A set, so that the same neighbour listed twice is noticed even when the count of three
        // is right.
        std::set<uint32_t> neighbours;
        for (uint32_t k = 0; k < 3; ++k) neighbours.insert(around.m_items[around.m_list[2 * p] + k]);
        EXPECT_EQ(neighbours.size(), 3u);
        EXPECT_EQ(neighbours.count(p), 0u);
    }
}

TEST(PrimitiveMeshGeneratorsTest, PointTrianglesListTheTriangleOfEveryCornerInCornerOrder)
{
    const std::vector<uint32_t> remap = {0, 1, 2, 2, 1, 3};
    // Point 4 is used by no corner and still gets a pair, with count 0 and the start where the
    // items end, 6. Points 1 and 2 are in both triangles, so each lists 0 and then 1.
    const PointLists lists = BuildPointTriangles(remap, 5);
    EXPECT_EQ(lists.m_list, (std::vector<uint32_t>{0, 1, 1, 2, 3, 2, 5, 1, 6, 0}));
    EXPECT_EQ(lists.m_items, (std::vector<uint32_t>{0, 0, 1, 0, 1, 1}));
}
