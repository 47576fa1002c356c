/*
 * The typed array is tried first, since the triangulators deliver their index triples in one. The
 * triangulation tests then share helpers: TriangulationClosedLoop builds index loops that end on
 * their first index, TriangulationOf runs the triangulator and unpacks its output, and
 * TriangulationExpectSound judges triangles by orientation, area, position and edges instead of by
 * a fixed list. Small shapes, grids and random polygons go that way, while bad input must be
 * refused with an empty output. For convex point sets the exact triangles are compared with those
 * of a scipy process.
 */
#include "sdk/fbx/core/FbxTriangulation.h"
#include "sdk/fbx/core/FbxTypedArray.h"

#include "support/Shell.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace Tessarine::fbx {
namespace {

// ---------------------------------------------------------------- typed arrays

TEST(FbxTypedArray, CapacityGrowsByEightThenDoubles)
{
    FbxTypedArray array(FbxTypedArrayInt32Traits());
    std::vector<int32_t> capacities;
    for (int32_t i = 0; i < 100; ++i) {
        ASSERT_TRUE(array.PushBack(&i));
        // Records a capacity just when it changes. The 9th, 17th and 25th items each add 8, the
        // 33rd takes 32 to 64 and the 65th takes 64 to 128.
        if (capacities.empty() || capacities.back() != array.GetCapacity()) capacities.push_back(array.GetCapacity());
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{8, 16, 24, 32, 64, 128}));
    for (int32_t i = 0; i < 100; ++i) EXPECT_EQ(array.Items<int32_t>()[i], i);
    // Resizing to 130 outgrows 128 and must not double to 256; the last argument clears the new
    // items.
    ASSERT_TRUE(array.Resize(130, FbxTypedZero32Range));
    EXPECT_EQ(array.GetCapacity(), 130); // exact growth
    EXPECT_EQ(array.Items<int32_t>()[129], 0);
    ASSERT_TRUE(array.Reserve(200));
    EXPECT_EQ(array.GetCapacity(), 200);
}

TEST(FbxTypedArray, PointerArraysKeepWholePointers)
{
    // Values above 4 GiB: a 32-bit copy would lose their upper halves.
    std::vector<void*> values;
    // i = 1 gives 0x123400000008 and i = 2 gives 0x246800000010, so both halves are non-zero and
    // differ between items.
    for (uint64_t i = 1; i <= 5; ++i) values.push_back(reinterpret_cast<void*>(0x0000123400000000ull * i + i * 8));
    FbxTypedArray array(FbxTypedArrayPointerTraits());
    for (void* v : values) ASSERT_TRUE(array.PushBack(&v));
    FbxTypedArray copy(array);
    FbxTypedArray assigned(FbxTypedArrayPointerTraits());
    ASSERT_TRUE(assigned.CopyAssign(array));
    FbxTypedArray ranged(FbxTypedArrayPointerTraits());
    // The range is half-open: At(5) points one past the last of the five items.
    ASSERT_TRUE(ranged.InsertRange(0, array.At(0), array.At(5)));
    void* filledValue = values[4];
    FbxTypedArray filled;
    ASSERT_TRUE(filled.CreateFilled(3, &filledValue, FbxTypedArrayPointerTraits()));
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(copy.Items<void*>()[i], values[size_t(i)]);
        EXPECT_EQ(assigned.Items<void*>()[i], values[size_t(i)]);
        EXPECT_EQ(ranged.Items<void*>()[i], values[size_t(i)]);
    }
    EXPECT_EQ(filled.Items<void*>()[2], values[4]);
    EXPECT_FALSE(array.PushBackRaw(7)); // raw 32-bit values only in 4-byte arrays
}

