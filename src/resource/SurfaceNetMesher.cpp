/*
 * Builds a triangle mesh from a list of packed cells in one pass over preallocated arrays.
 * Allocate has to run first, since it sizes the arrays and fills the cell map with -1. Mesh then
 * places one vertex per cell, links neighbours through the map, smooths the positions, emits quads
 * with summed normals, and finally takes its cells out of the map again. The map being all -1
 * between calls is what lets the next frame start without clearing the whole grid.
 */
#include "resource/SurfaceNetMesher.h"

#include "resource/BakedSurfaceNet.h"

#include <algorithm>

namespace Tessarine::TessarineResource {

namespace {

// Corner numbers are bit sets: bit 0 is a step in x, bit 1 in y, bit 2 in z. An edge joins two
// corners that differ in one bit.
struct Tables {
    uint8_t edges[12][2];
    uint16_t masks[256];

    Tables()
    {
        int e = 0;
        for (int j = 0; j < 8; ++j)
            for (int a = 1; a <= 4; a <<= 1)
                if ((j ^ a) >= j) {
                    edges[e][0] = uint8_t(j);
                    edges[e][1] = uint8_t(j ^ a);
                    ++e;
                }
        for (int mask = 0; mask < 256; ++mask) {
            uint16_t m = 0;
            // Mask 1 has just corner 0 set, so edges 0, 1 and 2 are crossed and the entry is 7;
            // masks 0 and 255 cross nothing.
            for (int k = 0; k < 12; ++k)
                if (((mask >> edges[k][0]) & 1) != ((mask >> edges[k][1]) & 1)) m |= uint16_t(1u << k);
            masks[mask] = m;
        }
    }
};

const Tables& GetTables()
{
    static const Tables tables;
    return tables;
}

} // namespace

SurfaceNetMesher::SurfaceNetMesher() { GetTables(); }

const uint8_t (&SurfaceNetMesher::EdgeCorners())[12][2] { return GetTables().edges; }
const uint16_t (&SurfaceNetMesher::EdgeMasks())[256] { return GetTables().masks; }

void SurfaceNetMesher::Allocate(const BakedSurfaceNet& net)
{
    std::copy(net.m_gridSize, net.m_gridSize + 3, m_gridSize);
    m_capacity = uint32_t(std::max(net.m_largestFrame, 0));
    for (std::vector<float>& positions : m_positions) positions.assign(size_t(m_capacity) * 3, 0.0f);
    m_normals.assign(size_t(m_capacity) * 3, 0.0f);
    // A cell emits at most one quad per axis, hence six triangles of three indices.
    m_triangles.assign(size_t(m_capacity) * 6 * 3, 0);
    m_neighbours.assign(size_t(m_capacity) * 6, -1);
    m_numNeighbours.assign(m_capacity, 0);
    const size_t cells = size_t(std::max(m_gridSize[0], 0)) * size_t(std::max(m_gridSize[1], 0))
                         * size_t(std::max(m_gridSize[2], 0));
    m_cellMap.assign(cells, -1);
    m_numVertices = m_numTriangles = 0;
}

bool SurfaceNetMesher::Mesh(const uint32_t* cells, uint32_t n)
{
    m_numVertices = m_numTriangles = 0;
    if (n > m_capacity) return false;
    // A cell packs x, y and z into its low three bytes and the corner mask into the top one:
    // 0x07020305 is x 5, y 3, z 2, mask 7. The check runs before the map is touched, so a refused
    // frame leaves it all -1.
    for (uint32_t i = 0; i < n; ++i)
        if (int32_t(cells[i] & 0xFF) >= m_gridSize[0] || int32_t((cells[i] >> 8) & 0xFF) >= m_gridSize[1]
            || int32_t((cells[i] >> 16) & 0xFF) >= m_gridSize[2])
            return false;

    auto coords = [&](uint32_t i, int32_t c[3]) {
        c[0] = int32_t(cells[i] & 0xFF);
        c[1] = int32_t((cells[i] >> 8) & 0xFF);
        c[2] = int32_t((cells[i] >> 16) & 0xFF);
    };
    float* positions = m_positions[0].data();
    for (uint32_t i = 0; i < n; ++i) {
        int32_t c[3];
        coords(i, c);
        for (int k = 0; k < 3; ++k) {
            positions[i * 3 + k] = float(c[k]) / float(m_gridSize[k]);
            m_normals[i * 3 + k] = 0.0f;
        }
        m_cellMap[size_t(MapIndex(c[0], c[1], c[2]))] = int32_t(i);
    }

    // Face neighbours of cells off the grid's faces, -x +x -y +y -z +z.
    for (uint32_t i = 0; i < n; ++i) {
        int32_t c[3];
        coords(i, c);
        uint8_t count = 0;
        // Cells on a face of the grid get no neighbours, so the smoothing leaves them in place and
        // the lookups below stay inside the map.
        const bool inner = c[0] >= 1 && c[0] < m_gridSize[0] - 1 && c[1] >= 1 && c[1] < m_gridSize[1] - 1 && c[2] >= 1
                           && c[2] < m_gridSize[2] - 1;
        if (inner) {
            for (int axis = 0; axis < 3; ++axis)
                for (int step : {-1, 1}) {
                    int32_t d[3] = {c[0], c[1], c[2]};
                    d[axis] += step;
                    const int32_t v = m_cellMap[size_t(MapIndex(d[0], d[1], d[2]))];
                    if (v >= 0) m_neighbours[i * 6 + count++] = v;
                }
        }
        m_numNeighbours[i] = count;
    }

    // The two buffers swap roles on each pass, so the result does not depend on vertex order. The
    // pass count must stay even for the result to end in the first buffer, which "positions"
    // points to.
    for (int pass = 0; pass < kSmoothingPasses; ++pass) {
        const float* from = m_positions[pass & 1].data();
        float* to = m_positions[(pass + 1) & 1].data();
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t count = m_numNeighbours[i];
            for (int k = 0; k < 3; ++k) {
                if (!count) {
                    to[i * 3 + k] = from[i * 3 + k];
                    continue;
                }
                float sum = 0.0f;
                for (uint8_t j = 0; j < count; ++j) sum += from[size_t(m_neighbours[i * 6 + j]) * 3 + k];
                // A vertex at 0.5 whose neighbours average 0.6 moves to 0.125 + 0.45 = 0.575.
                to[i * 3 + k] = 0.25f * from[i * 3 + k] + 0.75f * (sum / float(count));
            }
        }
    }

