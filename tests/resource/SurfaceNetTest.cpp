// Baked surface nets: cell packing, the ".mba" file with damaged variants,
// and the mesher's vertices, smoothing, faces, winding and normals.

#include "resource/BakedSurfaceNet.h"
#include "resource/SurfaceNetMesher.h"

#include "core/system/Stream.h"

#include "StreamBytes.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

namespace {

using namespace TessTest;
using namespace Tessarine::TessarineResource;

// The corner masks of a ball of the given radius (in cells) centred in an
// n-cube grid: bit k set when corner k of the cell lies inside.
std::vector<uint8_t> BallGrid(int n, float radius)
{
    std::vector<uint8_t> grid;
    const float centre = n / 2.0f;
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                uint8_t mask = 0;
                for (int k = 0; k < 8; ++k) {
                    const float dx = x + (k & 1) - centre, dy = y + ((k >> 1) & 1) - centre,
                                dz = z + ((k >> 2) & 1) - centre;
                    if (dx * dx + dy * dy + dz * dz < radius * radius) mask |= uint8_t(1 << k);
                }
                grid.push_back(mask);
            }
    return grid;
}

BakedSurfaceNet NetOf(const std::vector<uint32_t>& cells, int n)
{
    BakedSurfaceNet net;
    net.m_cells = cells;
    net.m_frames = {{0, int32_t(cells.size())}};
    net.m_numFrames = 1;
    net.m_largestFrame = int32_t(cells.size());
    net.m_frameRate = 30;
    net.m_gridSize[0] = net.m_gridSize[1] = net.m_gridSize[2] = n;
    return net;
}

TEST(SurfaceNetTest, TablesAndPacking)
{
    const uint8_t expected[12][2] = {{0, 1}, {0, 2}, {0, 4}, {1, 3}, {1, 5}, {2, 3},
                                     {2, 6}, {3, 7}, {4, 5}, {4, 6}, {5, 7}, {6, 7}};
    EXPECT_EQ(0, std::memcmp(SurfaceNetMesher::EdgeCorners(), expected, sizeof(expected)));
    EXPECT_EQ(SurfaceNetMesher::EdgeMasks()[0], 0);
    EXPECT_EQ(SurfaceNetMesher::EdgeMasks()[255], 0);
    EXPECT_EQ(SurfaceNetMesher::EdgeMasks()[1], 0x7);     // corner 0 alone: its three edges
    EXPECT_EQ(SurfaceNetMesher::EdgeMasks()[0x0F], 0xD4); // bottom face: the four edges along z

    const uint8_t flat[8] = {0, 255, 255, 0, 0, 0, 255, 0};
    EXPECT_EQ(BakedSurfaceNet::CountCells(flat, 2, 2, 2), 0);
    const uint8_t grid[8] = {0, 3, 255, 0, 0, 0, 128, 0};
    uint32_t packed[8];
    ASSERT_EQ(BakedSurfaceNet::CountCells(grid, 2, 2, 2), 2);
    ASSERT_EQ(BakedSurfaceNet::PackCells(packed, grid, 2, 2, 2), 2);
    EXPECT_EQ(packed[0], BakedSurfaceNet::PackCell(1, 0, 0, 3));
    EXPECT_EQ(packed[1], 0x80010100u); // (0, 1, 1), mask 128
}