TEST(FbxTypedArray, InsertsEraseAndSourcesInsideTheArray)
{
    FbxTypedArray array(FbxTypedArrayInt32Traits());
    const int32_t start[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    ASSERT_TRUE(array.AppendRange(start, 8));
    EXPECT_EQ(array.GetCapacity(), 8);
    // The array is full: the insert moves the storage its value lies in.
    ASSERT_TRUE(array.InsertAt(0, array.At(7)));
    // The source reaches across the insertion point, so its values must be taken as they were
    // before the tail moves: 7 0 1 2 3 4 5 6 7 becomes 7 0 7 0 1 1 2 3 4 5 6 7.
    ASSERT_TRUE(array.InsertRange(2, array.At(0), array.At(3))); // 7 0 1 inserted at 2
    // Index 11 is where the final 7 stands, so the two zeros go in front of it.
    ASSERT_TRUE(array.InsertCount(11, 2, array.At(1)));          // two copies of 0 at the end
    ASSERT_TRUE(array.InsertRaw(0, 42));
    ASSERT_TRUE(array.Erase(1));
    ASSERT_TRUE(array.EraseRange(3, 5));
    std::vector<int32_t> got(array.Items<int32_t>(), array.Items<int32_t>() + array.GetCount());
    EXPECT_EQ(got, (std::vector<int32_t>{42, 0, 7, 1, 2, 3, 4, 5, 6, 0, 0, 7}));
    EXPECT_FALSE(array.InsertAt(-1, start));
    EXPECT_FALSE(array.InsertAt(array.GetCount() + 1, start));
    EXPECT_FALSE(array.EraseRange(5, 3));
    // The array is assigned from two of its own items, 7 and 1, so the source must survive the
    // replacement.
    ASSERT_TRUE(array.Assign(array.At(2), array.At(4)));
    EXPECT_EQ(array.GetCount(), 2);
    EXPECT_EQ(array.Items<int32_t>()[0], 7);
    FbxTypedArray other(FbxTypedArrayInt32Traits());
    array.Swap(other);
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(other.GetCount(), 2);
    // EmplaceBack adds an item and returns its slot for the caller to fill. PopBack then removes
    // that 9, leaving 7 and 1.
    int32_t* slot = static_cast<int32_t*>(other.EmplaceBack());
    ASSERT_NE(slot, nullptr);
    *slot = 9;
    ASSERT_TRUE(other.PopBack());
    // The fill value lies in the very array that grows, and must still be read correctly: 7 1
    // becomes 7 1 7 7.
    ASSERT_TRUE(other.ResizeWithValue(4, other.At(0)));
    EXPECT_EQ(other.Items<int32_t>()[3], 7);
    other.Clear();
    EXPECT_FALSE(other.PopBack());
}

// ---------------------------------------------------------------- triangulation

using TriangulationPoints = std::vector<std::array<double, 2>>;
using TriangulationTriangle = std::array<int32_t, 3>;

// A successful run may hold no triangles, so `ok` and an empty list have to be judged separately.
struct TriangulationRun {
    bool ok = false;
    std::vector<TriangulationTriangle> triangles;
};

TriangulationRun TriangulationOf(const TriangulationPoints& points, const std::vector<int32_t>& indices,
                                 const std::vector<int32_t>& loops, bool orientation = true, int32_t first = 0)
{
    FbxPolygonTriangulator triangulator;
    FbxTypedArray output;
    TriangulationRun run;
    // The points go in as one flat x, y list, which works because the pairs lie next to each
    // other. An empty vector has no element 0, hence the null pointer.
    run.ok = triangulator.Triangulate({points.empty() ? nullptr : points[0].data(), int32_t(points.size())}, first,
                                      {indices.data(), int32_t(indices.size())}, {loops.data(), int32_t(loops.size())},
                                      orientation, output);
    EXPECT_EQ(output.GetCount() % 3, 0);
    for (int32_t i = 0; i + 2 < output.GetCount(); i += 3) {
        const int32_t* t = output.Items<int32_t>() + i;
        run.triangles.push_back({t[0], t[1], t[2]});
    }
    return run;
}

// Twice the signed area of triangle a, b, c: positive if counter-clockwise, negative if clockwise,
// zero if collinear. (0,0), (1,0), (0,1) gives 1.
double TriangulationCross(const TriangulationPoints& p, int32_t a, int32_t b, int32_t c)
{
    const auto &A = p[size_t(a)], &B = p[size_t(b)], &C = p[size_t(c)];
    return (B[0] - A[0]) * (C[1] - A[1]) - (B[1] - A[1]) * (C[0] - A[0]);
}

// `size` includes the closing index, so the edges number size - 1. Clockwise loops come out
// negative: a 4 x 4 square gives 16, a clockwise 2 x 2 hole -4.
double TriangulationLoopArea(const TriangulationPoints& p, const int32_t* loop, int32_t size)
{
    double twice = 0;
    for (int32_t i = 0; i + 1 < size; ++i) {
        const auto &a = p[size_t(loop[i])], &b = p[size_t(loop[i + 1])];
        twice += a[0] * b[1] - b[0] * a[1];
    }
    return 0.5 * twice;
}

bool TriangulationInsideLoop(const TriangulationPoints& p, const int32_t* loop, int32_t size, double x, double y)
{
    bool inside = false;
    for (int32_t i = 0; i + 1 < size; ++i) {
        const auto &a = p[size_t(loop[i])], &b = p[size_t(loop[i + 1])];
        // Each crossing of a ray towards +x flips the result. A corner exactly at height y counts
        // as not above it, so it is not counted twice. Horizontal edges fail the first test, which
        // keeps the divisor from being zero.
        if ((a[1] > y) != (b[1] > y) && x < a[0] + (y - a[1]) * (b[0] - a[0]) / (b[1] - a[1])) inside = !inside;
    }
    return inside;
}

// The sound-triangulation properties for closed loops (the first outer and
// counter-clockwise, the others holes): counter-clockwise triangles whose
// areas sum to the shoelace area, none outside the outer loop or inside a
// hole, every loop edge present.
void TriangulationExpectSound(const TriangulationPoints& p, const std::vector<int32_t>& indices,
                              const std::vector<int32_t>& loops, const std::vector<TriangulationTriangle>& triangles)
{
    double expected = 0, scale = 0;
    std::vector<const int32_t*> starts;
    const int32_t* at = indices.data();
    for (int32_t size : loops) {
        starts.push_back(at);
        // Holes run clockwise and enter with negative area, so the square with a hole expects 16 -
        // 4 = 12.
        expected += TriangulationLoopArea(p, at, size);
        at += size;
    }
    for (const auto& q : p) scale = std::max({scale, std::fabs(q[0]), std::fabs(q[1])});
    double sum = 0;
    std::set<std::pair<int32_t, int32_t>> edges;
    for (const auto& t : triangles) {
        const double twice = TriangulationCross(p, t[0], t[1], t[2]);
        EXPECT_GT(twice, 0) << t[0] << " " << t[1] << " " << t[2];
        sum += 0.5 * twice;
        // The centroid lies strictly inside its triangle, off the edges that bound it, so the ray
        // test gives a clear answer. Loop 0 must contain it, the holes must not.
        const double cx = (p[size_t(t[0])][0] + p[size_t(t[1])][0] + p[size_t(t[2])][0]) / 3;
        const double cy = (p[size_t(t[0])][1] + p[size_t(t[1])][1] + p[size_t(t[2])][1]) / 3;
        for (size_t l = 0; l < loops.size(); ++l)
            EXPECT_EQ(TriangulationInsideLoop(p, starts[l], loops[l], cx, cy), l == 0)
                    << "triangle " << t[0] << " " << t[1] << " " << t[2] << " against loop " << l;
        // minmax puts the smaller index first, so an edge shared by two triangles, walked as 1-3
        // and 3-1, is stored once.
        for (int k = 0; k < 3; ++k) edges.insert(std::minmax(t[size_t(k)], t[size_t((k + 1) % 3)]));
    }
    // Rounding error in an area grows with the square of the coordinates and adds up over the
    // triangles, so the tolerance scales with both.
    EXPECT_NEAR(sum, expected, 1e-9 * scale * scale * (1 + double(triangles.size())));
    for (size_t l = 0; l < loops.size(); ++l)
        for (int32_t i = 0; i + 1 < loops[l]; ++i)
            EXPECT_TRUE(edges.count(std::minmax(starts[l][i], starts[l][i + 1])))
                    << "loop edge " << starts[l][i] << "-" << starts[l][i + 1] << " missing";
}

// Yields count + 1 indices; from = 4 and count = 4 reversed gives 7 6 5 4 7. `count` must be at
// least 1, since front() needs an element.
std::vector<int32_t> TriangulationClosedLoop(int32_t from, int32_t count, bool reversed = false)
{
    std::vector<int32_t> loop;
    for (int32_t i = 0; i < count; ++i) loop.push_back(reversed ? from + count - 1 - i : from + i);
    loop.push_back(loop.front());
    return loop;
}

struct TriangulationCase {
    const char* name;
    TriangulationPoints points;
    std::vector<int32_t> indices;
    std::vector<int32_t> loops;
    // A simple polygon with n corners splits into n - 2 triangles, and each hole adds 2 on top of
    // its own corners: 8 corners with one hole give 8.
    int32_t triangles;
    bool sound = true; // the loop-edge check does not apply to merged points
};

TEST(FbxTriangulation, EdgeCaseTable)
{
    // Square 4 x 4 with a square hole 1..3 (clockwise); an L whose concave
    // edge (1, 0.5) - (2, 8) the Delaunay triangulation of its corners crosses
    // (by the edge from (4, 2) to (0, 8)); a convex quadrilateral.
    const TriangulationPoints squareWithHole = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {1, 1}, {3, 1}, {3, 3}, {1, 3}};
    std::vector<int32_t> holeIndices = TriangulationClosedLoop(0, 4);
    const std::vector<int32_t> hole = TriangulationClosedLoop(4, 4, true);
    holeIndices.insert(holeIndices.end(), hole.begin(), hole.end());
    const TriangulationPoints lShape = {{0, 0}, {4, 0}, {4, 2}, {1, 0.5}, {2, 8}, {0, 8}};
    // Rows 0, 4 and 7 are picked by position further down, so a row added before them would shift
    // those checks.
    const TriangulationCase cases[] = {
            {"triangle", {{0, 0}, {1, 0}, {0, 1}}, {0, 1, 2, 0}, {4}, 1},
            {"collinear", {{0, 0}, {1, 1}, {2, 2}}, {0, 1, 2, 0}, {4}, 0},
            {"collinear five", {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {0.5, 0.5}}, {}, {}, 0},
            {"all the same", {{2, 3}, {2, 3}, {2, 3}, {2, 3}}, {0, 1, 2, 3, 0}, {5}, 0},
            {"convex quadrilateral", {{0, 0}, {3, 0}, {3.2, 1}, {0, 1.2}}, TriangulationClosedLoop(0, 4), {5}, 2},
            {"square with hole", squareWithHole, holeIndices, {5, 5}, 8},
            {"L shape", lShape, TriangulationClosedLoop(0, 6), {7}, 4},
            {"duplicate corner",
             {{0, 0}, {2, 0}, {2, 0}, {2, 2}, {0, 2}},
             TriangulationClosedLoop(0, 5),
             {6},
             2,
             false},
    };
    for (const TriangulationCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TriangulationRun run = TriangulationOf(c.points, c.indices, c.loops);
        // Degenerate input is not an error: collinear or coincident points succeed with no
        // triangles.
        EXPECT_TRUE(run.ok);
        ASSERT_EQ(int32_t(run.triangles.size()), c.triangles);
        if (c.triangles > 0 && c.sound) TriangulationExpectSound(c.points, c.indices, c.loops, run.triangles);
    }
    // Merged points are named by the lowest index of their group.
    for (const auto& t : TriangulationOf(cases[7].points, cases[7].indices, cases[7].loops).triangles)
        EXPECT_EQ(std::count(t.begin(), t.end(), 2), 0);
    // The triangle keeps its points' order; the quadrilateral's diagonal is
    // the Delaunay one (1-3: the angles at 1 and 3 add up to 187 degrees).
    EXPECT_EQ(TriangulationOf(cases[0].points, cases[0].indices, cases[0].loops).triangles[0],
              (TriangulationTriangle{0, 1, 2}));
    for (const auto& t : TriangulationOf(cases[4].points, cases[4].indices, cases[4].loops).triangles)
        EXPECT_TRUE(std::count(t.begin(), t.end(), 1) && std::count(t.begin(), t.end(), 3));
    // The L's reflex corner survives only through constraint recovery.
    const TriangulationRun unconstrained = TriangulationOf(lShape, {}, {});
    std::set<std::pair<int32_t, int32_t>> edges;
    for (const auto& t : unconstrained.triangles)
        for (int k = 0; k < 3; ++k) edges.insert(std::minmax(t[size_t(k)], t[size_t((k + 1) % 3)]));
    EXPECT_FALSE(edges.count({3, 4}));
}

