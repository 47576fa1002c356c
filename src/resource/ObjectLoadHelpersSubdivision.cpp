// Edge tables and the tables of one subdivision step of the object load
// helpers.

#include "resource/LoadDiagnostics.h"
#include "resource/ObjectLoadHelpers.h"

namespace Tessarine::TessarineResource::ObjectLoadHelpers {

namespace {
// Numbers the undirected edges of a polygon mesh, then uses those numbers to build the faces and
// source rows of one subdivision step. BuildEdgeTable has to run first, since the face builder
// looks edges up through Find and the stencil builder reads the edge records directly. Both
// builders number the new points alike: the old vertices, then one point per polygon, then one per
// edge. They must therefore be given the same polygons, counts and table, or face indices would
// point at the wrong rows.
const char* const kObjectLoadHelpersSubdivisionSource = "ObjectLoadHelpers";

// Orders the edge from corner c to the next, wrapping at the end, so that both directions give one
// key: in polygon 5, 2, 7, corner 2 yields lower 5 and higher 7. On false, for a repeated or
// out-of-range vertex, the outputs stay unwritten.
bool CornerEdge(const int32_t* polygon, int32_t n, int32_t c, uint32_t numVertices, int32_t& lower, int32_t& higher)
{
    const int32_t a = polygon[c];
    const int32_t b = polygon[(c + 1) % n];
    if (a == b || a < 0 || b < 0 || uint32_t(a) >= numVertices || uint32_t(b) >= numVertices) return false;
    lower = a < b ? a : b;
    higher = a < b ? b : a;
    return true;
}

// Packs up to four corner numbers, the first in the lowest byte; 0xFF marks an unused place, so
// PackCode(1, 0) is 0xFFFF0001. Polygons are kept below 256 corners, which leaves 254 as the
// highest corner number and 0xFF free.
uint32_t PackCode(uint32_t a, uint32_t b = 0xFF, uint32_t c = 0xFF, uint32_t d = 0xFF)
{
    return (a & 0xFF) | ((b & 0xFF) << 8) | ((c & 0xFF) << 16) | ((d & 0xFF) << 24);
}
} // namespace

// An edge is filed under its lower vertex only, so the argument order doesn't matter and the scan
// covers just that vertex's records. Unknown edges give -1.
int32_t EdgeTable::Find(int32_t a, int32_t b) const
{
    const int32_t lower = a < b ? a : b;
    const int32_t higher = a < b ? b : a;
    if (lower < 0 || size_t(lower) >= m_vertexEdgeCounts.size()) return -1;
    const int32_t first = m_vertexEdgeOffsets[size_t(lower)];
    for (int32_t e = first; e < first + m_vertexEdgeCounts[size_t(lower)]; ++e)
        if (m_edges[size_t(e)].m_higher == higher) return e;
    return -1;
}

// Counts, fills, then compacts. The count takes a shared edge once per corner, so each vertex's
// range is an upper bound and the fill can't run into the next one. Triangles 0, 1, 2 and 2, 1, 3
// reserve six records and keep five, edge 1-2 being shared.
void BuildEdgeTable(EdgeTable& table, const int32_t* indices, const int32_t* sizes, uint32_t numPolygons,
                    uint32_t numVertices)
{
    table = EdgeTable();
    table.m_vertexEdgeCounts.assign(numVertices, 0);
    table.m_vertexEdgeOffsets.assign(numVertices, 0);
    std::vector<int32_t> provisional(numVertices, 0);
    uint64_t corners = 0;
    for (uint32_t p = 0; p < numPolygons; ++p) corners += sizes[p] > 0 ? uint32_t(sizes[p]) : 0;
    table.m_numCorners = uint32_t(corners);
    table.m_cornerEdges.assign(table.m_numCorners, -1);

    uint32_t offset = 0;
    for (uint32_t p = 0; p < numPolygons; ++p) {
        const int32_t n = sizes[p];
        for (int32_t c = 0; c < n; ++c) {
            int32_t lower, higher;
            if (CornerEdge(indices + offset, n, c, numVertices, lower, higher)) provisional[size_t(lower)]++;
        }
        offset += n > 0 ? uint32_t(n) : 0;
    }
    uint32_t sum = 0;
    for (uint32_t v = 0; v < numVertices; ++v) {
        table.m_vertexEdgeOffsets[v] = int32_t(sum);
        sum += uint32_t(provisional[v]);
    }
    table.m_edges.resize(sum);

    offset = 0;
    uint32_t corner = 0;
    for (uint32_t p = 0; p < numPolygons; ++p) {
        const int32_t n = sizes[p];
        for (int32_t c = 0; c < n; ++c, ++corner) {
            int32_t lower, higher;
            if (!CornerEdge(indices + offset, n, c, numVertices, lower, higher)) continue;
            const int32_t first = table.m_vertexEdgeOffsets[size_t(lower)];
            int32_t& count = table.m_vertexEdgeCounts[size_t(lower)];
            // Looks among the records this vertex has so far; reaching the end means the edge is
            // new.
            int32_t e = first;
            while (e < first + count && table.m_edges[size_t(e)].m_higher != higher) ++e;
            if (e == first + count) {
                table.m_edges[size_t(e)] = {lower, higher, int32_t(p), -1};
                ++count;
            } else {
                // The record holds two polygons, so a third one on the same edge replaces the
                // second.
                table.m_edges[size_t(e)].m_secondPolygon = int32_t(p);
            }
            // Still an index into the loose layout, remapped after compaction. Corners without a
            // valid edge keep -1.
            table.m_cornerEdges[corner] = e;
        }
        offset += n > 0 ? uint32_t(n) : 0;
    }

    // Compaction: each vertex's records move down to the running total. The
    // corner edge indices follow them.
    std::vector<int32_t> moved(sum, -1);
    int32_t current = 0;
    for (uint32_t v = 0; v < numVertices; ++v) {
        const int32_t from = table.m_vertexEdgeOffsets[v];
        // Kept counts never exceed the reserved ones, so the target can't pass the source, and
        // moving in ascending order overwrites no record still to be read.
        Check(current <= from, kObjectLoadHelpersSubdivisionSource, "offset <= curOffset");
        for (int32_t i = 0; i < table.m_vertexEdgeCounts[v]; ++i) {
            table.m_edges[size_t(current + i)] = table.m_edges[size_t(from + i)];
            moved[size_t(from + i)] = current + i;
        }
        table.m_vertexEdgeOffsets[v] = current;
        current += table.m_vertexEdgeCounts[v];
    }
    table.m_edges.resize(size_t(current));
    table.m_numEdges = uint32_t(current);
    for (int32_t& e : table.m_cornerEdges)
        if (e >= 0) e = moved[size_t(e)];
}

// Splits a triangle into three corner triangles and a middle one, and a larger polygon into one
// quad per corner around its own point. Every face corner also gets a code naming the parent
// corners it comes from.
void BuildSubdivisionFaces(SubdivisionFaces& faces, const int32_t* indices, const int32_t* sizes, uint32_t numPolygons,
                           uint32_t numVertices, const EdgeTable& table)
{
    faces = SubdivisionFaces();
    const int32_t V = int32_t(numVertices);
    const int32_t P = int32_t(numPolygons);
    uint32_t offset = 0;
    std::vector<int32_t> edgePoints;
    for (uint32_t g = 0; g < numPolygons; ++g) {
        const int32_t n = sizes[g] > 0 ? sizes[g] : 0;
        const int32_t* polygon = indices + offset;
        offset += uint32_t(n);
        // The offset has already moved past this polygon, so skipping it leaves the following ones
        // aligned.
        if (!Check(n < 256, kObjectLoadHelpersSubdivisionSource, "polyNumIndices < 256") || n < 3) continue;
        edgePoints.assign(size_t(n), -1);
        for (int32_t i = 0; i < n; ++i) {
            const int32_t e = table.Find(polygon[i], polygon[(i + 1) % n]);
            Check(e != -1, kObjectLoadHelpersSubdivisionSource, "edgeIndex != 0xffffffff");
            // With 4 vertices and 2 polygons, edge 3 becomes point 9. A missing edge leaves -1 in
            // the faces.
            edgePoints[size_t(i)] = e < 0 ? -1 : V + P + e;
        }
        auto add = [&](int32_t index, uint32_t code) {
            faces.m_indices.push_back(index);
            faces.m_parentCorners.push_back(code);
        };
        auto before = [&](int32_t i) { return (i + n - 1) % n; };
        if (n == 3) {
            for (int32_t i = 0; i < 3; ++i) {
                // Previous edge point, corner, next edge point: this order keeps the parent's
                // winding. For corner 0 the codes name corners 0 and 2, then 0, then 1 and 0.
                add(edgePoints[size_t(before(i))], PackCode(uint32_t(i), uint32_t(before(i))));
                add(polygon[i], PackCode(uint32_t(i)));
                add(edgePoints[size_t(i)], PackCode(uint32_t((i + 1) % 3), uint32_t(i)));
                faces.m_faceSizes.push_back(3);
                faces.m_parentPolygons.push_back(int32_t(g));
            }
            add(edgePoints[0], PackCode(0, 1));
            add(edgePoints[1], PackCode(1, 2));
            add(edgePoints[2], PackCode(2, 0));
            faces.m_faceSizes.push_back(3);
            faces.m_parentPolygons.push_back(int32_t(g));
            faces.m_furtherCount += 1;
        } else {
            for (int32_t i = 0; i < n; ++i) {
                add(edgePoints[size_t(before(i))], PackCode(uint32_t(i), uint32_t(before(i))));
                add(polygon[i], PackCode(uint32_t(i)));
                add(edgePoints[size_t(i)], PackCode(uint32_t((i + 1) % n), uint32_t(i)));
                add(V + int32_t(g), PackCode(0, 1, 2, 3));
                faces.m_faceSizes.push_back(4);
                faces.m_parentPolygons.push_back(int32_t(g));
            }
            faces.m_furtherCount += 2 * uint32_t(n);
        }
    }
    faces.m_numFaces = uint32_t(faces.m_faceSizes.size());
    faces.m_numFaceVertices = uint32_t(faces.m_indices.size());
}

// Writes four source vertices per point, -1 where unused, and returns the number of points.
// Triangles get a polygon row too, although their faces don't use it, because edge rows start
// after all polygons.
uint32_t BuildSubdivisionStencils(std::vector<int32_t>& stencils, const int32_t* indices, const int32_t* sizes,
                                  uint32_t numPolygons, uint32_t numVertices, const EdgeTable& table)
{
    const uint32_t total = numVertices + numPolygons + table.m_numEdges;
    stencils.assign(size_t(total) * 4, -1);
    for (uint32_t v = 0; v < numVertices; ++v) stencils[size_t(v) * 4] = int32_t(v);
    uint32_t offset = 0;
    for (uint32_t g = 0; g < numPolygons; ++g) {
        const int32_t n = sizes[g] > 0 ? sizes[g] : 0;
        for (int32_t i = 0; i < n && i < 4; ++i) stencils[size_t(numVertices + g) * 4 + size_t(i)] = indices[offset + uint32_t(i)];
        offset += uint32_t(n);
    }
    for (uint32_t e = 0; e < table.m_numEdges; ++e) {
        const size_t at = size_t(numVertices + numPolygons + e) * 4;
        stencils[at] = table.m_edges[e].m_lower;
        stencils[at + 1] = table.m_edges[e].m_higher;
    }
    return total;
}

} // namespace Tessarine::TessarineResource::ObjectLoadHelpers
