#pragma once
// Turns one frame of a baked surface net into a smooth triangle mesh: one
// vertex per cell, smoothed towards its face neighbours, and a quad across
// every crossed cell edge. The working arrays are sized once per net.

#include <cstdint>
#include <vector>

namespace Tessarine::TessarineResource {

class BakedSurfaceNet;

class SurfaceNetMesher {
public:
    static constexpr int32_t kSmoothingPasses = 8;

    SurfaceNetMesher();

    void Allocate(const BakedSurfaceNet& net);
    // False (and nothing meshed) for more cells than the net's largest
    // frame or a cell outside the grid.
    bool Mesh(const uint32_t* cells, uint32_t count);

    // The cube's twelve edges as corner pairs, and for each corner mask the
    // edges whose corners differ.
    static const uint8_t (&EdgeCorners())[12][2];
    static const uint16_t (&EdgeMasks())[256];

    std::vector<float> m_positions[2]; // the result is in the first
    std::vector<float> m_normals;      // unnormalised
    std::vector<int32_t> m_cellMap;    // vertex of each grid cell, -1 elsewhere
    std::vector<uint32_t> m_triangles; // index triples
    std::vector<int32_t> m_neighbours; // six per vertex
    std::vector<uint8_t> m_numNeighbours;
    uint32_t m_numVertices = 0;
    uint32_t m_numTriangles = 0;
    int32_t m_gridSize[3] = {0, 0, 0};

private:
    int32_t MapIndex(int32_t x, int32_t y, int32_t z) const { return x + m_gridSize[0] * (y + m_gridSize[1] * z); }
    uint32_t m_capacity = 0;
};

} // namespace Tessarine::TessarineResource
