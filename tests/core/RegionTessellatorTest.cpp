/*
 * Checks the triangles and vertices that the tessellator leaves in its public arrays. The tests
 * built on TEST pass whole contours through Tessellate or TessellateContour, then compare counts
 * and summed area, so they don't depend on how a region is split. The tests built on the fixture
 * skip that path and call the begin, vertex and end callbacks themselves, which lets them fix the
 * exact index order of each triangle. Contour calls restart the arrays, while triangles from
 * successive callback sequences add up.
 */
#include "core/system/RegionTessellator.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <vector>

using namespace Tessarine::Core;

namespace {

// Half the cross product of edges a-b and a-c, positive when the corners run counter-clockwise
// with y up: (0,0), (1,0), (0,1) gives 0.5, and exchanging two corners gives -0.5.
float SignedArea(const RegionTessellator& t, const RegionTessellator::Triangle& tri)
{
    const Vector2& a = t.m_vertices[tri.indices[0]];
    const Vector2& b = t.m_vertices[tri.indices[1]];
    const Vector2& c = t.m_vertices[tri.indices[2]];
    return 0.5f * ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
}

// Total area, checking every triangle is counter-clockwise and indexes a vertex.
float CoveredArea(const RegionTessellator& t)
{
    float area = 0.0f;
    for (const auto& tri : t.m_triangles) {
        for (int32_t index : tri.indices) {
            EXPECT_GE(index, 0);
            EXPECT_LT(index, t.m_vertices.GetCount());
        }
        const float a = SignedArea(t, tri);
        // Zero passes, so a flat triangle is accepted. As no term may be negative, overlapping
        // triangles would raise the sum instead of cancelling out.
        EXPECT_GE(a, 0.0f);
        area += a;
    }
    return area;
}

std::vector<Vector2> Square(float x0, float y0, float size, bool clockwise)
{
    std::vector<Vector2> s = {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
    // Exchanging the second and fourth corners reverses the direction but keeps the starting
    // corner.
    if (clockwise) std::swap(s[1], s[3]);
    return s;
}

TEST(RegionTessellatorTest, SquareGivesTwoCounterClockwiseTrianglesEitherWay)
{
    // One object serves both directions, so leftovers from the first pass would show as 4
    // triangles and 8 vertices in the second.
    RegionTessellator t;
    for (bool clockwise : {false, true}) {
        const auto square = Square(0, 0, 1, clockwise);
        t.TessellateContour(square.data(), 4);
        EXPECT_EQ(t.m_triangles.GetCount(), 2);
        EXPECT_EQ(t.m_vertices.GetCount(), 4);
        EXPECT_FLOAT_EQ(CoveredArea(t), 1.0f);
    }
}

TEST(RegionTessellatorTest, FigureEightAddsTheCrossingVertex)
{
    // Edges (2,0)-(0,2) and (0,0)-(2,2) cross at (1,1).
    const Vector2 eight[] = {{0, 0}, {2, 0}, {0, 2}, {2, 2}};
    RegionTessellator t;
    t.TessellateContour(eight, 4);
    // The input points keep indices 0 to 3, so the crossing is appended as 4. The assertion stops
    // the test before that element is read if it is absent.
    ASSERT_EQ(t.m_vertices.GetCount(), 5);
    EXPECT_FLOAT_EQ(t.m_vertices[4].x, 1.0f);
    EXPECT_FLOAT_EQ(t.m_vertices[4].y, 1.0f);
    EXPECT_EQ(t.m_triangles.GetCount(), 2);
    // Two lobes of area 1 meet at (1,1). They wind in opposite directions, yet both are filled and
    // both come out counter-clockwise.
    EXPECT_FLOAT_EQ(CoveredArea(t), 2.0f);
}

TEST(RegionTessellatorTest, NestedSquaresUnderTheNonZeroRule)
{
    const auto outer = Square(0, 0, 4, false);
    for (bool innerClockwise : {false, true}) {
        const auto inner = Square(1, 1, 2, innerClockwise);
        // The outer square gives winding 1. An inner one of the same direction raises it to 2
        // inside, still filled: 16. The opposite direction brings it to 0, which removes 2 x 2:
        // 12.
        const RegionTessellator::Contour contours[] = {{outer.data(), 4}, {inner.data(), 4}};
        RegionTessellator t;
        t.Tessellate(contours, 2);
        EXPECT_EQ(t.m_vertices.GetCount(), 8);
        // Same winding: the inner square is filled too; opposite: a hole.
        EXPECT_FLOAT_EQ(CoveredArea(t), innerClockwise ? 12.0f : 16.0f);
    }
}

TEST(RegionTessellatorTest, CountsRestartBetweenCallsAndShortContoursGiveNothing)
{
    RegionTessellator t;
    const auto square = Square(0, 0, 1, false);
    t.TessellateContour(square.data(), 4);
    const Vector2 line[] = {{0, 0}, {1, 1}};
    t.TessellateContour(line, 2);
    EXPECT_EQ(t.m_triangles.GetCount(), 0);
    // The two points are stored although they enclose nothing; 6 would mean the square's four were
    // kept.
    EXPECT_EQ(t.m_vertices.GetCount(), 2);
    t.Tessellate(nullptr, 0);
    EXPECT_EQ(t.m_vertices.GetCount(), 0);
}

TEST(RegionTessellatorTest, PointsThatAreNotFiniteAreRefused)
{
    TessTest::LogCapture capture(true);
    const Vector2 bad[] = {{0, 0}, {1, 0}, {NAN, 1}, {0, 1}};
    RegionTessellator t;
    // The three finite points alone would make a triangle, so zero triangles shows that one bad
    // point rejects the whole contour.
    t.TessellateContour(bad, 4);
    EXPECT_EQ(t.m_triangles.GetCount(), 0);
    ASSERT_EQ(capture.Records().size(), 1u);
    EXPECT_EQ(capture.Records()[0].file, "System\\RegionTessellator");
    const Vector2 infinite[] = {{0, 0}, {INFINITY, 0}, {0, 1}};
    t.TessellateContour(infinite, 3);
    EXPECT_EQ(t.m_triangles.GetCount(), 0);
}

// Primitives reported by the tessellator, fed straight to the callbacks.
class RegionTessellatorPrimitiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 0 (0,0), 1 (0,1), 2 (1,0), 3 (1,1), 4 (2,0)
        const Vector2 points[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}};
        for (const auto& p : points) t.m_vertices.PushBack(p);
    }
    // Replays one primitive in the order begin, vertices, end. Each vertex pointer carries an
    // index rather than an address. The pending index list must be empty afterwards, even for a
    // rejected primitive, or its indices would leak into the next one.
    void Report(unsigned type, std::initializer_list<int> indices)
    {
        RegionTessellator::BeginCallback(type, &t);
        for (int i : indices)
            RegionTessellator::VertexCallback(reinterpret_cast<void*>(intptr_t(i)), &t);
        RegionTessellator::EndCallback(&t);
        EXPECT_EQ(t.m_tessellatedIndices.GetCount(), 0);
    }
    // Compares the corners in order, so a rotated triangle fails too. The index n counts across
    // all Report calls of a test, because m_triangles isn't cleared between them.
    void ExpectTriangle(int n, int a, int b, int c)
    {
        ASSERT_GT(t.m_triangles.GetCount(), n);
        EXPECT_EQ(t.m_triangles[n].indices[0], a);
        EXPECT_EQ(t.m_triangles[n].indices[1], b);
        EXPECT_EQ(t.m_triangles[n].indices[2], c);
    }
    RegionTessellator t;
    TessTest::LogCapture capture{true};
};

