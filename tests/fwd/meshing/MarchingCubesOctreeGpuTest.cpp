// Surface nets over a sparse octree's last level against the dense ones of
// the same samples: an octree that splits every cell near the surface
// gives the dense mesh (vertices, relaxation, quads), each vertex takes its
// cell's packed colour, and an octree of no levels meshes nothing.

#include "MarchingCubesTestSupport.h"

using namespace TessTest;

namespace {

class MarchingCubesOctreeGpuTest : public MarchingCubesGpuFixture {};

// An octree of the field (finest-grid units) as the root lays it out:
// level 0 of 16^3 cells first, then each level's children in the order
// they were split; coarse cells hold the distance at their centre, the
// last level's at their corner with a packed colour; a cell splits when
// the surface may come within two finest cells of it.
struct OctreeBuild {
    std::vector<std::array<uint32_t, 4>> records;
    std::array<uint32_t, 4> level{0, 0, 0, 0};

    OctreeBuild(int32_t levels, const std::function<float(float, float, float)>& f)
    {
        constexpr uint32_t kNone = 0xFFFFFFFFu;
        auto bits = [](float v) {
            uint32_t u;
            std::memcpy(&u, &v, 4);
            return u;
        };
        std::vector<uint32_t> current;
        for (uint32_t z = 0; z < 16; ++z)
            for (uint32_t y = 0; y < 16; ++y)
                for (uint32_t x = 0; x < 16; ++x) {
                    records.push_back({x | y << 16, z, 0, kNone});
                    current.push_back(uint32_t(records.size() - 1));
                }
        for (int32_t l = 0; l <= levels; ++l) {
            const float size = float(1 << (levels - l));
            std::vector<uint32_t> next;
            const uint32_t first = uint32_t(records.size());
            for (uint32_t r : current) {
                auto& rec = records[r];
                const float c[3] = {float(rec[0] & 0xFFFF), float(rec[0] >> 16), float(rec[1])};
                if (l == levels) {
                    rec[2] = bits(f(c[0], c[1], c[2]));
                    rec[3] = (rec[0] & 0xFF) | (rec[0] >> 16 & 0xFF) << 8 | (rec[1] & 0xFF) << 16 | 0xFF000000u;
                    continue;
                }
                const float d = f((c[0] + 0.5f) * size, (c[1] + 0.5f) * size, (c[2] + 0.5f) * size);
                rec[2] = bits(d);
                if (!(std::fabs(d) < 0.87f * size + 2.0f)) continue;
                rec[3] = uint32_t(records.size());
                const uint32_t cx = rec[0] & 0xFFFF, cy = rec[0] >> 16, cz = rec[1];
                for (uint32_t i = 0; i < 8; ++i) {
                    records.push_back({(2 * cx + (i & 1)) | (2 * cy + ((i >> 1) & 1)) << 16, 2 * cz + ((i >> 2) & 1),
                                       0, kNone});
                    next.push_back(uint32_t(records.size() - 1));
                }
            }
            if (l == levels) break;
            if (l == levels - 1) level = {first, uint32_t(next.size()), 0, uint32_t(records.size())};
            current = next;
        }
    }
};

TEST_F(MarchingCubesOctreeGpuTest, SphereMatchesItsDenseMesh)
{
    const float centre = 15.5f + 0.17f, radius = 9.6f;
    auto field = [=](float x, float y, float z) {
        float s = std::sqrt((x - centre) * (x - centre) + (y - centre) * (y - centre) + (z - centre) * (z - centre))
                  - radius;
        if (std::fabs(s) < 1e-3f) s = s < 0.0f ? -1e-3f : 1e-3f;
        return s;
    };
    const McVolume dense = McFill(32, field);
    const OctreeBuild octree(1, field);
    ASSERT_GT(octree.level[1], 0u);
    ASSERT_LT(octree.level[1], 32u * 32 * 32 / 2) << "the octree should be sparse";

    Tessarine::Core::Ref<D3D11::StructuredBuffer> records(new D3D11::StructuredBuffer());
    ASSERT_TRUE(records->Create(uint32_t(octree.records.size()), 16, false, false, octree.records.data()));
    Tessarine::Core::Ref<D3D11::StructuredBuffer> level(new D3D11::StructuredBuffer());
    ASSERT_TRUE(level->Create(1, 16, false, false, octree.level.data()));
    Tessarine::Core::Ref<D3D11::DrawIndirectArgumentBuffer> dispatch(new D3D11::DrawIndirectArgumentBuffer());
    const uint32_t words[4] = {(octree.level[1] + 63) / 64, 1, 1, 0};
    ASSERT_TRUE(dispatch->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch, words));

