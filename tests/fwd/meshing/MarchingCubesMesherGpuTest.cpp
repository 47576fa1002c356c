// The GPU mesher's extraction against CPU marching cubes over the same
// samples and table: the same vertices on the same edges, the same
// triangles with the same winding, closed surfaces, the indirect arguments
// of the counts, colours from the colour volume, and counts that never pass
// the capacities of a grid that crosses everywhere.

#include "MarchingCubesTestSupport.h"

#include <set>

using namespace TessTest;

namespace {

class MarchingCubesMesherGpuTest : public MarchingCubesGpuFixture {};

TEST_F(MarchingCubesMesherGpuTest, ShapesMatchTheCpuReference)
{
    const struct {
        const char* name;
        McVolume volume;
    } cases[] = {{"sphere", McSphere(32)}, {"torus", McTorus(32)}, {"box minus sphere", McBoxMinusSphere(32)}};
    Fwd::MarchingCubesMesher mesher;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto volume = MakeVolume(c.volume);
        mesher.GenerateMarchingCubesGeometry(0.0f, m_context.get(), volume.Get(), nullptr);
        const McMesh mesh = ReadMesh(mesher);
        const McReference reference(c.volume);
        ASSERT_EQ(mesh.vertexCount, reference.vertices.size());
        ASSERT_EQ(mesh.triangleCount, reference.triangles.size());

        // Each vertex on its edge, where the reference puts it.
        std::set<McVertexKey> seen;
        for (const auto& p : mesh.positions) {
            const McVertexKey key = McEdgeOf(p.data(), 32.0f);
            auto found = reference.vertices.find(key);
            ASSERT_NE(found, reference.vertices.end());
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k] * 32.0f, found->second[k], 1e-4f);
            EXPECT_EQ(p[3], 1.0f);
            EXPECT_TRUE(seen.insert(key).second) << "two vertices on one edge";
        }
        const auto keys = TriangleKeys(mesh, [](const float* p) { return McEdgeOf(p, 32.0f); });
        EXPECT_EQ(keys, reference.TriangleKeys());
        EXPECT_TRUE(McIsClosed(keys));

        // Arguments from the counts; no colour volume gives white.
        const uint32_t v = mesh.vertexCount, t = mesh.triangleCount;
        EXPECT_EQ(Words(mesher.GetVertexDispatchArguments()), (std::vector<uint32_t>{(v + 63) / 64, 1, 1, 0}));
        EXPECT_EQ(Words(mesher.GetTriangleDispatchArguments()), (std::vector<uint32_t>{(t + 63) / 64, 1, 1, 0}));
        const auto draw = Words(mesher.GetIndexDrawArguments());
        ASSERT_GE(draw.size(), 5u);
        EXPECT_EQ(std::vector<uint32_t>(draw.begin(), draw.begin() + 5), (std::vector<uint32_t>{3 * t, 1, 0, 0, 0}));
        ASSERT_EQ(mesh.colours.size(), size_t(v));
        EXPECT_EQ(std::count(mesh.colours.begin(), mesh.colours.end(), 0xFFFFFFFFu), ptrdiff_t(v));
    }
}

// Colours sampled (filtered) from the colour volume at each vertex, packed
// r | g << 8 | b << 16 | a << 24; the index buffer holds the triangle list.
TEST_F(MarchingCubesMesherGpuTest, ColoursAndIndexBufferFollowTheMesh)
{
    const McVolume sphere = McSphere(16);
    auto volume = MakeVolume(sphere);
    // Red rises along x (a linear ramp survives filtering exactly).
    auto colours = MakeColourVolume(16, [](int x, int, int) {
        return std::array<float, 4>{float(x) / 15.0f, 0.5f, 0.25f, 1.0f};
    });
    Fwd::MarchingCubesMesher mesher;
    mesher.GenerateMarchingCubesGeometry(0.0f, m_context.get(), volume.Get(), colours.Get());
    mesher.GenerateIndexBuffer();
    const McMesh mesh = ReadMesh(mesher);
    ASSERT_GT(mesh.vertexCount, 0u);
    ASSERT_EQ(mesh.colours.size(), size_t(mesh.vertexCount));
    for (uint32_t i = 0; i < mesh.vertexCount; ++i) {
        // Texture coordinate u = x / 16 lands between texel centres (i + 0.5) / 16.
        const float u = mesh.positions[i][0] * 16.0f - 0.5f;
        const float red = std::clamp(u, 0.0f, 15.0f) / 15.0f;
        const uint32_t c = mesh.colours[i];
        EXPECT_NEAR(float(c & 0xFF), std::floor(red * 255.0f), 1.0f) << i;
        EXPECT_EQ((c >> 8) & 0xFF, 127u);
        EXPECT_EQ((c >> 16) & 0xFF, 63u);
        EXPECT_EQ(c >> 24, 255u);
    }
    ASSERT_NE(mesher.GetIndexBuffer(), nullptr);
    const auto indices = Read<uint32_t>(mesher.GetIndexBuffer()->GetIndexBuffer());
    ASSERT_GE(indices.size(), size_t(mesh.triangleCount) * 3);
    for (uint32_t t = 0; t < mesh.triangleCount; ++t)
        for (int j = 0; j < 3; ++j) ASSERT_EQ(indices[t * 3 + j], mesh.triangles[t][j]);
}

// A field that changes sign between every pair of neighbouring points
// crosses far more edges than the capacities hold: the counts, arguments
// and every stored index stay within the buffers.
TEST_F(MarchingCubesMesherGpuTest, CountsStopAtTheCapacities)
{
    const McVolume checker = McFill(16, [](float x, float y, float z) {
        return (int(x + y + z) & 1) ? 1.0f : -1.0f;
    });
    auto volume = MakeVolume(checker);
    for (int32_t method : {Fwd::MarchingCubesMesher::kMarchingCubes, Fwd::MarchingCubesMesher::kSurfaceNets}) {
        SCOPED_TRACE(method);
        Fwd::MarchingCubesMesher mesher;
        mesher.m_method = method;
        mesher.GenerateMarchingCubesGeometry(0.0f, m_context.get(), volume.Get(), nullptr);
        const McMesh mesh = ReadMesh(mesher);
        const uint32_t n = 16 * 16 * 16;
        const uint32_t vertexCapacity = method == 0 ? 3 * n / 8 : 3 * n / 16;
        const uint32_t triangleCapacity = method == 0 ? 2 * n : n / 4;
        EXPECT_EQ(mesh.vertexCount, vertexCapacity);
        EXPECT_LE(mesh.triangleCount, triangleCapacity);
        EXPECT_EQ(Words(mesher.GetVertexDispatchArguments())[0], vertexCapacity / 64);
        EXPECT_LE(Words(mesher.GetTriangleDispatchArguments())[0], (triangleCapacity + 63) / 64);
        for (const auto& t : mesh.triangles)
            for (uint32_t i : t) ASSERT_LT(i, mesh.vertexCount);
        const auto connected = Read<uint32_t>(mesher.GetConnectedVertices()->GetBuffer());
        for (uint32_t v = 0; v < mesh.vertexCount; ++v) {
            ASSERT_LE(connected[v * 16], 15u);
            for (uint32_t k = 1; k <= connected[v * 16]; ++k) ASSERT_LT(connected[v * 16 + k], mesh.vertexCount);
        }
    }
}

} // namespace