TEST_F(RegionTessellatorPrimitiveTest, StripAlternatesItsWinding)
{
    Report(GL_TRIANGLE_STRIP, {0, 1, 2, 3});
    ASSERT_EQ(t.m_triangles.GetCount(), 2);
    // The first triple is taken as (0, 2, 1) and the second as (1, 2, 3); swapping the last two on
    // even steps keeps both counter-clockwise.
    ExpectTriangle(0, 0, 2, 1);
    ExpectTriangle(1, 1, 2, 3);
    // A clockwise triple has its first and last exchanged.
    Report(GL_TRIANGLE_STRIP, {1, 0, 3});
    ExpectTriangle(2, 0, 3, 1); // from (1, 3, 0)
    EXPECT_TRUE(capture.Records().empty());
}

TEST_F(RegionTessellatorPrimitiveTest, FansAndListsAndDegenerateTriangles)
{
    Report(GL_TRIANGLE_FAN, {0, 2, 3, 1});
    ASSERT_EQ(t.m_triangles.GetCount(), 2);
    // Every fan triangle starts at the first index: 0 with 2, 3, then 0 with 3, 1.
    ExpectTriangle(0, 0, 2, 3);
    ExpectTriangle(1, 0, 3, 1);
    // Two indices are too few for a fan triangle; this adds nothing and logs nothing.
    Report(GL_TRIANGLE_FAN, {0, 2});
    Report(GL_TRIANGLES, {0, 2, 2, 4, 2, 3});
    ASSERT_EQ(t.m_triangles.GetCount(), 3); // the triple with a repeated index is dropped
    ExpectTriangle(2, 3, 2, 4); // (4, 2, 3) is clockwise
    EXPECT_TRUE(capture.Records().empty());
}

TEST_F(RegionTessellatorPrimitiveTest, IncompleteListsAndUnknownPrimitivesAreLogged)
{
    // The full triple (0, 2, 3) is still kept; only the leftover 4 is lost, with a record.
    Report(GL_TRIANGLES, {0, 2, 3, 4});
    EXPECT_EQ(t.m_triangles.GetCount(), 1);
    Report(GL_LINE_LOOP, {0, 2, 3});
    EXPECT_EQ(t.m_triangles.GetCount(), 1);
    ASSERT_EQ(capture.Records().size(), 2u);
    EXPECT_EQ(capture.Records()[0].level, 2);
    EXPECT_EQ(capture.Records()[0].file, "System\\RegionTessellator");
    EXPECT_EQ(capture.Records()[0].condition, "(caller->m_tessellatedIndices.size() % 3) == 0");
    EXPECT_EQ(capture.Records()[1].condition, "0");
}

} // namespace