TEST(FbxTriangulation, RefusesUnsafeInput)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const TriangulationPoints square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    struct Row {
        const char* name;
        TriangulationPoints points;
        std::vector<int32_t> indices;
        std::vector<int32_t> loops;
        int32_t first;
    };
    // The loop sizes must add up to the number of indices, 5 here. {7, -2} adds up to 5 as well,
    // so the sizes have to be checked one by one. 1e200 is finite, but a product of two such
    // coordinates overflows to infinity.
    const Row rows[] = {
            {"NaN point", {{0, 0}, {1, 0}, {nan, 1}, {0, 1}}, TriangulationClosedLoop(0, 4), {5}, 0},
            {"infinite point", {{0, 0}, {inf, 0}, {1, 1}, {0, 1}}, TriangulationClosedLoop(0, 4), {5}, 0},
            {"huge coordinate", {{0, 0}, {1e200, 0}, {1, 1}, {0, 1}}, TriangulationClosedLoop(0, 4), {5}, 0},
            {"index past the points", square, {0, 1, 2, 4, 0}, {5}, 0},
            {"negative index", square, {0, 1, -1, 3, 0}, {5}, 0},
            {"loop sizes too large", square, TriangulationClosedLoop(0, 4), {6}, 0},
            {"loop sizes too small", square, TriangulationClosedLoop(0, 4), {3}, 0},
            {"negative loop size", square, TriangulationClosedLoop(0, 4), {7, -2}, 0},
            {"first index past the points", square, TriangulationClosedLoop(0, 4), {5}, 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TriangulationRun run = TriangulationOf(row.points, row.indices, row.loops, true, row.first);
        EXPECT_FALSE(run.ok);
        // A refusal must not leave a partial result behind.
        EXPECT_TRUE(run.triangles.empty());
    }
    FbxPolygonTriangulator triangulator;
    FbxTypedArray output;
    const int32_t loop[5] = {0, 1, 2, 3, 0}, size = 5;
    EXPECT_FALSE(triangulator.Triangulate({nullptr, 4}, 0, {loop, 5}, {&size, 1}, true, output));
    EXPECT_FALSE(triangulator.Triangulate({square[0].data(), -1}, 0, {loop, 5}, {&size, 1}, true, output));
}

