/*
 * Turns polygon corners into triangle indices and normals, and links polygons across the edges
 * they share. Each polygon points to its own runs of point indices and vertex ids, so geometry is
 * looked up by point while the emitted triangles name vertex instances. A list may start with its
 * records only counted. They then have to be made and filled before adjacency is built, because
 * the adjacency pass reads the records and keeps pointers to them. Resizing or reordering the
 * records afterwards makes those neighbour links stale.
 */
#include "resource/ObjectLoaderElements.h"

#include "core/system/LogMessage.h"
#include "resource/ObjectLayer.h"
#include "resource/ObjectLoadHelpers.h"
#include "resource/ObjectLoadTemporaryBuffers.h"
#include "resource/PolygonTriangulation.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace Tessarine::TessarineResource {

namespace {
const char* const kObjectLoaderElementsSource = "ObjectLoaderElements";
}

// Integer fields are compared first, so most mismatches end before the float work. Normals and
// colours must match exactly; only texture coordinates have a tolerance. That makes the relation
// non-transitive: with u at 0, 0.00008 and 0.00016, the first matches the second and the second
// the third, but the first does not match the third. Which instances merge can therefore depend on
// the order of comparison.
bool VertexInstance::Equals(const VertexInstance& a, const VertexInstance& b)
{
    if (a.m_groupNumber != b.m_groupNumber || a.m_smoothingGroup != b.m_smoothingGroup ||
        a.m_materialSlot != b.m_materialSlot)
        return false;
    for (int k = 0; k < 3; ++k)
        if (a.m_normal[k] != b.m_normal[k]) return false;
    for (int k = 0; k < 4; ++k)
        if (a.m_colour[k] != b.m_colour[k]) return false;
    for (int c = 0; c < 4; ++c) {
        const float du = a.m_uv[c][0] - b.m_uv[c][0];
        const float dv = a.m_uv[c][1] - b.m_uv[c][1];
        // Squared distance against squared tolerance avoids a square root; it is the length of the
        // (u, v) difference that counts, not each axis alone.
        if (du * du + dv * dv > 1e-4f * 1e-4f) return false;
    }
    return true;
}

void LoadPoint::Reset(float x, float y, float z)
{
    // The clear has to come first, since it would wipe the values set below. It also empties the
    // corner and instance lists without freeing anything they pointed to.
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    m_position[0] = x;
    m_position[1] = y;
    m_position[2] = z;
    m_growTime = -1.0f;
    m_x = 1.0f;
}

// Needs room for 3 * (m_numVertices - 2) indices in out. A quad with ids 10, 11, 12, 13 gives 10
// 11 12, 10 12 13.
uint32_t LoadPolygon::Triangulate(uint32_t* out) const
{
    if (m_numVertices < 3) return 0;
    uint32_t written = 0;
    // Written as i + 1 < count rather than i < count - 1, so the unsigned count is never reduced
    // below zero.
    for (uint32_t i = 1; i + 1 < m_numVertices; ++i) {
        out[written++] = m_vertexIds[0];
        out[written++] = m_vertexIds[i];
        out[written++] = m_vertexIds[i + 1];
    }
    return written;
}

uint32_t LoadPolygon::Triangulate(const LoadPoint* points, uint32_t* out) const
{
    const uint32_t n = m_numVertices;
    // A triangle has only one triangulation, so the fan serves it directly. Past this test n is at
    // least 4, which keeps n - 2 below from wrapping.
    if (n < 4 || !points) return Triangulate(out);
    // Maps a corner number of this polygon, not a point index, to its position.
    const auto position = [&](uint32_t i) { return points[m_pointIndices[i]].m_position; };
    if (!TriangulatePolygon(position, n, out)) return Triangulate(out);
    // The triangulation leaves corner numbers in out, and each is replaced in place by that
    // corner's vertex id. This must run exactly once, as a replaced entry is no longer a corner
    // number.
    for (uint32_t i = 0; i < 3 * (n - 2); ++i) out[i] = m_vertexIds[out[i]];
    return 3 * (n - 2);
}

uint32_t LoadPolygon::GetNumTriangles() const
{
    // Guards the unsigned subtraction: with 1 vertex, m_numVertices - 2 would wrap to a huge
    // count.
    if (m_numVertices <= 2) {
        TESS_LOG(2, kObjectLoaderElementsSource, "m_numVertices > 2") << "Error: polygon with 2 vertices or less cannot be tessellated.";
        return 0;
    }
    return m_numVertices - 2;
}

