// The adjacency tables of object layers and subdivision levels, built on the
// CPU: corner pairs, smoothing and unique neighbours, winged edges, chunks,
// fold order and one subdivision step on small meshes whose answers are
// known by hand.

#include "fwd/objectbase/ObjectTopology.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

namespace Topo = Tessarine::Fwd::ObjectTopology;

Topo::PolygonSet Quad() { return {{4}, {0, 1, 2, 3}, 4}; }

// A unit cube of six quads, outward winding, points 0-7.
Topo::PolygonSet Cube()
{
    return {{4, 4, 4, 4, 4, 4},
            {0, 1, 2, 3, 4, 7, 6, 5, 0, 4, 5, 1, 1, 5, 6, 2, 2, 6, 7, 3, 3, 7, 4, 0},
            8};
}

std::vector<uint32_t> ListOf(const std::vector<uint32_t>& list, const std::vector<uint32_t>& indices, uint32_t v)
{
    std::vector<uint32_t> out(indices.begin() + list[2 * v], indices.begin() + list[2 * v] + list[2 * v + 1]);
    std::sort(out.begin(), out.end());
    return out;
}

TEST(ObjectTopologyTest, QuadHasOneCornerPairPerPointBoundaryNeighboursAndOneChunk)
{
    const Topo::PolygonSet quad = Quad();
    const float positions[] = {0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0};
    Topo::Tables t;
    Topo::BuildAll(quad, positions, t);
    EXPECT_EQ(t.m_polygonList, (std::vector<uint32_t>{0, 4}));
    // Point 0's pair: the next corner and the opposite one.
    EXPECT_EQ(t.m_vertexPolygonList, (std::vector<uint32_t>{0, 1, 1, 1, 2, 1, 3, 1}));
    EXPECT_EQ(t.m_cornerPairs[0], 1u);
    EXPECT_EQ(t.m_cornerPairs[1], 2u);
    EXPECT_EQ(t.m_cornerPairs[6], 0u); // point 3: next is 0
    EXPECT_EQ(t.m_cornerPairs[7], 1u);
    for (uint32_t v = 0; v < 4; ++v) {
        const std::vector<uint32_t> expected = {std::min((v + 1) % 4, (v + 3) % 4), std::max((v + 1) % 4, (v + 3) % 4)};
        EXPECT_EQ(ListOf(t.m_smoothingList, t.m_smoothingIndices, v), expected) << v;
        EXPECT_EQ(ListOf(t.m_uniqueList, t.m_uniqueIndices, v).size(), 3u) << v;
    }
    EXPECT_EQ(t.m_edgePairs.size(), 8u);
    EXPECT_EQ(t.m_chunkIndex, (std::vector<uint32_t>{0, 0, 0, 0}));
    EXPECT_EQ(t.m_chunkCentres, (std::vector<float>{1, 1, 0, 1}));
    // Every edge is a boundary edge: its second wing is absent.
    for (size_t e = 0; e < 4; ++e) EXPECT_EQ(t.m_wingedEdges[4 * e + 3], 0xFFFFFFFFu);
}

TEST(ObjectTopologyTest, InteriorPointsSmoothOverEveryEdgeAndWingsKnowTheirDirection)
{
    // Two triangles sharing the edge 1-2: (0, 1, 2) and (2, 1, 3).
    const Topo::PolygonSet pair{{3, 3}, {0, 1, 2, 2, 1, 3}, 4};
    Topo::Tables t;
    Topo::BuildAll(pair, nullptr, t);
    const Topo::EdgeList edges = Topo::BuildEdgeList(pair);
    ASSERT_EQ(edges.m_edges.size(), 5u);
    for (size_t e = 0; e < edges.m_edges.size(); ++e) {
        if (edges.m_edges[e].m_low != 1 || edges.m_edges[e].m_high != 2) continue;
        // Polygon 0 runs 1 -> 2 (wing 0); polygon 1 runs 2 -> 1, so its wing
        // is the corner after 1 with the reversed mark.
        EXPECT_EQ(t.m_wingedEdges[4 * e + 2], 0u);
        EXPECT_EQ(t.m_wingedEdges[4 * e + 3], 3u | 0x80000000u);
    }
    // Points 1 and 2 touch a boundary: only boundary edges remain.
    EXPECT_EQ(ListOf(t.m_smoothingList, t.m_smoothingIndices, 1), (std::vector<uint32_t>{0, 3}));
    EXPECT_EQ(ListOf(t.m_uniqueList, t.m_uniqueIndices, 1), (std::vector<uint32_t>{0, 2, 3}));
}