// Corners on a grid, many of them collinear along the loop: an 8 x 8 square
// walked through every grid point of its border, with a hole of the same
// kind, and a staircase.
TEST(FbxTriangulation, CollinearCornersOnAGrid)
{
    TriangulationPoints points;
    std::vector<int32_t> indices;
    // Appends 4 * side points and their closed loop, and returns the loop's length with the
    // closing index. The outer border must be made first, as both calls append to the same lists.
    auto border = [&](double x0, double y0, int32_t side, bool clockwise) {
        const int32_t from = int32_t(points.size());
        // Unit steps right, up, left, down. A point is stored before the step is taken, so each
        // corner appears once, as the start of a side.
        const int32_t dx[4] = {1, 0, -1, 0}, dy[4] = {0, 1, 0, -1};
        double x = x0, y = y0;
        for (int k = 0; k < 4; ++k)
            for (int32_t i = 0; i < side; ++i, x += dx[k], y += dy[k]) points.push_back({x, y});
        const std::vector<int32_t> loop = TriangulationClosedLoop(from, 4 * side, clockwise);
        indices.insert(indices.end(), loop.begin(), loop.end());
        return 4 * side + 1;
    };
    const int32_t outer = border(0, 0, 8, false);
    const int32_t hole = border(3, 3, 2, true);
    const TriangulationRun run = TriangulationOf(points, indices, {outer, hole});
    ASSERT_TRUE(run.ok);
    // Soundness demands positive areas, so three corners on one border line must not form a
    // triangle.
    TriangulationExpectSound(points, indices, {outer, hole}, run.triangles);

    TriangulationPoints stairs = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {2, 1},
                                  {2, 2}, {1, 2}, {1, 3}, {0, 3}, {0, 2}, {0, 1}};
    const std::vector<int32_t> loop = TriangulationClosedLoop(0, 12);
    // A first index equal to the point count, 12, is accepted; RefusesUnsafeInput covers count +
    // 1.
    const TriangulationRun steps = TriangulationOf(stairs, loop, {13}, true, 12);
    ASSERT_TRUE(steps.ok);
    TriangulationExpectSound(stairs, loop, {13}, steps.triangles);
}