TEST(SurfaceNetTest, BallMeshesIntoAClosedConsistentSurface)
{
    const int n = 12;
    const std::vector<uint8_t> grid = BallGrid(n, 4.0f);
    std::vector<uint32_t> cells(size_t(BakedSurfaceNet::CountCells(grid.data(), n, n, n)));
    BakedSurfaceNet::PackCells(cells.data(), grid.data(), n, n, n);
    const BakedSurfaceNet net = NetOf(cells, n);
    SurfaceNetMesher mesher;
    mesher.Allocate(net);
    ASSERT_TRUE(mesher.Mesh(cells.data(), uint32_t(cells.size())));
    ASSERT_EQ(mesher.m_numVertices, cells.size());
    ASSERT_GT(mesher.m_numTriangles, cells.size());

    // Closed: every edge is shared by exactly two triangles, in opposite
    // directions (consistent winding).
    std::multiset<std::pair<uint32_t, uint32_t>> edges;
    for (uint32_t t = 0; t < mesher.m_numTriangles; ++t)
        for (int k = 0; k < 3; ++k)
            edges.insert({mesher.m_triangles[t * 3 + k], mesher.m_triangles[t * 3 + (k + 1) % 3]});
    for (const auto& edge : edges) {
        EXPECT_EQ(edges.count(edge), 1u);
        EXPECT_EQ(edges.count({edge.second, edge.first}), 1u);
    }
    // Every vertex normal points away from the inside corners: out of the
    // ball.
    for (uint32_t v = 0; v < mesher.m_numVertices; ++v) {
        const float* p = &mesher.m_positions[0][v * 3];
        const float* normal = &mesher.m_normals[v * 3];
        const float d[3] = {p[0] - 0.5f, p[1] - 0.5f, p[2] - 0.5f};
        EXPECT_GT(d[0] * normal[0] + d[1] * normal[1] + d[2] * normal[2], 0.0f) << v;
    }

    // The map is clean for the next frame, and inverted masks give the
    // same triangles with every winding reversed.
    std::vector<uint32_t> inverted = cells;
    for (uint32_t& cell : inverted) cell ^= 0xFF000000u;
    const uint32_t triangles = mesher.m_numTriangles;
    ASSERT_TRUE(mesher.Mesh(inverted.data(), uint32_t(inverted.size())));
    ASSERT_EQ(mesher.m_numTriangles, triangles);
    for (uint32_t t = 0; t < mesher.m_numTriangles; ++t)
        for (int k = 0; k < 3; ++k) {
            const uint32_t a = mesher.m_triangles[t * 3 + k], b = mesher.m_triangles[t * 3 + (k + 1) % 3];
            EXPECT_EQ(edges.count({b, a}), 1u);
        }
}