TEST(ObjectTopologyTest, SeparatePiecesAreChunksInOrderOfTheirLowestPoint)
{
    const Topo::PolygonSet two{{3, 3}, {3, 4, 5, 0, 1, 2}, 7}; // point 6 unused
    const float positions[] = {0, 0, 0, 3, 0, 0, 0, 3, 0, 10, 0, 0, 13, 0, 0, 10, 3, 0, 7, 7, 7};
    Topo::Tables t;
    Topo::BuildAll(two, positions, t);
    EXPECT_EQ(t.m_chunkIndex, (std::vector<uint32_t>{0, 0, 0, 1, 1, 1, 2}));
    ASSERT_EQ(t.m_chunkCentres.size(), 12u);
    EXPECT_FLOAT_EQ(t.m_chunkCentres[0], 1.0f);
    EXPECT_FLOAT_EQ(t.m_chunkCentres[4], 11.0f);
    EXPECT_FLOAT_EQ(t.m_chunkCentres[8], 7.0f);
}

TEST(ObjectTopologyTest, AnEdgeWhoseEndsAreEqualJoinsNothing)
{
    // A degenerate triangle (0, 0, 1) beside the lone point 2... and a
    // triangle with a repeated corner (2, 3, 3) must not join 2 to 0.
    const Topo::PolygonSet set{{3, 3}, {0, 0, 1, 2, 3, 3}, 4};
    Topo::Tables t;
    Topo::BuildAll(set, nullptr, t);
    EXPECT_EQ(t.m_chunkIndex[0], t.m_chunkIndex[1]);
    EXPECT_NE(t.m_chunkIndex[0], t.m_chunkIndex[2]);
}

TEST(ObjectTopologyTest, FoldOrderStartsAtTheBoundaryAndAClosedMeshHasNone)
{
    std::vector<Topo::FoldRecord> records;
    std::vector<int32_t> perPoint;
    Topo::BuildFoldData(Cube(), nullptr, records, perPoint);
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(perPoint, std::vector<int32_t>(8, -1));

    // A strip of three quads: 0-1-5-4, 1-2-6-5, 2-3-7-6. Growth times make
    // the left end (points 0 and 4) the root.
    const Topo::PolygonSet strip{{4, 4, 4}, {0, 1, 5, 4, 1, 2, 6, 5, 2, 3, 7, 6}, 8};
    const float grow[] = {0, 5, 5, 5, 0, 5, 5, 5};
    Topo::BuildFoldData(strip, grow, records, perPoint);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].m_parent, -1);
    EXPECT_EQ(records[0].m_order, 0.0f);
    EXPECT_EQ(records[1].m_parent, 0);
    EXPECT_EQ(records[2].m_parent, 1);
    EXPECT_LT(records[1].m_order, records[2].m_order);
    EXPECT_LE(records[2].m_order, 1.0f);
    // The root polygon's record unfolds from the edge 4 -> 0 (its last corner).
    EXPECT_EQ(records[0].m_points[0], 4u);
    EXPECT_EQ(records[0].m_points[1], 0u);
    EXPECT_EQ(perPoint[0], 0);
    EXPECT_EQ(perPoint[1], 0); // shared by records 0 and 1: the smaller order
    EXPECT_EQ(perPoint[7], 2);
}

struct StepCase {
    const char* name;
    Topo::PolygonSet polygons;
    uint32_t points, polygonsOut, triangles, usedPoints;
};