    const uint16_t* edgeMasks = GetTables().masks;
    auto addNormal = [&](uint32_t v, const float normal[3]) {
        for (int k = 0; k < 3; ++k) m_normals[v * 3 + k] += normal[k];
    };
    for (uint32_t i = 0; i < n; ++i) {
        int32_t c[3];
        coords(i, c);
        // The quad below looks one cell down along two axes, which cells at coordinate 0 do not
        // have.
        if (c[0] < 1 || c[1] < 1 || c[2] < 1) continue;
        const uint32_t mask = cells[i] >> 24;
        const uint16_t edges = edgeMasks[mask];
        const bool inside = mask & 1;
        for (int axis = 0; axis < 3; ++axis) {
            if (!(edges & (1u << axis))) continue;
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            // A, b, cc and d are the four cells around the edge that leaves corner 0 along this
            // axis. Each such edge belongs to one cell's corner 0, so its quad is emitted once.
            int32_t b[3] = {c[0], c[1], c[2]}, cc[3] = {c[0], c[1], c[2]}, d[3] = {c[0], c[1], c[2]};
            b[u] -= 1;
            cc[u] -= 1;
            cc[v] -= 1;
            d[v] -= 1;
            const int32_t A = int32_t(i), B = m_cellMap[size_t(MapIndex(b[0], b[1], b[2]))],
                          C = m_cellMap[size_t(MapIndex(cc[0], cc[1], cc[2]))],
                          D = m_cellMap[size_t(MapIndex(d[0], d[1], d[2]))];
            if (B < 0 || C < 0 || D < 0) continue;
            // Corner 0's bit picks the winding. With it set and axis x, C - A is (0,-1,-1) and D -
            // A is (0,0,-1) in unsmoothed cell steps; their cross product (1,0,0) points away from
            // the set corner.
            const int32_t quad[6] = {C, inside ? D : B, A, inside ? B : D, C, A};
            uint32_t* out = &m_triangles[size_t(m_numTriangles) * 3];
            for (int k = 0; k < 6; ++k) out[k] = uint32_t(quad[k]);
            m_numTriangles += 2;

            const float* P = &positions[size_t(quad[0]) * 3];
            const float* Q = &positions[size_t(quad[1]) * 3];
            const float* R = &positions[size_t(quad[2]) * 3];
            const float e1[3] = {P[0] - R[0], P[1] - R[1], P[2] - R[2]};
            const float e2[3] = {Q[0] - R[0], Q[1] - R[1], Q[2] - R[2]};
            const float normal[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                     e1[0] * e2[1] - e1[1] * e2[0]};
            // The first triangle's normal stands for the whole quad and is left at its length, so
            // larger quads weigh more in the sum.
            for (int32_t vertex : {A, B, C, D}) addNormal(uint32_t(vertex), normal);
        }
    }

    // Resets just the entries this frame wrote, which costs n steps and not the size of the grid.
    for (uint32_t i = 0; i < n; ++i) {
        int32_t c[3];
        coords(i, c);
        m_cellMap[size_t(MapIndex(c[0], c[1], c[2]))] = -1;
    }
    m_numVertices = n;
    return true;
}

} // namespace Tessarine::TessarineResource