void LoadPolygon::ComputeNormal(const LoadPoint* points, float out[3]) const
{
    out[0] = out[1] = out[2] = 0.0f;
    if (m_numVertices < 3) return;
    // Only the two edges meeting at corner 0 are used, so the other corners of a larger polygon
    // have no influence. With P0 (0,0,0), P1 (2,0,0) and the last point (0,2,0), the cross product
    // is (0,0,4), normalised to (0,0,1).
    const float* p0 = points[m_pointIndices[0]].m_position;
    const float* p1 = points[m_pointIndices[1]].m_position;
    const float* pl = points[m_pointIndices[m_numVertices - 1]].m_position;
    const float a[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const float b[3] = {pl[0] - p0[0], pl[1] - p0[1], pl[2] - p0[2]};
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
    const float length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
    if (length != 0.0f)
        for (int k = 0; k < 3; ++k) out[k] /= length;
}

PolygonList::PolygonList(uint32_t numPolygons, uint32_t numCorners, bool recordsLater)
    : m_numPolygons(numPolygons), m_recordsLater(recordsLater ? numPolygons : 0), m_poolsUnwritten(recordsLater)
{
    if (!recordsLater) {
        Platform::Os::ReserveFresh(m_polygons, numPolygons);
        m_polygons.resize(numPolygons, LoadPolygon());
    }
    Platform::Os::ReserveFresh(m_pointIndexPool, numCorners);
    Platform::Os::ReserveFresh(m_vertexIdPool, numCorners);
    if (recordsLater) {
        // Resizing without a value leaves the slots unwritten, whereas the branch below passes 0
        // to fill them.
        m_pointIndexPool.resize(numCorners);
        m_vertexIdPool.resize(numCorners);
    } else {
        m_pointIndexPool.resize(numCorners, 0);
        m_vertexIdPool.resize(numCorners, 0);
    }
}

void PolygonList::ZeroPoolsFrom(uint32_t slot)
{
    // Works once: the flag drops even when slot lies past the end, so a later call cannot clear
    // slots that have since been filled.
    if (!m_poolsUnwritten) return;
    m_poolsUnwritten = false;
    const size_t size = std::min(m_pointIndexPool.size(), m_vertexIdPool.size());
    if (slot >= size) return;
    // The ranges count from slot, not from the start of the pools, hence slot + from and slot +
    // to.
    ObjectLoadHelpers::ForEachRange(size - slot, 65536, [&](size_t from, size_t to) {
        std::fill(m_pointIndexPool.begin() + ptrdiff_t(slot + from), m_pointIndexPool.begin() + ptrdiff_t(slot + to),
                  0);
        std::fill(m_vertexIdPool.begin() + ptrdiff_t(slot + from), m_vertexIdPool.begin() + ptrdiff_t(slot + to), 0u);
    });
}

PolygonList::~PolygonList() = default;

void PolygonList::MakeRecords(RecordFill fill)
{
    if (m_recordsLater > m_polygons.size()) {
        Platform::Os::ReserveFresh(m_polygons, m_recordsLater);
        if (fill == RecordFill::Zeroed) {
            m_polygons.resize(m_recordsLater, LoadPolygon());
        } else {
            m_polygons.resize(m_recordsLater);
        }
    }
    // With the count at zero a second call does nothing, and existing records are never
    // overwritten.
    m_recordsLater = 0;
}

// Works in two passes over the corners. The first gathers every edge with the polygons on it; the
// second walks each corner's edge to collect the neighbours. Two passes are needed because a
// polygon's neighbours may come later in the list.
void PolygonList::BuildAdjacency(uint32_t)
{
    // One use of an edge by a polygon, chained by index so that the links don't depend on where
    // the vector's storage lies.
    struct Incidence {
        LoadPolygon* m_polygon;
        int32_t m_next;
    };
    // An undirected edge, filed under its lower point, so only the higher one is stored.
    struct Edge {
        int32_t m_higher;
        int32_t m_incidence;
        int32_t m_next;
    };

    // Only polygons that fit the list's pools take part.
    const uint32_t numPolygons = m_numPolygons < m_polygons.size() ? m_numPolygons : uint32_t(m_polygons.size());
    uint64_t corners = 0;
    // Stays -1 when no corner names a valid point, which makes the per-point table empty.
    int32_t largestPoint = -1;
    for (uint32_t p = 0; p < numPolygons; ++p) {
        const LoadPolygon& polygon = m_polygons[p];
        corners += polygon.m_numVertices;
        for (uint32_t c = 0; c < polygon.m_numVertices; ++c)
            if (polygon.m_pointIndices[c] > largestPoint) largestPoint = polygon.m_pointIndices[c];
    }
    const uint32_t C = uint32_t(corners);
    const uint64_t maxAdj = 3ull * C;
    m_adjacencyRecords.clear();
    // The full bound is reserved up front because the records link to each other by address; a
    // reallocation while they are added would leave those links dangling.
    m_adjacencyRecords.reserve(size_t(maxAdj));
    m_adjacencyHeads.assign(C, nullptr);
    m_edgeIndices.assign(C, -1);
    m_numEdges = 0;

    // The per-point edge lists are indexed by point: sized by the largest
    // point index in use, whatever the vertex count.
    std::vector<int32_t> pointEdges(size_t(largestPoint + 1), -1);
    std::vector<Incidence> incidences;
    incidences.reserve(C);
    std::vector<Edge> edges;
    edges.reserve(C);

    auto findEdge = [&](int32_t lower, int32_t higher) {
        for (int32_t e = pointEdges[size_t(lower)]; e >= 0; e = edges[size_t(e)].m_next)
            if (edges[size_t(e)].m_higher == higher) return e;
        return int32_t(-1);
    };

    for (uint32_t p = 0; p < numPolygons; ++p) {
        LoadPolygon& polygon = m_polygons[p];
        const uint32_t n = polygon.m_numVertices;
        for (uint32_t c = 0; c < n; ++c) {
            int32_t a = polygon.m_pointIndices[c];
            int32_t b = polygon.m_pointIndices[(c + 1) % n];
            // Repeated points and negative indices form no edge. Such a corner keeps a null
            // neighbour list and edge number -1.
            if (a == b || a < 0 || b < 0) continue;
            // Lower point first, so 7 to 3 in one polygon and 3 to 7 in its neighbour find the
            // same edge.
            if (a > b) std::swap(a, b);
            incidences.push_back({&polygon, -1});
            const int32_t node = int32_t(incidences.size() - 1);
            int32_t e = findEdge(a, b);
            if (e >= 0) {
                incidences[size_t(node)].m_next = edges[size_t(e)].m_incidence;
                edges[size_t(e)].m_incidence = node;
            } else {
                edges.push_back({b, node, pointEdges[size_t(a)]});
                pointEdges[size_t(a)] = int32_t(edges.size() - 1);
            }
        }
    }
    m_numEdges = uint32_t(edges.size());

    bool overflowLogged = false;
    uint32_t offset = 0;
    // Without corners the table stays empty, so the lookups return null for every polygon.
    m_adjacencyFirst.assign(C ? numPolygons : 0, 0);
    for (uint32_t p = 0; p < numPolygons; ++p) {
        LoadPolygon& polygon = m_polygons[p];
        const uint32_t n = polygon.m_numVertices;
        if (C) m_adjacencyFirst[p] = offset;
        AdjacencyRecord** const heads = C ? &m_adjacencyHeads[offset] : nullptr;
        int32_t* const edgeIndices = C ? &m_edgeIndices[offset] : nullptr;
        offset += n;
        for (uint32_t c = 0; c < n; ++c) {
            int32_t a = polygon.m_pointIndices[c];
            int32_t b = polygon.m_pointIndices[(c + 1) % n];
            if (a == b || a < 0 || b < 0) continue;
            if (a > b) std::swap(a, b);
            // The same skip and swap as in the first pass must be applied before this search, or
            // it would miss edges that were recorded.
            const int32_t e = findEdge(a, b);
            if (e < 0) {
                TESS_LOG(2, kObjectLoaderElementsSource, "rsltEdge") << "Error: result edge not found";
                continue;
            }
            edgeIndices[c] = e;
            if (edges[size_t(e)].m_incidence < 0) {
                TESS_LOG(2, kObjectLoaderElementsSource, "polyList") << "Error: result edge has no polygons attached";
                continue;
            }
            for (int32_t i = edges[size_t(e)].m_incidence; i >= 0; i = incidences[size_t(i)].m_next) {
                // A polygon that runs along the same edge twice is not its own neighbour.
                if (incidences[size_t(i)].m_polygon == &polygon) continue;
                // Many polygons on one edge could make the records grow with
                // the square of their number: the table keeps its bound.
                if (m_adjacencyRecords.size() >= maxAdj) {
                    if (!overflowLogged)
                        TESS_LOG(2, kObjectLoaderElementsSource, "numAdj <= maxAdj") << "Buffer overflow on adjacency buffer";
                    overflowLogged = true;
                    break;
                }
                // Uses are visited newest first and each record goes to the head of the corner's
                // list, so the finished list runs in ascending polygon order.
                m_adjacencyRecords.push_back({incidences[size_t(i)].m_polygon, e, heads[c]});
                heads[c] = &m_adjacencyRecords.back();
            }
        }
    }
}

AdjacencyRecord* const* PolygonList::AdjacencyOf(uint32_t polygon) const
{
    return polygon < m_adjacencyFirst.size() ? m_adjacencyHeads.data() + m_adjacencyFirst[polygon] : nullptr;
}

const int32_t* PolygonList::EdgeIndicesOf(uint32_t polygon) const
{
    return polygon < m_adjacencyFirst.size() ? m_edgeIndices.data() + m_adjacencyFirst[polygon] : nullptr;
}

} // namespace Tessarine::TessarineResource