// Random star-shaped polygons around the origin (radius 0.5 .. 1, corners in
// angle slots so that every edge stays clear of the square hole of half-size
// 0.2), with and without the hole, through both call forms.
TEST(FbxTriangulation, RandomPolygonsAreSound)
{
    std::mt19937 random(107);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int round = 0; round < 60; ++round) {
        const int32_t n = 8 + int32_t(random() % 120);
        TriangulationPoints points;
        for (int32_t i = 0; i < n; ++i) {
            // The jitter is at most 0.4 of a slot either way, so neighbours stay at least 0.2 of a
            // slot apart. The angles keep rising and the polygon does not cross itself.
            const double angle = (i + 0.8 * (unit(random) - 0.5)) * 2 * M_PI / n;
            const double radius = 0.5 + 0.5 * unit(random);
            points.push_back({radius * std::cos(angle) * 3 + 10, radius * std::sin(angle) * 3 - 5});
        }
        std::vector<int32_t> indices = TriangulationClosedLoop(0, n);
        std::vector<int32_t> loops = {n + 1};
        const bool withHole = round % 2 == 1;
        if (withHole) {
            // Lower left, upper left, upper right, lower right: the corners already run clockwise,
            // so the loop needs no reversal. 0.6 is the half-size 0.2 scaled by 3.
            for (auto corner : {std::array<double, 2>{-0.6, -0.6}, {-0.6, 0.6}, {0.6, 0.6}, {0.6, -0.6}})
                points.push_back({corner[0] + 10, corner[1] - 5});
            const std::vector<int32_t> hole = TriangulationClosedLoop(n, 4);
            indices.insert(indices.end(), hole.begin(), hole.end());
            loops.push_back(5);
        }
        SCOPED_TRACE("round " + std::to_string(round));
        // As the mesh conversion calls it: first insertion index n.
        const TriangulationRun run = TriangulationOf(points, indices, loops, true, withHole ? 0 : n);
        ASSERT_TRUE(run.ok);
        // n corners give n - 2 triangles; the hole brings four corners and two more triangles, so
        // n - 2 + 6 = n + 4.
        EXPECT_EQ(int32_t(run.triangles.size()), withHole ? n + 4 : n - 2);
        TriangulationExpectSound(points, indices, loops, run.triangles);
        // Clockwise input with the flag clear gives the mirrored result.
        std::vector<int32_t> reversed(indices.rbegin(), indices.rend());
        // Reversing the whole index list also puts the hole first, so the sizes {n + 1, 5} must
        // turn into {5, n + 1}. A reversed closed loop still ends on its first index.
        std::vector<int32_t> reversedLoops(loops.rbegin(), loops.rend());
        const TriangulationRun mirrored = TriangulationOf(points, reversed, reversedLoops, false);
        ASSERT_TRUE(mirrored.ok);
        EXPECT_EQ(mirrored.triangles.size(), run.triangles.size());
    }
}

