// The mesh's edge array: each edge is the polygon vertex where it starts and runs to the next vertex of that
// polygon. Layer elements mapped ByEdge follow the order of this array, so its order is data.

#include "sdk/fbx/core/FbxRanges.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxMeshInternal.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <unordered_set>
#include <vector>

namespace Tessarine::fbx {

namespace {

// A polygon side filed under its lower control point is its higher one; the first side of each edge is marked.
constexpr uint32_t kEdgeFirstSide = 0x80000000u;

// Polygons a range of the edge walk takes at least, and control points a range of the edges' sorting.
constexpr int64_t kEdgeRangePolygons = 32768;
constexpr int64_t kEdgeRangePoints = 32768;
// A control point filing more sides than this has them sorted rather than compared pairwise.
constexpr int64_t kEdgeSortedSlots = 24;

// Callback for EnumerateEdges that stores each edge's number at the polygon vertex where the edge
// starts. The counter advances even when the vertex lies outside the table, so the numbers of
// later edges stay in step with the walk.
void RegisterEdgeOfVertex(void* userData, int32_t polygonVertex, int32_t& counter)
{
    auto* table = static_cast<FbxDynArray<int32_t>*>(userData);
    if (polygonVertex >= 0 && polygonVertex < table->GetCount()) (*table)[polygonVertex] = counter;
    ++counter;
}

// The set must be ascending, which SortedInsert keeps it.
bool SortedContains(const std::vector<int32_t>& set, int32_t value)
{
    return std::binary_search(set.begin(), set.end(), value);
}

// Keeps the set ascending and free of duplicates: lower_bound finds the first entry not below
// value, and an equal entry there means nothing is inserted.
void SortedInsert(std::vector<int32_t>& set, int32_t value)
{
    auto it = std::lower_bound(set.begin(), set.end(), value);
    if (it == set.end() || *it != value) set.insert(it, value);
}

} // namespace

bool FbxMesh::SetEdgeCount(int32_t count)
{
    if (count < 0) return false;
    return m_edges.Resize(count);
}

// Numbers the edges the polygons give, not those stored in m_edges. The callback gets the counter
// by reference and has to advance it itself. When the edges can't be collected it is not called at
// all.
void FbxMesh::EnumerateEdges(EdgeCallback callback, void* userData, int32_t& counter) const
{
    if (callback == nullptr) return;
    FbxDynArray<int32_t> starts;
    if (!CollectEdgeStarts(starts, nullptr)) return;
    for (const int32_t s : starts) callback(userData, s, counter);
}

// Finds the first side of each distinct pair of control points, in walk order and whatever the
// direction. Triangles (0,1,2) and (2,1,3) have the sides 0-1, 1-2, 2-0, 2-1, 1-3 and 3-2 at
// polygon vertices 0 to 5; vertex 3 repeats the pair 1-2, so starts becomes 0, 1, 2, 4, 5. The
// result does not depend on how the polygons are split into ranges.
bool FbxMesh::CollectEdgeStarts(FbxDynArray<int32_t>& starts, FbxDynArray<int32_t>* spare) const
{
    const int32_t controlPoints = GetControlPointsCount();
    const int32_t* cp = m_polygonVertices.GetData();
    const PolygonRecord* polygons = m_polygons.GetData();
    const int32_t polygonCount = m_polygons.GetCount();
    // A mesh with nothing to walk succeeds with an empty list; false is kept for a failed
    // allocation or too many sides.
    if (controlPoints <= 0 || m_polygonVertices.IsEmpty() || polygonCount == 0) {
        starts.Free();
        return true;
    }

    // side(s, lo, hi) for every side of polygons [from, to) from polygon vertex s, by its lower and higher control
    // point, in walk order or backwards; a side through a vertex outside the control points is no edge.
    const auto visit = [&](const PolygonRecord& r, int32_t j, const auto& side) {
        const int32_t s = r.first + j;
        const int32_t a = cp[s];
        // The last side of a polygon closes on its first vertex. A side with the same control
        // point at both ends passes the test below and is filed with lo equal to hi.
        const int32_t b = cp[j + 1 < r.size ? s + 1 : r.first];
        if (a < 0 || a >= controlPoints || b < 0 || b >= controlPoints) return;
        side(s, a < b ? a : b, a < b ? b : a);
    };
    const auto forEachSide = [&](int64_t from, int64_t to, const auto& side) {
        for (int64_t p = from; p < to; ++p) {
            for (int32_t j = 0; j < polygons[p].size; ++j) visit(polygons[p], j, side);
        }
    };
    // Has to visit exactly the sides of forEachSide in the opposite order, because the last pass
    // steps its slots back one by one.
    const auto forEachSideBackwards = [&](int64_t from, int64_t to, const auto& side) {
        for (int64_t p = to - 1; p >= from; --p) {
            for (int32_t j = polygons[p].size - 1; j >= 0; --j) visit(polygons[p], j, side);
        }
    };
    const auto fail = [&starts] {
        starts.Free();
        return false;
    };

    // Every side is filed under its lower control point, by ranges of polygons side by side: a control point's
    // slots hold the sides of the first range, then those of the next and so on, each range's in walk order, so
    // that they follow the walk. `next[range]` first counts the range's sides of every control point, then tells
    // where it files the next one.
    FbxDynArray<int32_t> next[kFbxMostRanges];
    // Set from inside the ranges, which may run at once, and read only after all of them have
    // returned.
    std::atomic<bool> failed{false};
    // Each pass over the polygons uses the same count and range size, so that a range number
    // stands for the same polygons every time: the counts and positions in next[range] belong to
    // those polygons alone.
    const int32_t ranges = FbxForEachRange(polygonCount, kEdgeRangePolygons, [&](int32_t range, int64_t from, int64_t to) {
        // The counting needs entries that start at zero, so this is Resize and not
        // ResizeForOverwrite.
        if (!next[range].Resize(controlPoints)) {
            failed = true;
            return;
        }
        int32_t* counts = next[range].GetData();
        forEachSide(from, to, [counts](int32_t, int32_t lo, int32_t) { ++counts[lo]; });
    });
    if (failed) return fail();
    // The slots of the control points of each range of them, then where each polygon range files under each point.
    int64_t pointSlots[kFbxMostRanges + 1] = {};
    const int32_t pointRanges = FbxForEachRange(controlPoints, kEdgeRangePoints, [&](int32_t part, int64_t from, int64_t to) {
        int64_t slots = 0;
        for (int64_t c = from; c < to; ++c) {
            for (int32_t range = 0; range < ranges; ++range) slots += next[range][int32_t(c)];
        }
        pointSlots[part + 1] = slots;
    });
    // Turns the slots of each range of points into its first slot: 5 and 3 slots give 0, 5, 8, the
    // last being the total.
    for (int32_t part = 0; part < pointRanges; ++part) pointSlots[part + 1] += pointSlots[part];
    // Slots are numbered with 32 bits from here on, so the 64-bit total is tested before it is
    // narrowed.
    if (pointSlots[pointRanges] > INT32_MAX) return fail();
    // Turns counts into positions. If a control point's slots begin at 10 and two polygon ranges
    // counted 2 and 1 sides there, the first files from 10, the second from 12, and the next
    // control point begins at 13.
    FbxForEachRange(controlPoints, kEdgeRangePoints, [&](int32_t part, int64_t from, int64_t to) {
        auto slot = int32_t(pointSlots[part]);
        for (int64_t c = from; c < to; ++c) {
            for (int32_t range = 0; range < ranges; ++range) {
                int32_t& at = next[range][int32_t(c)];
                const int32_t count = at;
                at = slot;
                slot += count;
            }
        }
    });
    // The slots in the spare block when one is given (its pages kept), else in a block of their own.
    FbxDynArray<int32_t> slots;
    // The spare array is left empty: its block now belongs to the local one.
    if (spare != nullptr) std::swap(slots, *spare);
    if (!slots.ResizeForOverwrite(int32_t(pointSlots[pointRanges]))) return fail();
    // A control point index is never negative here, so bit 31 of a filed value is free for
    // kEdgeFirstSide.
    auto* filed = reinterpret_cast<uint32_t*>(slots.GetData());
    // The ranges write to separate slots, so they need no lock. Afterwards each position stands
    // one past the last slot its range filled for that point; the marking and the backward walk
    // both start from there.
    FbxForEachRange(polygonCount, kEdgeRangePolygons, [&](int32_t range, int64_t from, int64_t to) {
        int32_t* at = next[range].GetData();
        forEachSide(from, to, [&](int32_t, int32_t lo, int32_t hi) { filed[at[lo]++] = uint32_t(hi); });
    });
    // Each control point's slots apart: the first of each higher end starts its edge. The slots of control point c
    // end where the last range filed its next side, those of each range of polygons where it did.
    int64_t firsts[kFbxMostRanges][kFbxMostRanges] = {}; // by range of points, by range of polygons
    // The last range's positions are the ends of the control points' slots, and the end of one
    // point is the beginning of the next.
    const int32_t* ends = next[ranges - 1].GetData();
    FbxForEachRange(controlPoints, kEdgeRangePoints, [&](int32_t part, int64_t from, int64_t to) {
        std::vector<uint64_t> sorted;
        int64_t counted[kFbxMostRanges] = {};
        for (int64_t c = from; c < to; ++c) {
            const int32_t begin = c == 0 ? 0 : ends[c - 1];
            const int32_t end = ends[c];
            if (end - begin > kEdgeSortedSlots) {
                sorted.clear();
                // The higher end goes in the upper half and the slot in the lower, so equal ends
                // come together with the earliest slot first. Slots 4, 5, 6 holding 9, 7, 9 sort
                // as (7,5), (9,4), (9,6), and slots 5 and 4 get the mark.
                for (int32_t i = begin; i < end; ++i) sorted.push_back(uint64_t(filed[i]) << 32 | uint32_t(i));
                std::sort(sorted.begin(), sorted.end());
                for (size_t k = 0; k < sorted.size(); ++k) {
                    if (k == 0 || sorted[k] >> 32 != sorted[k - 1] >> 32) filed[uint32_t(sorted[k])] |= kEdgeFirstSide;
                }
            } else {
                for (int32_t i = begin; i < end; ++i) {
                    bool lowest = true;
                    // Earlier slots may carry the mark already, so it is masked off them; slot i
                    // has not been marked yet and is compared as it is.
                    for (int32_t j = begin; j < i && lowest; ++j) lowest = (filed[j] & ~kEdgeFirstSide) != filed[i];
                    if (lowest) filed[i] |= kEdgeFirstSide;
                }
            }
            int32_t i = begin;
            // The ranges' slots follow one another within a control point, so i runs on from one
            // range to the next. Shifting by 31 leaves the mark alone, as 0 or 1.
            for (int32_t range = 0; range < ranges; ++range) {
                for (const int32_t rangeEnd = next[range][int32_t(c)]; i < rangeEnd; ++i) counted[range] += filed[i] >> 31;
            }
        }
        for (int32_t range = 0; range < ranges; ++range) firsts[part][range] = counted[range];
    });
    // The first sides in walk order, each range's after those of the ranges before it: each range walks its sides
    // backwards, meeting its slots from the last.
    int64_t rangeStarts[kFbxMostRanges + 1] = {};
    // Adds up the marks per polygon range to find where each writes in starts: 3 first sides in
    // range 0 and 2 in range 1 give 0, 3, 5.
    for (int32_t range = 0; range < ranges; ++range) {
        rangeStarts[range + 1] = rangeStarts[range];
        for (int32_t part = 0; part < pointRanges; ++part) rangeStarts[range + 1] += firsts[part][range];
    }
    // There are no more first sides than slots, whose total was found to fit in 32 bits, so the
    // cast loses nothing. Until this point starts has not been resized.
    if (!starts.ResizeForOverwrite(int32_t(rangeStarts[ranges]))) return fail();
    // Slots don't record which side filed them. Walking back from one past the last slot, the
    // decrement lands on the slot this very side filled, so s needs no storage. Output is written
    // from the range's end downwards, which puts it back in walk order.
    FbxForEachRange(polygonCount, kEdgeRangePolygons, [&](int32_t range, int64_t from, int64_t to) {
        int32_t* at = next[range].GetData();
        int32_t* out = starts.GetData() + rangeStarts[range + 1];
        forEachSideBackwards(from, to, [&](int32_t s, int32_t lo, int32_t) {
            if ((filed[--at[lo]] & kEdgeFirstSide) != 0) *--out = s;
        });
    });
    return true;
}

// Renews the order of the edges without touching the layer elements mapped ByEdge. If collecting
// fails, m_edges ends up empty.
void FbxMesh::BuildEdgeArray(FbxDynArray<int32_t>* spare)
{
    // The old edges' block takes the new ones.
    CollectEdgeStarts(m_edges, spare);
}

// Both ends are -1 for an edge out of range or one whose start is no polygon vertex. The ends come
// in the direction of the polygon the edge is stored on.
void FbxMesh::EdgeVertices(int32_t edge, int32_t& start, int32_t& end) const
{
    start = end = -1;
    if (edge < 0 || edge >= m_edges.GetCount()) return;
    const int32_t s = m_edges[edge];
    if (s < 0 || s >= m_polygonVertices.GetCount()) return;
    start = m_polygonVertices[s];
    // The table holds -1 where the next vertex is simply s + 1, and the polygon's first vertex at
    // its last one. For a triangle at vertices 3 to 5, entry 5 holds 3 and entries 3 and 4 hold
    // -1.
    if (m_edgeEnd.active && s < m_edgeEnd.nextVertex.GetCount()) {
        const int32_t next = m_edgeEnd.nextVertex[s];
        const int32_t t = next != -1 ? next : s + 1;
        if (t < m_polygonVertices.GetCount()) end = m_polygonVertices[t];
        return;
    }
    const int32_t t = NextPolygonVertex(s);
    end = t < 0 ? -1 : m_polygonVertices[t];
}

// Gives just the polygon whose vertex the edge is stored on; BuildEdgeAdjacency lists the others
// that share it.
int32_t FbxMesh::EdgePolygon(int32_t edge) const
{
    if (edge < 0 || edge >= m_edges.GetCount()) return -1;
    return PolygonOfVertex(m_edges[edge]);
}

// Searches the first `limit` edges one by one, all of them for -1; a limit above the edge count
// finds nothing. `reversed` is written only when an edge is found, so callers have to initialise
// it.
int32_t FbxMesh::FindEdgeIndex(int32_t start, int32_t end, bool& reversed, int32_t limit) const
{
    if (!IsValidControlPoint(start) || !IsValidControlPoint(end)) return -1;
    if (limit == -1) limit = m_edges.GetCount();
    if (limit < 0 || m_edges.GetCount() < limit) return -1;
    const int32_t vertexCount = m_polygonVertices.GetCount();
    for (int32_t i = 0; i < limit; ++i) {
        const int32_t s = m_edges[i];
        if (s < 0 || s >= vertexCount) continue;
        const int32_t e = m_polygonVertices[s];
        // An edge that starts at neither point can't match, which saves looking up its next
        // vertex.
        if (e != start && e != end) continue;
        const int32_t t = NextPolygonVertex(s);
        if (t < 0) continue;
        const int32_t f = m_polygonVertices[t];
        if (e == start && f == end) {
            reversed = false;
            return i;
        }
        if (e == end && f == start) {
            reversed = true;
            return i;
        }
    }
    return -1;
}

// Without a filled lookup this searches m_edges. With one it returns the number BeginEdgeLookup
// registered, which follows the polygon walk, so the two agree while m_edges is in the order
// BuildEdgeArray gives.
int32_t FbxMesh::EdgeIndexForPolygon(int32_t polygon, int32_t position)
{
    if (polygon < 0 || polygon >= m_polygons.GetCount()) return -1;
    const PolygonRecord& r = m_polygons[polygon];
    if (position < 0 || position >= r.size) return -1;
    const int32_t a = m_polygonVertices[r.first + position];
    const int32_t b = m_polygonVertices[position + 1 < r.size ? r.first + position + 1 : r.first];
    if (!m_edgeLookup.active || m_edgeLookup.edgeOfPolygonVertex.IsEmpty()) {
        bool reversed = false;
        return FindEdgeIndex(a, b, reversed, -1);
    }
    if (a < 0 || a >= m_edgeLookup.useCounts.GetCount()) return -1;
    const FbxDynArray<int32_t>& registered = m_edgeLookup.edgeOfPolygonVertex;
    const int32_t begin = m_edgeLookup.useOffsets[a];
    for (int32_t i = begin; i < begin + m_edgeLookup.useCounts[a]; ++i) {
        const VertexUse& use = m_edgeLookup.uses[i];
        const PolygonRecord& q = m_polygons[use.polygon];
        const int32_t v = q.first + use.position;
        // v holds control point a, u is the vertex before it and w the one after, both wrapping
        // within the polygon. For a triangle at vertices 6 to 8 and position 0, v is 6, u is 8 and
        // w is 7. A side is registered where it starts: at u when b comes before a, at v when b
        // follows.
        const int32_t u = use.position == 0 ? q.first + q.size - 1 : v - 1;
        const int32_t w = use.position + 1 < q.size ? v + 1 : q.first;
        if (m_polygonVertices[u] == b) return u < registered.GetCount() ? registered[u] : -1;
        if (m_polygonVertices[w] == b) return v < registered.GetCount() ? registered[v] : -1;
    }
    return -1;
}

// Returns the new edge's index, or -1 when the edge exists already or no polygon has such a side.
int32_t FbxMesh::AddEdge(int32_t start, int32_t end, bool checkExisting)
{
    if (checkExisting) {
        bool reversed = false;
        if (FindEdgeIndex(start, end, reversed, -1) >= 0) return -1;
    }
    // The placeholder 0 already reads as the edge starting at polygon vertex 0. The search for an
    // existing edge therefore comes before it, and SetEdge is told not to search again.
    const int32_t index = m_edges.Add(0);
    if (index < 0) return -1;
    const int32_t result = SetEdge(index, start, end, false, -1);
    if (result < 0) {
        // The placeholder is the last entry, so taking it out shifts no other edge.
        m_edges.RemoveAt(index);
        return result;
    }
    return index;
}

// Points an edge at the first polygon side joining the two control points, in either direction, so
// it may be stored running from end to start. Returns the edge, -2 if checkExisting finds the
// pair, or -1 for bad arguments or when no polygon has that side. `limit` counts only when the
// lookup is not used.
int32_t FbxMesh::SetEdge(int32_t edge, int32_t start, int32_t end, bool checkExisting, int32_t limit)
{
    if (!IsValidControlPoint(start) || !IsValidControlPoint(end)) return -1;
    if (edge < 0 || edge >= m_edges.GetCount()) return -1;
    // Control points beyond those the lookup was built for have no entry in it, so such a pair
    // takes the slow path.
    const bool cached =
            m_edgeLookup.active && start < m_edgeLookup.useCounts.GetCount() && end < m_edgeLookup.useCounts.GetCount();
    if (checkExisting) {
        if (cached) {
            // endSets files an edge under its starting point only, so both directions have to be
            // asked.
            if (SortedContains(m_edgeLookup.endSets[start], end) || SortedContains(m_edgeLookup.endSets[end], start))
                return -2;
        } else {
            bool reversed = false;
            if (FindEdgeIndex(start, end, reversed, limit) >= 0) return -2;
        }
    }
    if (cached) {
        const int32_t begin = m_edgeLookup.useOffsets[start];
        for (int32_t i = begin; i < begin + m_edgeLookup.useCounts[start]; ++i) {
            const VertexUse& use = m_edgeLookup.uses[i];
            const PolygonRecord& q = m_polygons[use.polygon];
            const int32_t v = q.first + use.position;
            const int32_t u = use.position == 0 ? q.first + q.size - 1 : v - 1;
            const int32_t w = use.position + 1 < q.size ? v + 1 : q.first;
            // The side that comes before `start` begins at the other point, so it is filed under
            // `end`; the one after it begins at `start`.
            if (m_polygonVertices[u] == end) {
                m_edges[edge] = u;
                SortedInsert(m_edgeLookup.endSets[end], start);
                return edge;
            }
            if (m_polygonVertices[w] == end) {
                m_edges[edge] = v;
                SortedInsert(m_edgeLookup.endSets[start], end);
                return edge;
            }
        }
        return -1;
    }
    for (const PolygonRecord& r : m_polygons) {
        for (int32_t j = 0; j < r.size; ++j) {
            const int32_t s = r.first + j;
            const int32_t a = m_polygonVertices[s];
            const int32_t b = m_polygonVertices[j + 1 < r.size ? s + 1 : r.first];
            if ((a == start && b == end) || (a == end && b == start)) {
                m_edges[edge] = s;
                return edge;
            }
        }
    }
    return -1;
}

// Goes by the pair of control points, so the edge may end up stored on an earlier polygon that
// shares the side. SetEdgeForPolygon stores exactly the given position.
int32_t FbxMesh::AddEdgeForPolygon(int32_t polygon, int32_t position)
{
    if (polygon < 0 || polygon >= m_polygons.GetCount()) return -1;
    const PolygonRecord& r = m_polygons[polygon];
    if (position < 0 || position >= r.size) return -1;
    const int32_t a = m_polygonVertices[r.first + position];
    const int32_t b = m_polygonVertices[position + 1 < r.size ? r.first + position + 1 : r.first];
    return AddEdge(a, b, true);
}

bool FbxMesh::SetEdgeForPolygon(int32_t edge, int32_t polygon, int32_t position)
{
    if (edge < 0 || edge >= m_edges.GetCount()) return false;
    if (polygon < 0 || polygon >= m_polygons.GetCount()) return false;
    const PolygonRecord& r = m_polygons[polygon];
    if (position < 0 || position >= r.size) return false;
    const int32_t s = r.first + position;
    const int32_t a = m_polygonVertices[s];
    const int32_t b = m_polygonVertices[position + 1 < r.size ? s + 1 : r.first];
    // An edge through a vertex outside the control points is no edge.
    if (!IsValidControlPoint(a) || !IsValidControlPoint(b)) return false;
    bool reversed = false;
    // The search covers the edge being set as well: giving it the side it already holds returns
    // false.
    if (FindEdgeIndex(a, b, reversed, -1) >= 0) return false;
    m_edges[edge] = s;
    return true;
}

// Takes edge indices in strictly ascending order and returns how many were removed, 0 for an empty
// list. All tests come before the first removal, so -1 leaves the edges as they were.
int32_t FbxMesh::RemoveEdges(const FbxDynArray<int32_t>& edges)
{
    const int32_t count = edges.GetCount();
    if (count == 0) return 0;
    // In an ascending list the first and last entries bound the rest, so these two tests cover the
    // whole range.
    if (edges[count - 1] >= m_edges.GetCount() || edges[0] < 0) return -1;
    for (int32_t i = 1; i < count; ++i) {
        if (edges[i] <= edges[i - 1]) return -1;
    }
    FbxGeometryLayer* layer = GetLayer(0);
    if (layer == nullptr) return -1;
    // Goes from the highest index down so the remaining ones stay valid: with 2 and 5, removing 2
    // first would move edge 5 to 4. The layer's values are then removed by the same original
    // indices.
    for (int32_t i = count - 1; i >= 0; --i) m_edges.RemoveAt(edges[i]);
    FbxMeshRemoveEdgeValues(*layer, edges);
    return count;
}

// ---- caches ----

void FbxMesh::FreeEdgeLookup()
{
    // Leaves edgeOfPolygonVertex and the active flag to the callers.
    m_edgeLookup.uses.Free();
    m_edgeLookup.useOffsets.Free();
    m_edgeLookup.useCounts.Free();
    // Swapping with an empty temporary gives the memory back, where clear() would keep the
    // capacity.
    std::vector<std::vector<int32_t>>().swap(m_edgeLookup.endSets);
}

// Makes EdgeVertices read the next vertex from a table. The table is a snapshot, so it has to be
// ended before polygons change. Calls don't nest: the first End closes it. If the table can't be
// allocated, EdgeVertices goes on using NextPolygonVertex.
void FbxMesh::BeginEdgeVertexLookup()
{
    if (m_edgeEnd.active) return;
    FbxDynArray<int32_t>& next = m_edgeEnd.nextVertex;
    if (!next.Resize(m_polygonVertices.GetCount())) return;
    for (int32_t& entry : next) entry = -1;
    for (const PolygonRecord& r : m_polygons) {
        // An empty polygon has no last vertex; without the test the index would fall on the vertex
        // before its first.
        if (r.size > 0) next[r.first + r.size - 1] = r.first;
    }
    m_edgeEnd.active = true;
}

void FbxMesh::EndEdgeVertexLookup()
{
    if (!m_edgeEnd.active) return;
    m_edgeEnd.nextVertex.Free();
    m_edgeEnd.active = false;
}

// Lists, for each control point, the polygon positions that use it, along with the ends of the
// edges already starting there. AddEdge and SetEdge can then look at a point's neighbours instead
// of all polygons. The lists are a snapshot of the polygons and are not refreshed while active. On
// a failed allocation the lookup stays inactive and the slow searches serve.
void FbxMesh::BeginEdgeBuilding()
{
    if (m_edgeLookup.active) return;
    FreeEdgeLookup();
    const int32_t controlPoints = GetControlPointsCount();
    const int32_t vertexCount = m_polygonVertices.GetCount();
    if (!m_edgeLookup.useCounts.Resize(controlPoints) || !m_edgeLookup.useOffsets.Resize(controlPoints + 1)) {
        FreeEdgeLookup();
        return;
    }
    int32_t valid = 0;
    for (int32_t s = 0; s < vertexCount; ++s) {
        const int32_t c = m_polygonVertices[s];
        if (c < 0 || c >= controlPoints) continue;
        ++m_edgeLookup.useCounts[c];
        ++valid;
    }
    // Control points used 2, 1 and 3 times get the offsets 0, 2, 3, 6.
    for (int32_t c = 0; c < controlPoints; ++c) {
        m_edgeLookup.useOffsets[c + 1] = m_edgeLookup.useOffsets[c] + m_edgeLookup.useCounts[c];
    }
    if (!m_edgeLookup.uses.Resize(valid)) {
        FreeEdgeLookup();
        return;
    }
    // A copy serves as the moving positions, so useOffsets keeps pointing at each list's
    // beginning. Polygons are filed in order, which makes later searches meet the earliest polygon
    // first.
    std::vector<int32_t> fill(m_edgeLookup.useOffsets.begin(), m_edgeLookup.useOffsets.end());
    for (int32_t p = 0; p < m_polygons.GetCount(); ++p) {
        const PolygonRecord& r = m_polygons[p];
        for (int32_t j = 0; j < r.size; ++j) {
            const int32_t c = m_polygonVertices[r.first + j];
            if (c < 0 || c >= controlPoints) continue;
            m_edgeLookup.uses[fill[static_cast<std::size_t>(c)]++] = VertexUse{p, j};
        }
    }

    m_edgeLookup.endSets.assign(static_cast<std::size_t>(controlPoints), {});
    BeginEdgeVertexLookup();
    for (int32_t k = 0; k < m_edges.GetCount(); ++k) {
        int32_t a = -1;
        int32_t b = -1;
        EdgeVertices(k, a, b);
        if (!IsValidControlPoint(a) || !IsValidControlPoint(b)) continue;
        SortedInsert(m_edgeLookup.endSets[static_cast<std::size_t>(a)], b);
    }
    // The next-vertex table was needed only for the loop above. One that was open before this call
    // is closed here too.
    m_edgeEnd.nextVertex.Free();
    m_edgeEnd.active = false;

    FbxDynArray<int32_t>& registered = m_edgeLookup.edgeOfPolygonVertex;
    // The table only grows here, and its readers test their index against its count.
    if (registered.GetCount() < vertexCount) registered.Resize(vertexCount);
    m_edgeLookup.active = true;
}

void FbxMesh::EndEdgeBuilding()
{
    FreeEdgeLookup();
    m_edgeLookup.edgeOfPolygonVertex.Free();
    m_edgeLookup.active = false;
}

// Adds the edge numbers EdgeIndexForPolygon reads. Only the vertex where an edge's first side
// starts is written; for two triangles sharing side 1-2, the second triangle's copy of it gets no
// number.
void FbxMesh::BeginEdgeLookup()
{
    BeginEdgeBuilding();
    if (!m_edgeLookup.active) return;
    int32_t counter = 0;
    EnumerateEdges(&RegisterEdgeOfVertex, &m_edgeLookup.edgeOfPolygonVertex, counter);
}

void FbxMesh::EndEdgeLookup()
{
    m_edgeLookup.edgeOfPolygonVertex.Free();
    EndEdgeBuilding();
}

// Fills both tables as value lists with offsets: the polygons of edge k are values[offsets[k]] up
// to, but not including, values[offsets[k + 1]]. The edge lookup is used up: it is closed on
// return even if the caller had opened it.
void FbxMesh::BuildEdgeAdjacency(FbxMeshAdjacency& edgeToPolygons, FbxMeshAdjacency& polygonToEdges)
{
    if (!m_edgeLookup.active) BeginEdgeBuilding();
    edgeToPolygons.values.Free();
    edgeToPolygons.offsets.Free();
    polygonToEdges.values.Free();
    polygonToEdges.offsets.Free();

    const int32_t controlPoints = GetControlPointsCount();
    const int32_t vertexCount = m_polygonVertices.GetCount();
    const int32_t polygonCount = m_polygons.GetCount();
    const int32_t edgeCount = m_edges.GetCount();
    if (!m_edgeLookup.active || !polygonToEdges.offsets.Resize(polygonCount + 1)
        || !polygonToEdges.values.Resize(vertexCount) || !edgeToPolygons.offsets.Resize(edgeCount + 1)) {
        EndEdgeBuilding();
        return;
    }
    for (int32_t p = 0; p < polygonCount; ++p) {
        // Two triangles and a quad give the offsets 0, 3, 6, 10, one slot per polygon vertex.
        polygonToEdges.offsets[p + 1] = polygonToEdges.offsets[p] + m_polygons[p].size;
    }
    // Slots no edge reaches stay -1.
    for (int32_t& slot : polygonToEdges.values) slot = -1;

    // The vertex after each polygon vertex, wrapping at each polygon's end.
    std::vector<int32_t> following(static_cast<std::size_t>(vertexCount));
    for (const PolygonRecord& r : m_polygons) {
        for (int32_t j = 0; j < r.size; ++j) {
            following[static_cast<std::size_t>(r.first + j)] = j + 1 < r.size ? r.first + j + 1 : r.first;
        }
    }
    std::vector<int32_t> filled(static_cast<std::size_t>(polygonCount), 0);
    std::unordered_set<int64_t> seen;

    for (int32_t k = 0; k < edgeCount; ++k) {
        const int32_t s = m_edges[k];
        const int32_t a = s >= 0 && s < vertexCount ? m_polygonVertices[s] : -1;
        if (IsValidControlPoint(a) && a < m_edgeLookup.useCounts.GetCount()) {
            const int32_t b = m_polygonVertices[following[static_cast<std::size_t>(s)]];
            // The key keeps the direction: with 10 control points, 3 to 7 is 37 and 7 to 3 is 73.
            // It has 64 bits because the product can pass 32. b is tested before the key is
            // inserted, so an index out of range can't pass for another pair.
            const int64_t key = static_cast<int64_t>(a) * controlPoints + b;
            if (IsValidControlPoint(b) && seen.insert(key).second) {
                const int32_t begin = m_edgeLookup.useOffsets[a];
                for (int32_t i = begin; i < begin + m_edgeLookup.useCounts[a]; ++i) {
                    const VertexUse& use = m_edgeLookup.uses[i];
                    const PolygonRecord& q = m_polygons[use.polygon];
                    const int32_t v = q.first + use.position;
                    const int32_t u = use.position == 0 ? q.first + q.size - 1 : v - 1;
                    const int32_t w = use.position + 1 < q.size ? v + 1 : q.first;
                    // Either neighbour will do, so polygons running along the edge in both
                    // directions are listed, including the one it is stored on.
                    if (m_polygonVertices[w] != b && m_polygonVertices[u] != b) continue;
                    edgeToPolygons.values.Add(use.polygon);
                    // A polygon that meets the same edge at repeated points gets no more slots than it has
                    // vertices; the rest would spill into the next polygon's range.
                    int32_t& used = filled[static_cast<std::size_t>(use.polygon)];
                    // Slots fill in the order of the edges, so a polygon's n-th slot is not
                    // necessarily the edge at its n-th position.
                    if (used < q.size) polygonToEdges.values[polygonToEdges.offsets[use.polygon] + used++] = k;
                }
            }
        }
        // Written for skipped edges too, such as a second one with the same start and end; they
        // get an empty range and later offsets stay right.
        edgeToPolygons.offsets[k + 1] = edgeToPolygons.values.GetCount();
    }
    EndEdgeBuilding();
}

// ---- creases and holes ----

namespace {

// The element of a kind in the first layer holding one, when it has the required modes; null otherwise.
FbxLayerChannel* QualifyingElement(const FbxMesh& mesh, int32_t type, FbxLayerChannel::MappingInformationType mapping)
{
    // Only the first layer with such an element counts: if its modes don't fit, later layers are
    // not tried.
    const FbxGeometryLayer* layer = mesh.GetLayerOfType(0, type, false);
    if (layer == nullptr) return nullptr;
    FbxLayerChannel* element = layer->ElementOfType(type, false);
    if (element == nullptr || element->GetMappingMode() != mapping
        || element->GetReferenceMode() != FbxLayerChannel::eDirect) {
        return nullptr;
    }
    return element->GetDirectArray() != nullptr ? element : nullptr;
}

// Gives T{} for an index out of range, a missing element or a failed read, so a caller can't tell
// these from a stored zero or false.
template <typename T>
T ReadQualifying(const FbxMesh& mesh, int32_t type, FbxLayerChannel::MappingInformationType mapping, int32_t index,
                 int32_t limit, int32_t code)
{
    T value{};
    if (index < 0 || index >= limit) return value;
    const FbxLayerChannel* element = QualifyingElement(mesh, type, mapping);
    if (element == nullptr) return value;
    if (!element->GetDirectArray()->GetAt(index, &value, code)) return T{};
    return value;
}

// `out` is always written, with null when false is returned. It points to the element's own array.
bool QualifyingArray(const FbxMesh& mesh, int32_t type, FbxLayerChannel::MappingInformationType mapping,
                     FbxLayerChannelArray*& out)
{
    const FbxLayerChannel* element = QualifyingElement(mesh, type, mapping);
    out = element != nullptr ? element->GetDirectArray() : nullptr;
    return out != nullptr;
}

template <typename T>
bool WriteQualifying(const FbxMesh& mesh, int32_t type, FbxLayerChannel::MappingInformationType mapping, int32_t index,
                     int32_t limit, T value, int32_t code)
{
    if (index < 0 || index >= limit) return false;
    const FbxLayerChannel* element = QualifyingElement(mesh, type, mapping);
    if (element == nullptr) return false;
    FbxLayerChannelArray* array = element->GetDirectArray();
    // The array may be shorter than the mesh's count in `limit`, and a write does not lengthen it.
    if (index >= array->GetCount()) return false;
    return array->SetAt(index, &value, code);
}

// `values` needs as many entries as the element's array holds, which need not be the mesh's count.
// If a write fails partway, the values before it stay written.
template <typename T>
bool WriteAllQualifying(const FbxMesh& mesh, int32_t type, FbxLayerChannel::MappingInformationType mapping,
                        const T* values, int32_t code)
{
    if (values == nullptr) return false;
    const FbxLayerChannel* element = QualifyingElement(mesh, type, mapping);
    if (element == nullptr) return false;
    FbxLayerChannelArray* array = element->GetDirectArray();
    const int32_t count = array->GetCount();
    if (count <= 0) return false;
    for (int32_t i = 0; i < count; ++i) {
        if (!array->SetAt(i, &values[i], code)) return false;
    }
    return true;
}

constexpr auto kByEdge = FbxLayerChannel::eByEdge;
constexpr auto kByVertice = FbxLayerChannel::eByVertice;
constexpr auto kByPolygon = FbxLayerChannel::eByPolygon;

} // namespace

double FbxMesh::GetEdgeCrease(int32_t edge) const
{
    return ReadQualifying<double>(*this, kFbxLayerEdgeCrease, kByEdge, edge, EdgeCount(), kFbxDoubleType);
}

bool FbxMesh::EdgeCreaseArray(FbxLayerChannelArray*& out) const
{
    return QualifyingArray(*this, kFbxLayerEdgeCrease, kByEdge, out);
}

// Does not create the crease element: without a by-edge Direct one that has an entry for this
// edge, the answer is false.
bool FbxMesh::SetEdgeCrease(int32_t edge, double value)
{
    return WriteQualifying(*this, kFbxLayerEdgeCrease, kByEdge, edge, EdgeCount(), value, kFbxDoubleType);
}

bool FbxMesh::SetEdgeCreases(const double* values)
{
    return WriteAllQualifying(*this, kFbxLayerEdgeCrease, kByEdge, values, kFbxDoubleType);
}

// Indexed by control point, not polygon vertex, so all polygons meeting at the point share the
// value.
double FbxMesh::GetVertexCrease(int32_t controlPoint) const
{
    return ReadQualifying<double>(*this, kFbxLayerVertexCrease, kByVertice, controlPoint, GetControlPointsCount(),
                                  kFbxDoubleType);
}

bool FbxMesh::VertexCreaseArray(FbxLayerChannelArray*& out) const
{
    return QualifyingArray(*this, kFbxLayerVertexCrease, kByVertice, out);
}

bool FbxMesh::SetVertexCrease(int32_t controlPoint, double value)
{
    return WriteQualifying(*this, kFbxLayerVertexCrease, kByVertice, controlPoint, GetControlPointsCount(), value,
                           kFbxDoubleType);
}

bool FbxMesh::SetVertexCreases(const double* values)
{
    return WriteAllQualifying(*this, kFbxLayerVertexCrease, kByVertice, values, kFbxDoubleType);
}

// A polygon counts as no hole when the mesh has no by-polygon Direct element for holes.
bool FbxMesh::GetPolygonHole(int32_t polygon) const
{
    return ReadQualifying<bool>(*this, kFbxLayerHole, kByPolygon, polygon, GetPolygonCount(), kFbxBoolType);
}

bool FbxMesh::PolygonHoleArray(FbxLayerChannelArray*& out) const
{
    return QualifyingArray(*this, kFbxLayerHole, kByPolygon, out);
}

bool FbxMesh::SetPolygonHole(int32_t polygon, bool value)
{
    return WriteQualifying(*this, kFbxLayerHole, kByPolygon, polygon, GetPolygonCount(), value, kFbxBoolType);
}

bool FbxMesh::SetPolygonHoles(const bool* values)
{
    return WriteAllQualifying(*this, kFbxLayerHole, kByPolygon, values, kFbxBoolType);
}

} // namespace Tessarine::fbx
