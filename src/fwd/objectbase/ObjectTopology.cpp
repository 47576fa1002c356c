#include "fwd/objectbase/ObjectTopology.h"

#include "core/system/LogMessage.h"
#include "resource/ObjectLoadHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <future>
#include <limits>
#include <numeric>
#include <utility>

namespace Tessarine::Fwd::ObjectTopology {

namespace {

constexpr const char* kSource = "ObjectLayer.cpp";
constexpr uint32_t kNone = 0xFFFFFFFFu;

void Report(const char* condition) { TESS_LOG(2, kSource, condition) << ""; }

// Every polygon's first corner.
std::vector<uint32_t> FirstCorners(const PolygonSet& polygons)
{
    std::vector<uint32_t> first(polygons.m_counts.size());
    uint32_t sum = 0;
    for (size_t p = 0; p < first.size(); ++p) {
        first[p] = sum;
        sum += polygons.m_counts[p];
    }
    return first;
}

// Appends a neighbour to a point's list while it has room; one record for
// the first point that overflows.
bool Room(uint32_t count, bool& reported)
{
    if (count < kMaxNeighboursPerPoint) return true;
    if (!reported)
        TESS_LOG(1, kSource, "") << "Warning: a point has more than " << kMaxNeighboursPerPoint
                                 << " neighbours: the rest are left out.";
    reported = true;
    return false;
}

} // namespace

uint32_t PolygonSet::CountTriangleCorners() const
{
    uint32_t n = 0;
    for (uint32_t c : m_counts)
        if (c >= 3) n += 3 * (c - 2);
    return n;
}

std::vector<uint32_t> PolygonSet::Triangulate() const
{
    std::vector<uint32_t> out;
    out.reserve(CountTriangleCorners());
    uint32_t first = 0;
    for (uint32_t c : m_counts) {
        for (uint32_t k = 1; c >= 3 && k + 1 < c; ++k) {
            out.push_back(m_corners[first]);
            out.push_back(m_corners[first + k]);
            out.push_back(m_corners[first + k + 1]);
        }
        first += c;
    }
    return out;
}

EdgeList BuildEdgeList(const PolygonSet& polygons)
{
    std::vector<int32_t> indices(polygons.m_corners.begin(), polygons.m_corners.end());
    std::vector<int32_t> sizes(polygons.m_counts.begin(), polygons.m_counts.end());
    TessarineResource::ObjectLoadHelpers::EdgeTable table;
    TessarineResource::ObjectLoadHelpers::BuildEdgeTable(table, indices.data(), sizes.data(),
                                                         polygons.GetNumPolygons(), polygons.m_numPoints);
    EdgeList out;
    out.m_edges.reserve(table.m_numEdges);
    for (uint32_t e = 0; e < table.m_numEdges && e < table.m_edges.size(); ++e) {
        const auto& r = table.m_edges[e];
        out.m_edges.push_back({uint32_t(r.m_lower), uint32_t(r.m_higher), r.m_firstPolygon, r.m_secondPolygon});
    }
    out.m_cornerEdges = table.m_cornerEdges;
    return out;
}

void BuildPolygonLists(const PolygonSet& polygons, Tables& out)
{
    // Ranges of polygons apart, each starting from the corners of the
    // ranges before it.
    const size_t n = polygons.m_counts.size();
    out.m_polygonList.clear();
    out.m_polygonList.resize(2 * n);
    TessarineResource::ObjectLoadHelpers::ForEachRangeAfterCounts<uint32_t>(
            n, 65536,
            [&](size_t from, size_t to) {
                return std::accumulate(polygons.m_counts.begin() + from, polygons.m_counts.begin() + to, uint32_t(0));
            },
            [&](size_t from, size_t to, uint32_t first) {
                for (size_t p = from; p < to; ++p) {
                    out.m_polygonList[2 * p] = first;
                    out.m_polygonList[2 * p + 1] = polygons.m_counts[p];
                    first += polygons.m_counts[p];
                }
            });
}

void BuildVertexPolygonLists(const PolygonSet& polygons, Tables& out)
{
    const uint32_t n = polygons.m_numPoints;
    // The corner passes walk the whole list of a corner's point for every
    // corner: a point that a polygon names over and over (or that thousands
    // of polygons share) would make that walk quadratic. A corner whose two
    // following points its point already lists adds nothing new to the
    // point's normal and is listed once; past that a point keeps its first
    // corners up to the neighbour limit.
    std::vector<uint32_t> counts(n, 0);
    for (uint32_t point : polygons.m_corners)
        if (point < n && counts[point] < kMaxNeighboursPerPoint) ++counts[point];
    out.m_vertexPolygonList.assign(size_t(n) * 2, 0);
    uint32_t sum = 0;
    for (uint32_t v = 0; v < n; ++v) {
        out.m_vertexPolygonList[2 * v] = sum;
        sum += counts[v];
    }
    out.m_cornerPairs.assign(size_t(sum) * 2, 0);
    bool reported = false;
    uint32_t first = 0;
    for (uint32_t c : polygons.m_counts) {
        for (uint32_t j = 0; j < c; ++j) {
            const uint32_t point = polygons.m_corners[first + j];
            if (point >= n) continue;
            const uint32_t next = polygons.m_corners[first + (j + 1) % c];
            const uint32_t after = polygons.m_corners[first + (j + 2) % c];
            const uint32_t start = out.m_vertexPolygonList[2 * point];
            uint32_t& count = out.m_vertexPolygonList[2 * point + 1];
            bool listed = false;
            for (uint32_t k = start; k < start + count && !listed; ++k)
                listed = out.m_cornerPairs[2 * k] == next && out.m_cornerPairs[2 * k + 1] == after;
            if (listed || !Room(count, reported)) continue;
            const uint32_t slot = start + count++;
            out.m_cornerPairs[2 * slot] = next;
            out.m_cornerPairs[2 * slot + 1] = after;
        }
        first += c;
    }
    // Close the gaps the corners listed once left.
    uint32_t kept = 0;
    for (uint32_t v = 0; v < n; ++v) {
        const uint32_t start = out.m_vertexPolygonList[2 * v], count = out.m_vertexPolygonList[2 * v + 1];
        if (start != kept)
            std::copy(out.m_cornerPairs.begin() + 2 * size_t(start), out.m_cornerPairs.begin() + 2 * size_t(start + count),
                      out.m_cornerPairs.begin() + 2 * size_t(kept));
        out.m_vertexPolygonList[2 * v] = kept;
        kept += count;
    }
    out.m_cornerPairs.resize(size_t(kept) * 2);
}

void BuildSmoothingLists(const PolygonSet& polygons, const EdgeList& edges, Tables& out)
{
    const uint32_t n = polygons.m_numPoints;
    std::vector<std::vector<uint32_t>> touching(n);
    for (uint32_t e = 0; e < edges.m_edges.size(); ++e) {
        const Edge& edge = edges.m_edges[e];
        if (edge.m_low < n) touching[edge.m_low].push_back(e);
        if (edge.m_high < n && edge.m_high != edge.m_low) touching[edge.m_high].push_back(e);
    }
    out.m_smoothingList.assign(size_t(n) * 2, 0);
    out.m_smoothingIndices.clear();
    bool reported = false;
    uint32_t offset = 0;
    for (uint32_t v = 0; v < n; ++v) {
        bool boundary = false;
        for (uint32_t e : touching[v]) boundary = boundary || edges.m_edges[e].m_second < 0;
        out.m_smoothingIndices.resize(offset + touching[v].size());
        uint32_t kept = 0;
        for (uint32_t e : touching[v]) {
            const Edge& edge = edges.m_edges[e];
            if (boundary && edge.m_second >= 0) continue;
            if (!Room(kept, reported)) break;
            out.m_smoothingIndices[offset + kept++] = edge.m_low == v ? edge.m_high : edge.m_low;
        }
        out.m_smoothingList[2 * v] = offset;
        out.m_smoothingList[2 * v + 1] = kept;
        offset += uint32_t(touching[v].size());
    }
}

void BuildUniqueNeighbours(const PolygonSet& polygons, Tables& out)
{
    const uint32_t n = polygons.m_numPoints;
    std::vector<uint32_t> room(n, 0);
    uint32_t first = 0;
    for (uint32_t c : polygons.m_counts) {
        for (uint32_t j = 0; j < c; ++j) {
            const uint32_t point = polygons.m_corners[first + j];
            if (point < n) room[point] = std::min(room[point] + (c - 1), kMaxNeighboursPerPoint);
        }
        first += c;
    }
    out.m_uniqueList.assign(size_t(n) * 2, 0);
    uint32_t sum = 0;
    for (uint32_t v = 0; v < n; ++v) {
        out.m_uniqueList[2 * v] = sum;
        sum += room[v];
    }
    out.m_uniqueIndices.assign(sum, 0);
    // A point's neighbours from one polygon are the polygon's other points in
    // the order they first appear in it. Each polygon's distinct points are
    // listed once, and membership in a point's list is a stamp per point, so
    // a polygon of c corners costs c times the neighbour limit, not c * c.
    std::vector<uint32_t> distinct;
    std::vector<uint32_t> seenIn(n, kNone), listedFor(n, kNone);
    bool reported = false;
    first = 0;
    for (uint32_t p = 0; p < polygons.GetNumPolygons(); ++p) {
        const uint32_t c = polygons.m_counts[p];
        distinct.clear();
        for (uint32_t j = 0; j < c; ++j) {
            const uint32_t point = polygons.m_corners[first + j];
            if (point >= n || seenIn[point] == p) continue;
            seenIn[point] = p;
            distinct.push_back(point);
        }
        for (uint32_t j = 0; j < c; ++j) {
            const uint32_t point = polygons.m_corners[first + j];
            if (point >= n) continue;
            const uint32_t start = out.m_uniqueList[2 * point];
            uint32_t& count = out.m_uniqueList[2 * point + 1];
            const uint32_t stamp = first + j;
            for (uint32_t i = 0; i < count; ++i) listedFor[out.m_uniqueIndices[start + i]] = stamp;
            for (uint32_t other : distinct) {
                if (other == point || listedFor[other] == stamp) continue;
                if (count >= room[point]) {
                    Room(kMaxNeighboursPerPoint, reported);
                    break;
                }
                listedFor[other] = stamp;
                out.m_uniqueIndices[start + count++] = other;
            }
        }
        first += c;
    }
}

void BuildEdgePairs(const EdgeList& edges, Tables& out)
{
    out.m_edgePairs.clear();
    for (const Edge& e : edges.m_edges) {
        out.m_edgePairs.push_back(e.m_low);
        out.m_edgePairs.push_back(e.m_high);
    }
}

void BuildWingedEdges(const PolygonSet& polygons, const EdgeList& edges, Tables& out)
{
    // An edge's wing in one of its polygons is read at the polygon's first
    // corner on the edge's lower end. The polygons are walked once, each
    // noting the first corner of every point it holds, so that a polygon of
    // many corners is not searched again for each of its edges.
    const uint32_t n = polygons.m_numPoints, numPolygons = polygons.GetNumPolygons();
    const size_t numEdges = edges.m_edges.size();
    out.m_wingedEdges.assign(numEdges * 4, kNone);
    std::vector<uint8_t> filled(numEdges * 2, 0);
    std::vector<uint32_t> seenIn(n, kNone), firstCorner(n, 0);
    uint32_t first = 0;
    for (uint32_t p = 0; p < numPolygons; ++p) {
        const uint32_t c = polygons.m_counts[p];
        for (uint32_t j = 0; j < c; ++j) {
            const uint32_t point = polygons.m_corners[first + j];
            if (point >= n || seenIn[point] == p) continue;
            seenIn[point] = p;
            firstCorner[point] = j;
        }
        for (uint32_t j = 0; j < c && first + j < edges.m_cornerEdges.size(); ++j) {
            const int32_t index = edges.m_cornerEdges[first + j];
            if (index < 0 || size_t(index) >= numEdges) continue;
            const Edge& e = edges.m_edges[size_t(index)];
            if (e.m_low >= n || seenIn[e.m_low] != p) continue;
            const uint32_t at = firstCorner[e.m_low];
            const uint32_t next = polygons.m_corners[first + (at + 1) % c];
            // The polygon runs the edge the other way: the corner after the
            // low end, marked.
            const uint32_t wing = next == e.m_high ? polygons.m_corners[first + (at + 2) % c] : next | 0x80000000u;
            for (int side = 0; side < 2; ++side) {
                if ((side == 0 ? e.m_first : e.m_second) != int32_t(p)) continue;
                out.m_wingedEdges[4 * size_t(index) + 2 + size_t(side)] = wing;
                filled[2 * size_t(index) + size_t(side)] = 1;
            }
        }
        first += c;
    }
    for (size_t e = 0; e < numEdges; ++e) {
        out.m_wingedEdges[4 * e] = edges.m_edges[e].m_low;
        out.m_wingedEdges[4 * e + 1] = edges.m_edges[e].m_high;
        const int32_t sides[2] = {edges.m_edges[e].m_first, edges.m_edges[e].m_second};
        for (size_t side = 0; side < 2; ++side)
            if (sides[side] >= 0 && uint32_t(sides[side]) < numPolygons && !filled[2 * e + side]) Report("found");
    }
    out.m_polygonEdges.assign(edges.m_cornerEdges.begin(), edges.m_cornerEdges.end());
    if (edges.m_cornerEdges.size() != polygons.m_corners.size())
        Report("edgeData.m_numPolygonEdgeIndices == numPolygonIndices");
}

void BuildChunks(const PolygonSet& polygons, const EdgeList& edges, const float* positions, Tables& out)
{
    const uint32_t n = polygons.m_numPoints;
    std::vector<std::vector<uint32_t>> neighbours(n);
    for (const Edge& e : edges.m_edges) {
        if (e.m_low == e.m_high || e.m_low >= n || e.m_high >= n) continue;
        neighbours[e.m_low].push_back(e.m_high);
        neighbours[e.m_high].push_back(e.m_low);
    }
    out.m_chunkIndex.assign(n, kNone);
    out.m_chunkCentres.clear();
    std::vector<double> sums;
    std::vector<uint32_t> counts;
    uint32_t chunk = 0;
    std::deque<uint32_t> queue;
    for (uint32_t start = 0; start < n; ++start) {
        if (out.m_chunkIndex[start] != kNone) continue;
        out.m_chunkIndex[start] = chunk;
        sums.insert(sums.end(), {0.0, 0.0, 0.0});
        counts.push_back(0);
        queue.push_back(start);
        while (!queue.empty()) {
            const uint32_t v = queue.front();
            queue.pop_front();
            for (int k = 0; k < 3; ++k) sums[3 * chunk + k] += positions ? positions[3 * v + k] : 0.0f;
            ++counts[chunk];
            for (uint32_t w : neighbours[v]) {
                if (out.m_chunkIndex[w] != kNone) continue;
                out.m_chunkIndex[w] = chunk;
                queue.push_back(w);
            }
        }
        ++chunk;
    }
    if (counts.size() != chunk) Report("chunkPositions.size() == chunkIndex");
    for (uint32_t c = 0; c < counts.size(); ++c) {
        for (int k = 0; k < 3; ++k) out.m_chunkCentres.push_back(float(sums[3 * c + k] / counts[c]));
        out.m_chunkCentres.push_back(1.0f);
    }
}

void BuildAll(const PolygonSet& polygons, const float* positions, Tables& out)
{
    // Each table is written by one step and read by none, so on a large
    // mesh the steps run side by side: the lists that need no edges beside
    // the edge list, then the three users of the edges beside each other.
    // The tables are the same as one after another.
    constexpr size_t kSideBySideCorners = 65536;
    if (polygons.m_corners.size() < kSideBySideCorners) {
        BuildPolygonLists(polygons, out);
        BuildVertexPolygonLists(polygons, out);
        const EdgeList edges = BuildEdgeList(polygons);
        BuildEdgePairs(edges, out);
        BuildWingedEdges(polygons, edges, out);
        BuildSmoothingLists(polygons, edges, out);
        BuildChunks(polygons, edges, positions, out);
        BuildUniqueNeighbours(polygons, out);
        return;
    }
    std::future<void> lists = std::async(std::launch::async, [&] {
        BuildPolygonLists(polygons, out);
        BuildVertexPolygonLists(polygons, out);
    });
    std::future<void> unique = std::async(std::launch::async, [&] { BuildUniqueNeighbours(polygons, out); });
    const EdgeList edges = BuildEdgeList(polygons);
    std::future<void> smoothing = std::async(std::launch::async, [&] { BuildSmoothingLists(polygons, edges, out); });
    std::future<void> chunks = std::async(std::launch::async, [&] { BuildChunks(polygons, edges, positions, out); });
    BuildEdgePairs(edges, out);
    BuildWingedEdges(polygons, edges, out);
    for (std::future<void>* step : {&lists, &unique, &smoothing, &chunks}) step->get();
}

namespace {

// The fold order's hash: a counter from 1, one step per use.
struct FoldHash {
    uint32_t m_counter = 1;
    uint32_t Next()
    {
        const uint32_t x = (m_counter++ ^ 0xBC602Fu) * 0x9E3779B9u;
        const uint32_t y = x ^ (x >> 26) ^ (x << 6);
        return y * 0x9E3779B9u;
    }
    int32_t RandomBit() { const uint32_t h = Next(); return ((h + (h >> 12)) & 3) > 2 ? 1 : 0; }
    uint32_t Increment() { const uint32_t h = Next(); return (h + ((h >> 12) ^ (h << 5))) % 3; }
};

} // namespace

void BuildFoldData(const PolygonSet& polygons, const float* growTimes, std::vector<FoldRecord>& records,
                   std::vector<int32_t>& recordPerPoint)
{
    records.clear();
    const uint32_t n = polygons.m_numPoints;
    recordPerPoint.assign(n, -1);
    const EdgeList edges = BuildEdgeList(polygons);
    const std::vector<uint32_t> firsts = FirstCorners(polygons);
    const uint32_t numPolygons = polygons.GetNumPolygons();
    // The edge from every corner to the next.
    std::vector<uint32_t> cornerEdge(polygons.m_corners.size(), kNone);
    for (size_t k = 0; k < cornerEdge.size(); ++k) {
        if (k < edges.m_cornerEdges.size() && edges.m_cornerEdges[k] >= 0) cornerEdge[k] = uint32_t(edges.m_cornerEdges[k]);
        else Report("edgeIndex != 0xffffffff");
    }
    std::vector<uint32_t> order(edges.m_edges.size(), kNone), base(edges.m_edges.size(), 0);
    std::vector<int32_t> polygonRecord(numPolygons, -1);
    auto growTime = [&](uint32_t p) { return growTimes && p < n ? growTimes[p] : 0.0f; };
    FoldHash hash;

    // Roots: boundary edges by the sum of their ends' growth times, the
    // lower edge first among equals (a time that is not a number counts as
    // the latest). Ordered once; each unfolding takes the first edge that no
    // earlier one reached.
    std::vector<std::pair<float, uint32_t>> roots;
    for (uint32_t e = 0; e < edges.m_edges.size(); ++e) {
        const Edge& edge = edges.m_edges[e];
        if (edge.m_second >= 0) continue;
        const float sum = growTime(edge.m_low) + growTime(edge.m_high);
        roots.emplace_back(std::isnan(sum) ? std::numeric_limits<float>::infinity() : sum, e);
    }
    std::sort(roots.begin(), roots.end());
    size_t nextRoot = 0;

    for (;;) {
        while (nextRoot < roots.size() && order[roots[nextRoot].second] != kNone) ++nextRoot;
        if (nextRoot == roots.size()) break;
        const uint32_t root = roots[nextRoot].second;
        order[root] = 0;
        base[root] = 5;
        std::deque<uint32_t> queue{root};
        while (!queue.empty()) {
            const uint32_t e = queue.front();
            queue.pop_front();
            const Edge& edge = edges.m_edges[e];
            int32_t target = edge.m_first;
            int32_t other = edge.m_second;
            if (target >= 0 && polygonRecord[size_t(target)] >= 0) std::swap(target, other);
            if (target < 0 || uint32_t(target) >= numPolygons || polygonRecord[size_t(target)] >= 0) continue;
            const uint32_t first = firsts[size_t(target)], c = polygons.m_counts[size_t(target)];
            uint32_t f = 0;
            while (f < c && cornerEdge[first + f] != e) ++f;
            if (f == c) continue;
            FoldRecord record{};
            record.m_parent = other >= 0 && uint32_t(other) < numPolygons ? polygonRecord[size_t(other)] : -1;
            record.m_order = float(order[e]);
            record.m_orderLess3 = float(order[e]) - 3.0f;
            for (uint32_t k = 0; k < 3; ++k) record.m_points[k] = polygons.m_corners[first + (f + k) % c];
            record.m_randomBit = hash.RandomBit();
            polygonRecord[size_t(target)] = int32_t(records.size());
            records.push_back(record);
            for (uint32_t j = 0; j < c; ++j) {
                const uint32_t next = cornerEdge[first + j];
                if (next == e || next == kNone || order[next] != kNone) continue;
                const Edge& candidate = edges.m_edges[next];
                const int32_t beyond = candidate.m_first == target ? candidate.m_second : candidate.m_first;
                if (beyond < 0 || polygonRecord[size_t(beyond)] >= 0) continue;
                uint32_t distance = kNone;
                for (uint32_t a : {f, (f + 1) % c})
                    for (uint32_t b : {j, (j + 1) % c})
                        distance = std::min(distance, uint32_t(std::abs(int32_t(a) - int32_t(b))));
                order[next] = distance + hash.Increment() + base[e];
                base[next] = base[e] + 5;
                queue.push_back(next);
            }
        }
    }

    float largest = 0.0f;
    for (const FoldRecord& r : records) largest = std::max(largest, r.m_order);
    if (largest > 0.0f)
        for (FoldRecord& r : records) {
            r.m_order /= largest + 5.0f;
            r.m_orderLess3 /= largest + 5.0f;
        }
    std::vector<float> bestOrder(n, 0.0f);
    for (uint32_t p = 0; p < numPolygons; ++p) {
        const int32_t r = polygonRecord[p];
        if (r < 0) continue;
        for (uint32_t j = 0; j < polygons.m_counts[p]; ++j) {
            const uint32_t point = polygons.m_corners[firsts[p] + j];
            if (point >= n) continue;
            if (recordPerPoint[point] < 0 || records[size_t(r)].m_order < bestOrder[point]) {
                recordPerPoint[point] = r;
                bestOrder[point] = records[size_t(r)].m_order;
            }
        }
    }
}

void Subdivide(const PolygonSet& polygons, const std::vector<float>& values, SubdivisionStep& out)
{
    out = SubdivisionStep();
    const uint32_t n = polygons.m_numPoints, p = polygons.GetNumPolygons();
    const EdgeList edges = BuildEdgeList(polygons);
    const uint32_t e = uint32_t(edges.m_edges.size());
    const std::vector<uint32_t> firsts = FirstCorners(polygons);

    // Sources: old points, face points (first four corners), edge points.
    out.m_sources.assign(size_t(n + p + e) * 4, kNone);
    for (uint32_t v = 0; v < n; ++v) out.m_sources[4 * v] = v;
    for (uint32_t q = 0; q < p; ++q)
        for (uint32_t k = 0; k < std::min(polygons.m_counts[q], 4u); ++k)
            out.m_sources[4 * (n + q) + k] = polygons.m_corners[firsts[q] + k];
    for (uint32_t k = 0; k < e; ++k) {
        out.m_sources[4 * (n + p + k)] = edges.m_edges[k].m_low;
        out.m_sources[4 * (n + p + k) + 1] = edges.m_edges[k].m_high;
    }
    if (!values.empty()) {
        out.m_values.resize(n + p + e);
        for (uint32_t v = 0; v < n + p + e; ++v) {
            float sum = 0.0f;
            uint32_t used = 0;
            for (uint32_t k = 0; k < 4; ++k) {
                const uint32_t s = out.m_sources[4 * v + k];
                if (s < values.size()) {
                    sum += values[s];
                    ++used;
                }
            }
            out.m_values[v] = used ? sum / float(used) : 0.0f;
        }
    }

    // New polygons with, per corner, the codes of the old corners it stands for.
    PolygonSet& next = out.m_polygons;
    next.m_numPoints = n + p + e;
    std::vector<uint32_t> codes; // per new corner
    std::vector<uint32_t>& source = out.m_sourcePolygons;
    auto code1 = [](uint32_t a) { return a | 0xFFFFFF00u; };
    auto code2 = [](uint32_t a, uint32_t b) { return a | (b << 8) | 0xFFFF0000u; };
    bool reported = false;
    for (uint32_t q = 0; q < p; ++q) {
        const uint32_t c = polygons.m_counts[q], first = firsts[q];
        if (c < 3) continue;
        if (c > 255) {
            if (!reported) TESS_LOG(2, kSource, "") << "Error: a polygon of " << c << " corners is not subdivided.";
            reported = true;
            continue;
        }
        bool complete = true;
        for (uint32_t j = 0; j < c; ++j) complete = complete && edges.m_cornerEdges[first + j] >= 0;
        if (!complete) continue;
        auto edgePoint = [&](uint32_t j) { return n + p + uint32_t(edges.m_cornerEdges[first + j % c]); };
        auto edgeCode = [&](uint32_t j) { return code2(j % c, (j + 1) % c); };
        if (c == 3) {
            for (uint32_t j = 0; j < 3; ++j) {
                const uint32_t before = (j + 2) % 3;
                next.m_counts.push_back(3);
                next.m_corners.insert(next.m_corners.end(), {polygons.m_corners[first + j], edgePoint(j), edgePoint(before)});
                codes.insert(codes.end(), {code1(j), edgeCode(j), edgeCode(before)});
                source.push_back(q);
            }
            next.m_counts.push_back(3);
            next.m_corners.insert(next.m_corners.end(), {edgePoint(0), edgePoint(1), edgePoint(2)});
            codes.insert(codes.end(), {edgeCode(0), edgeCode(1), edgeCode(2)});
            source.push_back(q);
            continue;
        }
        const uint32_t faceCode = 0x03020100u; // the first four corners
        for (uint32_t j = 0; j < c; ++j) {
            const uint32_t before = (j + c - 1) % c;
            next.m_counts.push_back(4);
            next.m_corners.insert(next.m_corners.end(),
                                  {polygons.m_corners[first + j], edgePoint(j), n + q, edgePoint(before)});
            codes.insert(codes.end(), {code1(j), edgeCode(j), faceCode, edgeCode(before)});
            source.push_back(q);
        }
    }

    // Per new triangle corner: the old polygon's first triangle corner and
    // the codes of the new corner.
    std::vector<uint32_t> oldTriangleStart(p, 0);
    uint32_t sum = 0;
    for (uint32_t q = 0; q < p; ++q) {
        oldTriangleStart[q] = sum;
        if (polygons.m_counts[q] >= 3) sum += 3 * (polygons.m_counts[q] - 2);
    }
    uint32_t first = 0;
    for (size_t q = 0; q < next.m_counts.size(); ++q) {
        const uint32_t c = next.m_counts[q];
        for (uint32_t k = 1; k + 1 < c; ++k)
            for (uint32_t corner : {0u, k, k + 1}) {
                out.m_cornerSources.push_back(oldTriangleStart[source[q]]);
                out.m_cornerSources.push_back(codes[first + corner]);
            }
        first += c;
    }
}

int32_t ClosedSurfaceSign(const uint32_t* corners, size_t triangles, size_t numPoints, const void* positions,
                          size_t stride)
{
    if (!corners || !positions || triangles == 0 || numPoints == 0 || numPoints > UINT32_MAX) return 0;
    if (corners[0] >= numPoints) return 0;
    auto at = [&](uint32_t point) {
        return reinterpret_cast<const float*>(static_cast<const uint8_t*>(positions) + size_t(point) * stride);
    };
    // Six times the volume about the first point, beside the sum of the
    // triangles' shares without sign, against which it is judged: a piece
    // too small for its distance from that point to tell its volume from
    // rounding counts as having none.
    struct Volume {
        double volume = 0.0, unsigned_ = 0.0;
        void Add(const Volume& other)
        {
            volume += other.volume;
            unsigned_ += other.unsigned_;
        }
        int32_t Sign() const
        {
            if (!std::isfinite(volume) || !(std::fabs(volume) > 1e-4 * unsigned_)) return 0;
            return volume > 0 ? 1 : -1;
        }
    };
    const float* o = at(corners[0]);
    auto share = [&](uint32_t a, uint32_t b, uint32_t c) {
        const float *pa = at(a), *pb = at(b), *pc = at(c);
        const double ax = double(pa[0]) - o[0], ay = double(pa[1]) - o[1], az = double(pa[2]) - o[2];
        const double bx = double(pb[0]) - o[0], by = double(pb[1]) - o[1], bz = double(pb[2]) - o[2];
        const double cx = double(pc[0]) - o[0], cy = double(pc[1]) - o[1], cz = double(pc[2]) - o[2];
        return ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx);
    };
    // Closed: every directed edge u -> v is matched by one v -> u, so the
    // sum of h(u, v) - h(v, u) over all edges is zero; an edge left
    // unmatched leaves it non-zero but for a chance of one in 2^64.
    auto mix = [](uint32_t u, uint32_t v) {
        const uint64_t x = ((uint64_t(u) << 32) | v) * 0x9e3779b97f4a7c15ull;
        return (x ^ (x >> 29)) * 0xbf58476d1ce4e5b9ull;
    };
    // The pieces: points joined by their triangles.
    std::vector<uint32_t> parent(numPoints);
    std::iota(parent.begin(), parent.end(), 0u);
    auto find = [&parent](uint32_t x) {
        while (parent[x] != x) x = parent[x] = parent[parent[x]];
        return x;
    };
    auto join = [&](uint32_t a, uint32_t b) {
        a = find(a);
        b = find(b);
        if (a != b) parent[std::max(a, b)] = std::min(a, b);
    };
    // The volumes in runs of triangles each sharing a point with the one
    // before (so of one piece), each run kept with one of its points; a
    // mesh whose triangles seldom follow on so is walked again by piece.
    struct Run {
        uint32_t point;
        Volume volume;
    };
    std::vector<Run> runs;
    const size_t mostRuns = triangles / 8 + 64;
    bool walkAgain = false;
    uint32_t before[3] = {corners[0], corners[0], corners[0]};
    Volume run;
    uint64_t sum = 0;
    for (size_t t = 0; t < triangles; ++t) {
        const uint32_t a = corners[3 * t], b = corners[3 * t + 1], c = corners[3 * t + 2];
        if (a >= numPoints || b >= numPoints || c >= numPoints) return 0;
        sum += mix(a, b) + mix(b, c) + mix(c, a) - mix(b, a) - mix(c, b) - mix(a, c);
        join(a, b);
        join(a, c);
        if (walkAgain) continue;
        auto named = [&](uint32_t x) { return x == before[0] || x == before[1] || x == before[2]; };
        if (!named(a) && !named(b) && !named(c)) {
            runs.push_back({before[0], run});
            run = Volume();
            walkAgain = runs.size() > mostRuns;
        }
        const double v = share(a, b, c);
        run.Add({v, std::fabs(v)});
        before[0] = a;
        before[1] = b;
        before[2] = c;
    }
    if (sum != 0) return 0;
    runs.push_back({before[0], run});
    // The pieces numbered in place, in the order of their lowest points: a
    // point's parent is never above it, so in one pass up the points each
    // one's parent already holds its piece's number.
    uint32_t count = 0;
    for (uint32_t x = 0; x < numPoints; ++x) parent[x] = parent[x] == x ? count++ : parent[parent[x]];
    std::vector<Volume> pieces(count);
    std::vector<uint8_t> drawn(count, 0);
    if (!walkAgain) {
        for (const Run& r : runs) {
            pieces[parent[r.point]].Add(r.volume);
            drawn[parent[r.point]] = 1;
        }
    } else {
        for (size_t t = 0; t < triangles; ++t) {
            const uint32_t* p = corners + 3 * t;
            const double v = share(p[0], p[1], p[2]);
            pieces[parent[p[0]]].Add({v, std::fabs(v)});
            drawn[parent[p[0]]] = 1;
        }
    }
    // Every piece that triangles draw (a point no triangle names is a piece
    // of its own) encloses a volume of one sign.
    int32_t sign = 0;
    for (uint32_t piece = 0; piece < count; ++piece) {
        if (!drawn[piece]) continue;
        const int32_t own = pieces[piece].Sign();
        if (own == 0 || (sign != 0 && own != sign)) return 0;
        sign = own;
    }
    return sign;
}

} // namespace Tessarine::Fwd::ObjectTopology