TEST(ObjectTopologyTest, OneSubdivisionStepGivesTheKnownCounts)
{
    const StepCase cases[] = {
        {"quad", Quad(), 9, 4, 8, 9},
        {"triangle", {{3}, {0, 1, 2}, 3}, 7, 4, 4, 6}, // the face point is made but unused
        {"cube", Cube(), 26, 24, 48, 26},
        {"hexagon", {{6}, {0, 1, 2, 3, 4, 5}, 6}, 13, 6, 12, 13},
    };
    for (const StepCase& c : cases) {
        Topo::SubdivisionStep step;
        Topo::Subdivide(c.polygons, {}, step);
        EXPECT_EQ(step.m_polygons.m_numPoints, c.points) << c.name;
        EXPECT_EQ(step.m_sources.size(), size_t(c.points) * 4) << c.name;
        EXPECT_EQ(step.m_polygons.GetNumPolygons(), c.polygonsOut) << c.name;
        EXPECT_EQ(step.m_polygons.CountTriangleCorners(), c.triangles * 3) << c.name;
        EXPECT_EQ(step.m_cornerSources.size(), size_t(c.triangles) * 6) << c.name;
        std::vector<uint32_t> used(step.m_polygons.m_corners.begin(), step.m_polygons.m_corners.end());
        std::sort(used.begin(), used.end());
        EXPECT_EQ(size_t(std::unique(used.begin(), used.end()) - used.begin()), c.usedPoints) << c.name;
    }
    // A hexagon's face point averages its first four corners only.
    Topo::SubdivisionStep step;
    Topo::Subdivide({{6}, {0, 1, 2, 3, 4, 5}, 6}, {0, 1, 2, 3, 4, 5}, step);
    EXPECT_EQ(std::vector<uint32_t>(step.m_sources.begin() + 24, step.m_sources.begin() + 28),
              (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_FLOAT_EQ(step.m_values[6], 1.5f);
    // The cube's second step: 26 + 24 + 48 points.
    Topo::SubdivisionStep first, second;
    Topo::Subdivide(Cube(), {}, first);
    Topo::Subdivide(first.m_polygons, {}, second);
    EXPECT_EQ(second.m_polygons.m_numPoints, 98u);
    EXPECT_EQ(second.m_polygons.GetNumPolygons(), 96u);
}

TEST(ObjectTopologyTest, AQuadCornerThreeLiesAtFanOffsetFive)
{
    // In the quad's step, the new quad of corner 3 averages corners 3 and 0
    // for its edge point: codes 3 and 0 from the old polygon at offset 0.
    Topo::SubdivisionStep step;
    Topo::Subdivide(Quad(), {}, step);
    // New polygon 3 is (old 3, edge 3-0, face, edge 2-3); its fan triangles
    // start at corner 9 x 2... the first triangle corner of polygon 3 is 18.
    EXPECT_EQ(step.m_cornerSources[2 * 18], 0u);
    EXPECT_EQ(step.m_cornerSources[2 * 18 + 1], 0xFFFFFF03u);
    EXPECT_EQ(step.m_cornerSources[2 * 19 + 1], 0xFFFF0003u);
    EXPECT_EQ(step.m_cornerSources[2 * 20 + 1], 0x03020100u);
}

} // namespace

TEST(ObjectTopologyTest, APolygonOfTwoHundredThousandCornersIsBuiltWhole)
{
    // One face of many corners (an OBJ's single "f" line): neighbours, wings
    // and the fold order were searched per corner over the whole polygon.
    constexpr uint32_t kCorners = 200000;
    Topo::PolygonSet big;
    big.m_counts = {kCorners};
    big.m_numPoints = kCorners;
    for (uint32_t i = 0; i < kCorners; ++i) big.m_corners.push_back(i);
    Topo::Tables t;
    Topo::BuildAll(big, nullptr, t);

    // Each point lists the first points of the polygon besides itself, up
    // to the limit.
    const uint32_t limit = Topo::kMaxNeighboursPerPoint;
    for (uint32_t v : {0u, 1u, 255u, 256u, kCorners - 1}) {
        ASSERT_EQ(t.m_uniqueList[2 * v + 1], limit) << v;
        const uint32_t* list = &t.m_uniqueIndices[t.m_uniqueList[2 * v]];
        EXPECT_EQ(list[0], v == 0 ? 1u : 0u) << v;
        EXPECT_EQ(list[limit - 1], v < limit ? limit : limit - 1) << v;
    }
    // Every edge runs i -> i + 1 (the last one 0 <- n - 1), its wing the
    // corner after it; its other side is open.
    ASSERT_EQ(t.m_wingedEdges.size(), size_t(kCorners) * 4);
    for (size_t e = 0; e < kCorners; ++e) {
        const uint32_t* w = &t.m_wingedEdges[4 * e];
        const bool closing = w[0] == 0 && w[1] == kCorners - 1;
        const uint32_t expected = closing ? (1u | 0x80000000u) : (w[1] + 1) % kCorners;
        if (w[2] != expected || w[3] != 0xFFFFFFFFu) {
            ADD_FAILURE() << "edge " << e << " (" << w[0] << ", " << w[1] << ") wings " << w[2] << ", " << w[3];
            break;
        }
    }
    EXPECT_EQ(t.m_chunkCentres.size(), 4u);

    // The fold order unfolds the one polygon from one of its edges.
    std::vector<Topo::FoldRecord> records;
    std::vector<int32_t> perPoint;
    Topo::BuildFoldData(big, nullptr, records, perPoint);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].m_parent, -1);
    EXPECT_EQ(std::count(perPoint.begin(), perPoint.end(), 0), std::ptrdiff_t(kCorners));
}

