// Dense surface nets on the GPU against the CPU: one vertex per crossed
// cell at the mean of its edge crossings (w = the configuration), the
// relaxation towards the face neighbours, the quads of the crossed edges
// wound as the baked-net mesher winds them on the same masks, and the masks
// themselves.

#include "MarchingCubesTestSupport.h"

#include "resource/BakedSurfaceNet.h"

using namespace TessTest;

namespace {

class MarchingCubesSurfaceNetGpuTest : public MarchingCubesGpuFixture {};

// Meshes each volume twice with one mesher. The unrelaxed pass comes first because its vertices
// still lie in the cells that made them, so a position alone names its cell, and vertices and
// triangles can be matched whatever order the GPU wrote them in. After relaxation that no longer
// holds, and the second pass searches by distance.
TEST_F(MarchingCubesSurfaceNetGpuTest, VerticesQuadsAndMasksMatchTheCpu)
{
    const struct {
        const char* name;
        McVolume volume;
    } cases[] = {{"sphere", McSphere(32)}, {"torus", McTorus(32)}, {"box minus sphere", McBoxMinusSphere(32)}};
    Fwd::MarchingCubesMesher mesher;
    mesher.m_method = Fwd::MarchingCubesMesher::kSurfaceNets;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto volume = MakeVolume(c.volume);
        // The mesher outlives the loop body and the previous case left this at 2, so it has to be
        // reset before the unrelaxed comparison.
        mesher.m_relaxIterations = 0;
        mesher.GenerateMarchingCubesGeometry(0.0f, m_context.get(), volume.Get(), nullptr);
        const McMesh mesh = ReadMesh(mesher);
        const auto reference = McSurfaceNetVertices(c.volume, 0);
        ASSERT_EQ(mesh.vertexCount, reference.size());
        for (const auto& p : mesh.positions) {
            // Mesh positions are fractions of the grid, reference positions are in cells: 0.5 here
            // is 16.0 there, hence the factor of 32.
            auto found = reference.find(McCellOf(p.data(), 32.0f));
            ASSERT_NE(found, reference.end());
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k] * 32.0f, found->second[k], 1e-4f);
            EXPECT_EQ(p[3], found->second[3]);
        }
        // Corners are named by cell instead of vertex index, so these keys can be compared with
        // the CPU mesher's, whose indices are numbered differently.
        const auto keys = TriangleKeys(mesh, [](const float* p) { return McCellOf(p, 32.0f); });
        EXPECT_TRUE(McIsClosed(keys));

        // The masks, and the baked-net mesher's quads over them.
        Tessarine::Core::Ref<D3D11::StructuredBuffer> masks(new D3D11::StructuredBuffer());
        ASSERT_TRUE(masks->Create(32 * 32 * 32, 4, false, true, nullptr));
        mesher.GenerateSurfaceNetMasks(0.0f, masks.Get(), volume.Get(), m_context.get());
        const auto gpuMasks = Read<uint32_t>(masks->GetBuffer());
        ASSERT_EQ(gpuMasks.size(), size_t(32 * 32 * 32));
        std::vector<uint32_t> cells;
        std::vector<McVertexKey> cellKeys;
        int wrong = 0;
        for (int32_t z = 0; z < 32; ++z)
            for (int32_t y = 0; y < 32; ++y)
                for (int32_t x = 0; x < 32; ++x) {
                    const uint32_t m = McSurfaceNetConfiguration(c.volume, x, y, z);
                    // x runs fastest, then y, then z: cell (1, 2, 3) is element 1 + 32 * (2 + 32 *
                    // 3) = 3137. The count rises only on a mismatch, and the first five are
                    // reported.
                    if (gpuMasks[size_t(x) + 32 * (size_t(y) + 32 * size_t(z))] != m && wrong++ < 5)
                        ADD_FAILURE() << "mask of cell " << x << " " << y << " " << z;
                    // All eight corners lie on one side, so the cell has no crossed edge and gets
                    // no vertex.
                    if (m == 0 || m == 255) continue;
                    // One byte each for x, y, z and mask: cell (1, 2, 3) with mask 15 packs to
                    // 0x0F030201. cellKeys grows in step, so an index into cells also finds its
                    // key.
                    cells.push_back(uint32_t(x) | uint32_t(y) << 8 | uint32_t(z) << 16 | m << 24);
                    cellKeys.push_back({x, y, z, 0});
                }
        Tessarine::TessarineResource::BakedSurfaceNet net;
        net.m_gridSize[0] = net.m_gridSize[1] = net.m_gridSize[2] = 32;
        net.m_largestFrame = int32_t(cells.size());
        Tessarine::TessarineResource::SurfaceNetMesher cpu;
        cpu.Allocate(net);
        ASSERT_TRUE(cpu.Mesh(cells.data(), uint32_t(cells.size())));
        std::vector<McTriangleKey> cpuKeys;
        for (uint32_t t = 0; t < cpu.m_numTriangles; ++t)
            cpuKeys.push_back(McRotated({cellKeys[cpu.m_triangles[t * 3]], cellKeys[cpu.m_triangles[t * 3 + 1]],
                                         cellKeys[cpu.m_triangles[t * 3 + 2]]}));
        // The comparison below goes element by element, so both lists must be in the same order.
        std::sort(cpuKeys.begin(), cpuKeys.end());
        EXPECT_EQ(keys, cpuKeys);

        // Relaxed twice: each vertex moved towards its face neighbours.
        mesher.m_relaxIterations = 2;
        mesher.GenerateMarchingCubesGeometry(0.0f, m_context.get(), volume.Get(), nullptr);
        const McMesh relaxed = ReadMesh(mesher);
        const auto relaxedReference = McSurfaceNetVertices(c.volume, 2);
        ASSERT_EQ(relaxed.vertexCount, relaxedReference.size());
        // Each relaxed vertex where the reference puts one (searched among
        // the reference vertices of the cells around it).
        std::map<McVertexKey, std::vector<std::array<float, 4>>> buckets;
        // Filed under the cell each vertex lies in after relaxing, not the one it came from;
        // several can share a cell, hence a list.
        for (const auto& [cell, p] : relaxedReference) buckets[McCellOf(p.data(), 1.0f)].push_back(p);
        int far = 0;
        for (const auto& p : relaxed.positions) {
            const McVertexKey at = McCellOf(p.data(), 32.0f);
            float best = 1e9f, bestW = -1.0f;
            for (int k = 0; k < 27; ++k) {
                // k counts through the 3x3x3 block around the vertex: k = 5 gives the offset (1,
                // 0, -1). Neighbours are needed because a tiny rounding difference at a cell face
                // can put the two positions in different cells.
                const McVertexKey near{at[0] + k % 3 - 1, at[1] + (k / 3) % 3 - 1, at[2] + k / 9 - 1, 0};
                auto found = buckets.find(near);
                if (found == buckets.end()) continue;
                for (const auto& q : found->second) {
                    const float d = std::max({std::fabs(q[0] - p[0] * 32.0f), std::fabs(q[1] - p[1] * 32.0f),
                                              std::fabs(q[2] - p[2] * 32.0f)});
                    if (d < best) {
                        best = d;
                        bestW = q[3];
                    }
                }
            }
            // With no candidate nearby, best is still 1e9 and the vertex fails; a close one must
            // also carry the same configuration.
            if ((best > 1e-4f || bestW != p[3]) && far++ < 5)
                ADD_FAILURE() << "relaxed vertex " << p[0] * 32.0f << " " << p[1] * 32.0f << " " << p[2] * 32.0f
                              << " is " << best << " from the reference";
        }
    }
}

} // namespace