    auto volume = MakeVolume(dense);
    for (int32_t relax : {0, 2}) {
        SCOPED_TRACE(relax);
        Fwd::MarchingCubesMesher sparse, full;
        sparse.m_relaxIterations = full.m_relaxIterations = relax;
        full.m_method = Fwd::MarchingCubesMesher::kSurfaceNets;
        full.GenerateMarchingCubesGeometry(0.0f, m_context.get(), volume.Get(), nullptr);
        sparse.GenerateGeometrySurfaceNetsOctree(m_context.get(), records.Get(), dispatch.Get(), level.Get(), 1, 0.0f);
        EXPECT_EQ(sparse.GetGridWidth(), 32u);
        const McMesh a = ReadMesh(sparse), b = ReadMesh(full);
        ASSERT_GT(b.vertexCount, 0u);
        ASSERT_EQ(a.vertexCount, b.vertexCount);
        ASSERT_EQ(a.triangleCount, b.triangleCount);
        const auto reference = McSurfaceNetVertices(dense, relax);
        if (relax == 0) {
            for (uint32_t v = 0; v < a.vertexCount; ++v) {
                const McVertexKey cell = McCellOf(a.positions[v].data(), 32.0f);
                const auto& expected = reference.at(cell);
                for (int k = 0; k < 3; ++k) EXPECT_NEAR(a.positions[v][k] * 32.0f, expected[k], 1e-4f);
                // The colour of the vertex's last-level cell.
                EXPECT_EQ(a.colours[v], uint32_t(cell[0]) | uint32_t(cell[1]) << 8 | uint32_t(cell[2]) << 16
                                                | 0xFF000000u);
            }
            auto byCell = [](const float* p) { return McCellOf(p, 32.0f); };
            EXPECT_EQ(TriangleKeys(a, byCell), TriangleKeys(b, byCell));
        } else {
            // The same relaxed positions as the dense mesh, as sets.
            auto sorted = [](const McMesh& m) {
                std::vector<std::array<float, 3>> p;
                for (const auto& q : m.positions) p.push_back({q[0], q[1], q[2]});
                std::sort(p.begin(), p.end());
                return p;
            };
            const auto pa = sorted(a), pb = sorted(b);
            for (size_t i = 0; i < pa.size(); ++i)
                for (int k = 0; k < 3; ++k) ASSERT_NEAR(pa[i][k], pb[i][k], 1e-5f) << i;
        }
    }

    // No levels below level 0: no last-level cells, nothing meshed.
    const std::array<uint32_t, 4> none{4096, 0, 0, 4096};
    Tessarine::Core::Ref<D3D11::StructuredBuffer> empty(new D3D11::StructuredBuffer());
    ASSERT_TRUE(empty->Create(1, 16, false, false, none.data()));
    const uint32_t zero[4] = {0, 1, 1, 0};
    Tessarine::Core::Ref<D3D11::DrawIndirectArgumentBuffer> nothing(new D3D11::DrawIndirectArgumentBuffer());
    ASSERT_TRUE(nothing->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch, zero));
    Fwd::MarchingCubesMesher flat;
    flat.GenerateGeometrySurfaceNetsOctree(m_context.get(), records.Get(), nothing.Get(), empty.Get(), 0, 0.0f);
    const McMesh m = ReadMesh(flat);
    EXPECT_EQ(m.vertexCount, 0u);
    EXPECT_EQ(m.triangleCount, 0u);
}

} // namespace