// Random point sets with their convex hull as the loop: the triangles must
// be scipy's Delaunay triangles (one Python process for every set).
TEST(FbxTriangulation, ConvexSetsMatchScipyDelaunay)
{
    std::mt19937 random(2107);
    std::uniform_real_distribution<double> coordinate(-50.0, 50.0);
    std::vector<TriangulationPoints> sets;
    std::vector<std::vector<int32_t>> hulls;
    for (int s = 0; s < 40; ++s) {
        const int32_t n = 4 + int32_t(random() % 200);
        TriangulationPoints points;
        for (int32_t i = 0; i < n; ++i) points.push_back({coordinate(random), coordinate(random) * 0.3});
        // Monotone chain, counter-clockwise.
        std::vector<int32_t> order(size_t(n), 0);
        for (int32_t i = 0; i < n; ++i) order[size_t(i)] = i;
        std::sort(order.begin(), order.end(),
                  [&](int32_t a, int32_t b) { return points[size_t(a)] < points[size_t(b)]; });
        std::vector<int32_t> hull;
        for (int pass = 0; pass < 2; ++pass) {
            // The first pass builds the lower chain, the second the upper one over the reversed
            // order. `base` keeps the second from popping points of the first.
            const size_t base = hull.size();
            for (int32_t i : order) {
                // A right turn or a straight line drops the middle point, so collinear points do
                // not become hull corners.
                while (hull.size() >= base + 2
                       && TriangulationCross(points, hull[hull.size() - 2], hull.back(), i) <= 0)
                    hull.pop_back();
                hull.push_back(i);
            }
            // The last point of a pass is the first of the other chain, so it is dropped to avoid
            // a duplicate.
            hull.pop_back();
            std::reverse(order.begin(), order.end());
        }
        hull.push_back(hull.front());
        sets.push_back(points);
        hulls.push_back(hull);
    }
    // mkstemp replaces the six X in place, so this must be a writable array. Its descriptor is
    // closed because the stream below opens the file by name.
    char path[] = "/tmp/fbx_triangulate_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    {
        std::ofstream file(path);
        // 17 significant digits bring a double back exactly, so the script sees the same points.
        // Leaving the inner scope flushes and closes the file before the script reads it.
        file.precision(17);
        for (const auto& points : sets) {
            file << "set\n";
            for (const auto& q : points) file << q[0] << " " << q[1] << "\n";
        }
    }
    const std::string answer = TessTest::ShellOutput("/usr/bin/python3 " + TessTest::SourceDir()
                                                     + "/tests/tools/fbx_triangulate.py " + path);
    std::remove(path);
    if (answer.find("set") == std::string::npos) GTEST_SKIP() << "python3 with scipy not available";
    std::istringstream in(answer);
    for (size_t s = 0; s < sets.size(); ++s) {
        SCOPED_TRACE("set " + std::to_string(s));
        std::string word;
        int count = 0;
        // The answer holds, in the order the sets were written, a word, a triangle count and that
        // many index triples.
        ASSERT_TRUE(in >> word >> count);
        std::vector<TriangulationTriangle> expected(size_t(count), TriangulationTriangle{});
        for (auto& t : expected) in >> t[0] >> t[1] >> t[2];
        const TriangulationRun run = TriangulationOf(sets[s], hulls[s], {int32_t(hulls[s].size())});
        ASSERT_TRUE(run.ok);
        std::vector<TriangulationTriangle> got = run.triangles;
        // Start corner and triangle order do not matter, so both are sorted away. `expected` is
        // compared as read, so the script must print its triples in this sorted form.
        for (auto& t : got) std::sort(t.begin(), t.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected);
    }
}