TEST(ObjectTopologyTest, APointListsEachOfItsCornersOnceUpToTheLimit)
{
    const uint32_t limit = Topo::kMaxNeighboursPerPoint;
    // A face naming four points 200,000 times, then a triangle: a corner of
    // the same two following points is listed once, so each of the four
    // points lists one corner.
    Topo::PolygonSet repeating;
    repeating.m_counts = {200000, 3};
    repeating.m_numPoints = 7;
    for (uint32_t i = 0; i < 200000; ++i) repeating.m_corners.push_back(i % 4);
    repeating.m_corners.insert(repeating.m_corners.end(), {4, 5, 6});
    // A fan of 300 triangles around point 0: point 0 lists its first
    // corners up to the limit; every rim point lists its two corners (one
    // for the first and the last).
    constexpr uint32_t kFan = 300;
    Topo::PolygonSet fan;
    fan.m_numPoints = kFan + 1;
    for (uint32_t i = 1; i <= kFan; ++i) {
        fan.m_counts.push_back(3);
        fan.m_corners.insert(fan.m_corners.end(), {0, i, i + 1 > kFan ? 1 : i + 1});
    }
    const struct {
        const Topo::PolygonSet& set;
        std::vector<std::vector<uint32_t>> pairs; // of the first points, in order
        uint32_t firstCount;                      // point 0's count
    } cases[] = {
            {repeating, {{1, 2}, {2, 3}, {3, 0}, {0, 1}, {5, 6}, {6, 4}, {4, 5}}, 1},
            {fan, {{1, 2}, {2, 0}, {0, 1}}, limit},
    };
    for (const auto& c : cases) {
        Topo::Tables t;
        Topo::BuildVertexPolygonLists(c.set, t);
        uint32_t total = 0;
        for (uint32_t v = 0; v < c.set.m_numPoints; ++v) {
            ASSERT_EQ(t.m_vertexPolygonList[2 * v], total) << v;
            total += t.m_vertexPolygonList[2 * v + 1];
        }
        ASSERT_EQ(t.m_cornerPairs.size(), size_t(total) * 2);
        EXPECT_EQ(t.m_vertexPolygonList[1], c.firstCount);
        for (uint32_t v = 0; v < c.pairs.size(); ++v) {
            const uint32_t first = t.m_vertexPolygonList[2 * v];
            EXPECT_EQ(t.m_cornerPairs[2 * first], c.pairs[v][0]) << v;
            EXPECT_EQ(t.m_cornerPairs[2 * first + 1], c.pairs[v][1]) << v;
            if (&c.set == &repeating) {
                EXPECT_EQ(t.m_vertexPolygonList[2 * v + 1], 1u) << v;
            }
        }
        if (&c.set == &fan) {
            for (uint32_t v = 1; v <= kFan; ++v) EXPECT_EQ(t.m_vertexPolygonList[2 * v + 1], 2u) << v;
            EXPECT_EQ(total, limit + 2 * kFan);
        }
    }
}