TEST(SurfaceNetTest, FacesAndSmoothingStopAtTheGridsFaces)
{
    const int n = 4;
    struct Case {
        const char* name;
        std::vector<uint32_t> cells;
        uint32_t triangles;
        bool smoothed;
    } cases[] = {
            {"isolated cell", {BakedSurfaceNet::PackCell(2, 2, 2, 1)}, 0, false},
            // A square of cells on the lower face y = 0: vertices, no faces, no
            // smoothing.
            {"lower face",
             {BakedSurfaceNet::PackCell(1, 0, 1, 1), BakedSurfaceNet::PackCell(0, 0, 1, 1),
              BakedSurfaceNet::PackCell(0, 0, 0, 1), BakedSurfaceNet::PackCell(1, 0, 0, 1)},
             0,
             false},
            // On the upper face x = 3: one quad across x, no smoothing.
            {"upper face",
             {BakedSurfaceNet::PackCell(3, 2, 2, 1), BakedSurfaceNet::PackCell(3, 1, 2, 1),
              BakedSurfaceNet::PackCell(3, 1, 1, 1), BakedSurfaceNet::PackCell(3, 2, 1, 1)},
             2,
             false},
            // Inside the grid: the same quad, and every cell moves towards its
            // two neighbours.
            {"inner square",
             {BakedSurfaceNet::PackCell(2, 2, 2, 1), BakedSurfaceNet::PackCell(2, 1, 2, 1),
              BakedSurfaceNet::PackCell(2, 1, 1, 1), BakedSurfaceNet::PackCell(2, 2, 1, 1)},
             2,
             true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BakedSurfaceNet net = NetOf(c.cells, n);
        SurfaceNetMesher mesher;
        mesher.Allocate(net);
        ASSERT_TRUE(mesher.Mesh(c.cells.data(), uint32_t(c.cells.size())));
        EXPECT_EQ(mesher.m_numTriangles, c.triangles);
        for (uint32_t i = 0; i < c.cells.size(); ++i) {
            const float start[3] = {float(c.cells[i] & 0xFF) / n, float((c.cells[i] >> 8) & 0xFF) / n,
                                    float((c.cells[i] >> 16) & 0xFF) / n};
            const bool same = std::memcmp(start, &mesher.m_positions[0][i * 3], 12) == 0;
            EXPECT_EQ(same, !c.smoothed) << i;
        }
    }

    // More cells than the largest frame, or a cell outside the grid.
    const BakedSurfaceNet net = NetOf({BakedSurfaceNet::PackCell(1, 1, 1, 1)}, n);
    SurfaceNetMesher mesher;
    mesher.Allocate(net);
    const uint32_t two[2] = {BakedSurfaceNet::PackCell(1, 1, 1, 1), BakedSurfaceNet::PackCell(1, 2, 1, 1)};
    EXPECT_FALSE(mesher.Mesh(two, 2));
    const uint32_t outside = BakedSurfaceNet::PackCell(1, 4, 1, 1);
    EXPECT_FALSE(mesher.Mesh(&outside, 1));
    EXPECT_EQ(mesher.m_numVertices, 0u);
}

TEST(SurfaceNetTest, FileRoundTripsAndRefusesDamagedVariants)
{
    BakedSurfaceNet net = NetOf({BakedSurfaceNet::PackCell(1, 1, 1, 1), BakedSurfaceNet::PackCell(2, 1, 1, 3),
                                 BakedSurfaceNet::PackCell(3, 3, 3, 7)},
                                4);
    net.m_frames = {{0, 2}, {2, 1}};
    net.m_numFrames = 2;
    net.m_largestFrame = 99; // recomputed on save
    const std::string plain = SavedBytes(net);
    ASSERT_EQ(plain.size(), 36u + 2 * 8 + 3 * 4);
    BakedSurfaceNet back;
    ASSERT_TRUE(LoadBytes(back, plain, &BakedSurfaceNet::Load));
    EXPECT_EQ(back.m_largestFrame, 2);
    EXPECT_EQ(back.m_shades, (std::vector<uint8_t>{255, 255, 255})); // none in the file: white
    EXPECT_EQ(SavedBytes(back), plain);
    EXPECT_EQ(back.GetFrameAtTime(-1.0f), 0);
    EXPECT_EQ(back.GetFrameAtTime(1.0f / 30.0f + 1e-4f), 1);
    EXPECT_EQ(back.GetFrameAtTime(100.0f), 1);
    back.m_frameRate = -1000000000;
    EXPECT_EQ(back.GetFrameAtTime(100.0f), 0);
    back.m_frameRate = 30;

    net.m_shades = {10, 20, 30};
    net.m_hasShades = true;
    const std::string shaded = SavedBytes(net);
    ASSERT_TRUE(LoadBytes(back, shaded, &BakedSurfaceNet::Load));
    EXPECT_EQ(back.m_shades, net.m_shades);
    EXPECT_EQ(SavedBytes(back), shaded);

    const std::string cell = Words({1 | (1 << 8) | (1 << 16) | (1 << 24)});
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
            {"version 1", Words({1, 0, 30, 4, 4, 4, 0, 0, 0}), "Bad baked particle animation version"},
            {"version 3", Words({3, 0, 30, 4, 4, 4, 0, 0, 0}), "Bad baked particle animation version"},
            {"short header", Words({2, 0, 30}), "shorter than its header"},
            {"grid size 0", Words({2, 0, 30, 0, 4, 4, 0, 0, 0}), "grid size"},
            {"grid size 257", Words({2, 0, 30, 4, 257, 4, 0, 0, 0}), "grid size"},
            {"negative frames", Words({2, -1, 30, 4, 4, 4, 0, 0, 0}), "counts"},
            {"shade word", Words({2, 1, 30, 4, 4, 4, 1, 1, 5, 0, 1}) + cell, "counts"},
            {"huge cell count", Words({2, 1, 30, 4, 4, 4, 1, 0x7FFFFFFF, 0, 0, 1}) + cell, "shorter than its counts"},
            {"range past the cells", Words({2, 1, 30, 4, 4, 4, 1, 1, 0, 0, 2}) + cell + cell, "frame range"},
            {"negative first cell", Words({2, 1, 30, 4, 4, 4, 1, 1, 0, -1, 1}) + cell, "frame range"},
            {"cell outside the grid", Words({2, 1, 30, 4, 1, 4, 1, 1, 0, 0, 1}) + cell, "cell outside the grid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_FALSE(LoadBytes(back, c.bytes, &BakedSurfaceNet::Load));
        EXPECT_TRUE(log.Contains(c.message));
        EXPECT_EQ(back.m_numFrames, 2); // what was loaded stays
    }
    // A header whose largest frame is too small: the ranges decide, so the
    // mesher's arrays hold the frame.
    ASSERT_TRUE(LoadBytes(back, Words({2, 1, 30, 4, 4, 4, 0, 2, 0, 0, 2}) + cell + cell, &BakedSurfaceNet::Load));
    EXPECT_EQ(back.m_largestFrame, 2);
}

} // namespace
