#pragma once
// The flat adjacency tables that the object passes read, built once on the
// CPU from a set of polygons: polygon ranges, the polygon corners of every
// point, smoothing neighbours, unique neighbours, edges with their wings,
// connected pieces with their centres, the order in which polygons unfold
// from a boundary, and the topology of one subdivision step. The same
// builders serve a layer and each of its subdivision levels.

#include "platform/os/MemoryPages.h"

#include <cstdint>
#include <vector>

namespace Tessarine::Fwd::ObjectTopology {

// Neighbours one point may list in a smoothing or unique-neighbour list, and
// polygon corners in its corner list; further ones are left out with a record (a point shared by this many
// polygons is not a surface any more).
constexpr uint32_t kMaxNeighboursPerPoint = 256;

// Polygons as corner counts and their corner points, polygon after polygon.
// The two arrays are sized without zeroing: whoever sizes one writes every
// element.
struct PolygonSet {
    Platform::Os::UnzeroedVector<uint32_t> m_counts;
    Platform::Os::UnzeroedVector<uint32_t> m_corners;
    uint32_t m_numPoints = 0;

    uint32_t GetNumPolygons() const { return uint32_t(m_counts.size()); }
    // 3 x (corners - 2) summed over the polygons of three corners or more.
    uint32_t CountTriangleCorners() const;
    // Fan triangles (corner 0, k, k + 1) of every polygon.
    std::vector<uint32_t> Triangulate() const;
};

// Edges: ends and the one or two polygons of each (-1 for a boundary edge),
// grouped by the lower end, and the edge leaving every polygon corner.
struct Edge {
    uint32_t m_low, m_high;
    int32_t m_first, m_second;
};
struct EdgeList {
    std::vector<Edge> m_edges;
    std::vector<int32_t> m_cornerEdges; // -1 where a corner has no edge
};
EdgeList BuildEdgeList(const PolygonSet& polygons);

struct Tables {
    std::vector<uint32_t> m_polygonList;       // per polygon (first corner, count)
    std::vector<uint32_t> m_vertexPolygonList; // per point (first pair, pair count)
    std::vector<uint32_t> m_cornerPairs;       // per corner (next point, the one after it)
    std::vector<uint32_t> m_smoothingList;     // per point (first, count)
    std::vector<uint32_t> m_smoothingIndices;
    std::vector<uint32_t> m_uniqueList;        // per point (first, count)
    std::vector<uint32_t> m_uniqueIndices;
    std::vector<uint32_t> m_edgePairs;         // per edge (low, high)
    std::vector<uint32_t> m_wingedEdges;       // per edge (low, high, wing A, wing B)
    std::vector<uint32_t> m_polygonEdges;      // per corner
    std::vector<uint32_t> m_chunkIndex;        // per point
    std::vector<float> m_chunkCentres;         // per chunk (x, y, z, 1)
};

void BuildPolygonLists(const PolygonSet& polygons, Tables& out);
void BuildVertexPolygonLists(const PolygonSet& polygons, Tables& out);
void BuildSmoothingLists(const PolygonSet& polygons, const EdgeList& edges, Tables& out);
void BuildUniqueNeighbours(const PolygonSet& polygons, Tables& out);
void BuildEdgePairs(const EdgeList& edges, Tables& out);
void BuildWingedEdges(const PolygonSet& polygons, const EdgeList& edges, Tables& out);
// Positions: three floats a point.
void BuildChunks(const PolygonSet& polygons, const EdgeList& edges, const float* positions, Tables& out);
// Every table above, in that order.
void BuildAll(const PolygonSet& polygons, const float* positions, Tables& out);

// One record of the unfolding order.
struct FoldRecord {
    int32_t m_parent;    // -1 for a root
    float m_order;       // normalised
    float m_orderLess3;  // order - 3, normalised the same way
    uint32_t m_points[3];
    int32_t m_randomBit;
};
static_assert(sizeof(FoldRecord) == 28, "fold records are seven words");
// Growth times: one float a point (the root edge has the smallest sum).
void BuildFoldData(const PolygonSet& polygons, const float* growTimes, std::vector<FoldRecord>& records,
                   std::vector<int32_t>& recordPerPoint);

// One subdivision step: the new points are every old point, a face point
// per polygon and an edge point per edge, in that order.
struct SubdivisionStep {
    std::vector<uint32_t> m_sources;        // per new point four old points, 0xFFFFFFFF for none
    PolygonSet m_polygons;                  // the new polygons
    std::vector<uint32_t> m_cornerSources;  // per new triangle corner (old first triangle corner, codes)
    std::vector<float> m_values;            // per new point, the mean of its sources' values
    std::vector<uint32_t> m_sourcePolygons; // per new polygon, the old polygon it came from
};
// Values: one per old point (may be empty). Polygons of fewer than three
// corners, or above 255, make nothing.
void Subdivide(const PolygonSet& polygons, const std::vector<float>& values, SubdivisionStep& out);

// Whether triangles (three points each, `corners` holding 3 * triangles
// point numbers below numPoints) make closed surfaces that enclose their
// space the same way round: every edge from one point to another is met as
// often the other way, and every piece of connected triangles encloses a
// volume (at its positions, `stride` bytes apart, three floats each) of
// one sign, by its triangles wound a, b, c with (b - a) x (c - a) pointing
// out. +1 for pieces of positive volume, -1 for negative, 0 for anything
// else (an open edge, pieces of both signs, a piece of no volume to speak
// of, no triangles). Seen from outside their bounds, every face wound the
// other way round lies behind a face of the surface.
int32_t ClosedSurfaceSign(const uint32_t* corners, size_t triangles, size_t numPoints, const void* positions,
                          size_t stride);

} // namespace Tessarine::Fwd::ObjectTopology
