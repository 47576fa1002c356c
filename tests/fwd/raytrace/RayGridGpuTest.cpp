// Ray grid: the histopyramid techniques of the engine's grid effect sort a
// layer's triangles into 32^3 cells exactly as the CPU reference does
// (counts, every pyramid level, first slots, each cell's triangle set, the
// optimised lists in ascending order); a single triangle, a flat layer and
// a grid without an effect.

#include "FwdTestSupport.h"

#include "fwd/raytrace/RayGrid.h"
#include "fwd/render/BaseShader.h"
#include "support/HistopyramidReference.h"

#include <algorithm>
#include <cmath>
#include <random>

using namespace TessTest;
using Tessarine::Fwd::RayGrid;

namespace {

// Each triangle set goes through RayGrid's Build and GenerateRayGrid on the GPU and through
// Histopyramid::Build on the CPU, and the buffers read back are compared with the CPU result. Both
// sides get the same corners, and the reference also gets their bounds, worked out in the test.
// The compiled effect is shared by the cases, while each case has a grid of its own, and all of
// them run inside one open frame. The effect must be set before GenerateRayGrid, as the last grid
// shows by leaving it out.
class RayGridGpuTest : public FwdGpuFixture {};

// Triangles whose corners stay clear of cell boundaries, so that the GPU's
// and the CPU's rounding agree on every cell.
std::vector<float> RayGridCorners(uint32_t n, float size, uint32_t seed)
{
    // The fixed seed gives the same soup on each run with a given standard library, so a mismatch
    // can be repeated.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.1f, 0.9f), edge(-size, size);
    std::vector<float> corners;
    while (corners.size() < size_t(n) * 9) {
        // The first corner lies in 0.1..0.9 and the other two within size of it on each axis. With
        // size 0.06 every coordinate stays within 0.04..0.96.
        const float a[3] = {unit(random), unit(random), unit(random)};
        for (int j = 0; j < 3; ++j)
            for (int c = 0; c < 3; ++c) corners.push_back(j == 0 ? a[c] : a[c] + edge(random));
    }
    return corners;
}

TEST_F(RayGridGpuTest, TheHistopyramidSortsTrianglesIntoCellsAsTheReferenceDoes)
{
    Tessarine::Core::Ref<Tessarine::Fwd::BaseShader> effect(Tessarine::Fwd::BaseShader::CreateFromEmbedded("RayGridShader.fx"));
    ASSERT_TRUE(effect);
    struct Case {
        const char* name;
        std::vector<float> corners;
        // The expected capacities match 16 slots per triangle rounded up to a power of two: 1
        // gives 16, 2 give 32, and 600 need 9600, which becomes 16384.
        uint32_t capacity;
    } cases[] = {
        {"one triangle", {0.2f, 0.3f, 0.4f, 0.61f, 0.3f, 0.4f, 0.2f, 0.53f, 0.47f}, 16},
        {"a flat layer", {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, 32},
        {"a soup", RayGridCorners(600, 0.06f, 4), 16 * 1024},
    };
    const float background[4] = {0, 0, 0, 1};
    BeginFrame({0}, background);
    for (Case& c : cases) {
        const uint32_t triangles = uint32_t(c.corners.size() / 9);
        std::vector<uint32_t> indices(triangles * 3);
        // No corner is shared: triangle t uses vertices 3t to 3t + 2, so the plain corner list
        // also serves the reference.
        for (uint32_t i = 0; i < indices.size(); ++i) indices[i] = i;
        RayGrid grid;
        ASSERT_TRUE(grid.Build(c.corners.data(), triangles * 3, indices.data(), triangles)) << c.name;
        grid.SetEffect(effect.Get());
        grid.GenerateRayGrid(m_context.get());
        EXPECT_EQ(grid.GetIndexCapacity(), c.capacity) << c.name;
        ASSERT_NE(grid.GetCellIndices(), nullptr) << c.name;

        float lo[3], hi[3];
        for (int a = 0; a < 3; ++a) {
            lo[a] = hi[a] = c.corners[a];
            for (uint32_t v = 0; v < triangles * 3; ++v) {
                lo[a] = std::min(lo[a], c.corners[v * 3 + a]);
                hi[a] = std::max(hi[a], c.corners[v * 3 + a]);
            }
        }
        const Histopyramid::Grid want = Histopyramid::Build(c.corners, lo, hi, 0.05f, 32);
        for (int a = 0; a < 3; ++a) {
            EXPECT_FLOAT_EQ(grid.GetGridTransform().m[a][a], want.scale[a]) << c.name;
            EXPECT_GT(grid.GetGridTransform().m[a][a], 0.0f) << c.name;
        }
        // The buffers may be longer than the reference's arrays, so only the leading part is
        // compared. The size assertions below keep std::equal from reading past the end.
        const std::vector<uint32_t> pyramid = ReadBack<uint32_t>(grid.GetPyramid()),
                                    offsets = ReadBack<uint32_t>(grid.GetCellOffsets()),
                                    occupancy = ReadBack<uint32_t>(grid.GetCellOccupancy()),
                                    cellIndices = ReadBack<uint32_t>(grid.GetCellIndices()),
                                    optimised = ReadBack<uint32_t>(grid.GetOptimisedOccupancy()),
                                    sorted = ReadBack<uint32_t>(grid.GetOptimisedIndices());
        ASSERT_GE(pyramid.size(), want.pyramid.size()) << c.name;
        ASSERT_GE(offsets.size(), want.offsets.size()) << c.name;
        EXPECT_TRUE(std::equal(want.pyramid.begin(), want.pyramid.end(), pyramid.begin())) << c.name << ": pyramid";
        EXPECT_TRUE(std::equal(want.offsets.begin(), want.offsets.end(), offsets.begin())) << c.name << ": first slots";
        // Capacity 16 picks out the single triangle; the pyramid's last word is its top level.
        if (c.capacity == 16) {
            EXPECT_GT(pyramid[want.pyramid.size() - 1], 0u) << "the top level counts the triangle's cells";
        }
        size_t mismatched = 0;
        for (uint32_t cell = 0; cell < 32768; ++cell) {
            const auto& list = want.cellTriangles[cell];
            const uint32_t first = want.offsets[cell];
            EXPECT_EQ(occupancy[cell], list.size());
            // A run that would pass the end of the index buffer has no complete list to compare,
            // so only its count is checked.
            if (first + list.size() > cellIndices.size()) continue;
            std::vector<uint32_t> got(cellIndices.begin() + first, cellIndices.begin() + first + list.size());
            // Order within a cell's raw list does not matter, so it is sorted first. The optimised
            // list below is compared as it stands, which also proves its ascending order.
            std::sort(got.begin(), got.end());
            mismatched += got != list;
            // Each cell has six words here, the first slot and the count leading: cell 3 has them
            // at words 18 and 19.
            EXPECT_EQ(optimised[cell * 6], first);
            EXPECT_EQ(optimised[cell * 6 + 1], list.size());
            mismatched += !std::equal(list.begin(), list.end(), sorted.begin() + first);
        }
        EXPECT_EQ(mismatched, 0u) << c.name;
    }

    // Without an effect nothing is sorted and nothing breaks.
    RayGrid grid;
    ASSERT_TRUE(grid.Build(cases[0].corners.data(), 3, std::vector<uint32_t>{0, 1, 2}.data(), 1));
    grid.GenerateRayGrid(m_context.get());
    EXPECT_EQ(grid.GetCellIndices(), nullptr) << "no effect";
    RunFrame();
}

} // namespace