TEST(FbxTriangulation, FanAndPlanarPolygonIn3D)
{
    FbxTypedArray output;
    const int32_t polygon[5] = {7, 3, 9, 1, 4};
    ASSERT_TRUE(TriangulateFan({polygon, 5}, output));
    EXPECT_EQ(std::vector<int32_t>(output.Items<int32_t>(), output.Items<int32_t>() + output.GetCount()),
              (std::vector<int32_t>{7, 3, 9, 7, 9, 1, 7, 1, 4}));
    // Two corners form no triangle. The refusal also empties the output, which still held nine
    // indices.
    EXPECT_FALSE(TriangulateFan({polygon, 2}, output));
    EXPECT_EQ(output.GetCount(), 0);

    // The L lifted onto the plane z = 2x - y + 1, both windings: the areas
    // in the plane's xy shadow add up to the L's.
    const TriangulationPoints l = {{0, 0}, {4, 0}, {4, 2}, {1, 0.5}, {2, 8}, {0, 8}};
    const std::vector<int32_t> ccw = TriangulationClosedLoop(0, 6);
    // Comes to 15.5, the area of the shadow and not of the tilted polygon.
    const double expected = TriangulationLoopArea(l, ccw.data(), 7);
    std::vector<double> points;
    for (const auto& q : l) points.insert(points.end(), {q[0], q[1], 2 * q[0] - q[1] + 1});
    for (bool reversed : {false, true}) {
        std::vector<int32_t> loop = TriangulationClosedLoop(0, 6, reversed);
        const int32_t size = 7;
        ASSERT_TRUE(TriangulatePolygon3D({points.data(), 6}, {loop.data(), 7}, {&size, 1}, output));
        // Four triangles. The second winding reuses the same output, so 12 again shows that its
        // content is replaced, not extended.
        EXPECT_EQ(output.GetCount(), 12);
        double area = 0;
        for (int32_t i = 0; i < output.GetCount(); i += 3) {
            const int32_t* t = output.Items<int32_t>() + i;
            // The absolute value makes the sum independent of which way the triangles turn in the
            // shadow.
            area += 0.5 * std::fabs(TriangulationCross(l, t[0], t[1], t[2]));
        }
        EXPECT_NEAR(area, expected, 1e-9);
    }
    const double flat[9] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
    // The 2D triangulator accepts collinear points and returns no triangles; here they are
    // refused, since points on one line fix no plane.
    const int32_t line[4] = {0, 1, 2, 0}, size = 4;
    EXPECT_FALSE(TriangulatePolygon3D({flat, 3}, {line, 4}, {&size, 1}, output)); // zero normal
}

} // namespace
} // namespace Tessarine::fbx