TEST(ObjectTopologyTest, ClosedSurfaceSignNeedsEveryEdgeMetBothWaysAndPiecesOfOneSign)
{
    using Topo::ClosedSurfaceSign;
    // A tetrahedron wound out, then far from the origin, where its volume
    // about the origin would drown in rounding.
    const std::vector<float> near = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::vector<float> far = near;
    for (size_t k = 0; k < far.size(); k += 3) far[k] += 1.0e5f;
    const std::vector<uint32_t> out = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
    std::vector<uint32_t> in = out;
    for (size_t t = 0; t < in.size(); t += 3) std::swap(in[t + 1], in[t + 2]);
    // Two of them: the second's points follow the first's.
    std::vector<float> pair = near;
    for (size_t k = 0; k < near.size(); k += 3) pair.insert(pair.end(), {near[k] + 3, near[k + 1], near[k + 2]});
    auto shifted = [](std::vector<uint32_t> corners) {
        for (uint32_t& c : corners) c += 4;
        return corners;
    };
    auto join = [](std::vector<uint32_t> a, const std::vector<uint32_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // A hundred of them in a row, their triangles dealt out in turn (no
    // triangle shares a point with the one before), the last one wound in.
    std::vector<float> row;
    std::vector<uint32_t> dealt, dealtOneIn;
    for (uint32_t k = 0; k < 100; ++k)
        for (size_t j = 0; j < near.size(); j += 3) row.insert(row.end(), {near[j] + 3.0f * k, near[j + 1], near[j + 2]});
    for (size_t face = 0; face < 4; ++face)
        for (uint32_t k = 0; k < 100; ++k)
            for (size_t c = 0; c < 3; ++c) {
                dealt.push_back(out[3 * face + c] + 4 * k);
                dealtOneIn.push_back((k == 99 ? in : out)[3 * face + c] + 4 * k);
            }
    // Flat: the same triangle twice, once each way round.
    const std::vector<uint32_t> flat = {0, 1, 2, 0, 2, 1};
    const struct {
        const char* what;
        std::vector<uint32_t> corners;
        const std::vector<float>* positions;
        int32_t sign;
    } cases[] = {
        {"wound out", out, &near, 1},
        {"wound in", in, &near, -1},
        {"far from the origin", out, &far, 1},
        {"one face missing", {out.begin(), out.end() - 3}, &near, 0},
        {"one face turned", join({out.begin(), out.end() - 3}, {1, 3, 2}), &near, 0},
        {"two pieces wound out", join(out, shifted(out)), &pair, 1},
        {"two pieces wound in", join(in, shifted(in)), &pair, -1},
        {"a piece each way", join(out, shifted(in)), &pair, 0},
        {"flat", flat, &near, 0},
        {"a flat piece beside a closed one", join(out, shifted(flat)), &pair, 0},
        {"a point past the end", {0, 2, 1, 0, 1, 9, 0, 9, 2, 1, 2, 9}, &near, 0},
        {"no triangles", {}, &near, 0},
        {"a hundred dealt out", dealt, &row, 1},
        {"a hundred, the last wound in", dealtOneIn, &row, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ClosedSurfaceSign(c.corners.data(), c.corners.size() / 3, c.positions->size() / 3,
                                    c.positions->data(), 3 * sizeof(float)),
                  c.sign);
    }
}
