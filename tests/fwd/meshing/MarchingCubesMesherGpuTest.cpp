// The GPU mesher's extraction against CPU marching cubes over the same
// samples and table: the same vertices on the same edges, the same
// triangles with the same winding, closed surfaces, the indirect arguments
// of the counts, colours from the colour volume, and counts that never pass
// the capacities of a grid that crosses everywhere.

#include "MarchingCubesTestSupport.h"

#include "fwd/render/BaseShader.h"
#include "fwd/render/ShaderInclude.h"

#include <set>

using namespace TessTest;

namespace {

class MarchingCubesMesherGpuTest : public MarchingCubesGpuFixture {};

TEST_F(MarchingCubesMesherGpuTest, ShapesMatchTheCpuReference)
{
    const struct {
        const char* name;
        McVolume volume;
    } cases[] = {{"sphere", McSphere(32)},
                 {"torus", McTorus(32)},
                 {"box minus sphere", McBoxMinusSphere(32)},
                 // Not a multiple of the 4 x 4 x 4 groups: the dispatch rounds up.
                 {"sphere at 18", McSphere(18)}};
    Fwd::MarchingCubesMesher mesher;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const float n = float(c.volume.w);
        auto volume = MakeVolume(c.volume);
        mesher.GenerateMarchingCubesGeometry(0.0f, m_context.get(), volume.Get(), nullptr);
        const McMesh mesh = ReadMesh(mesher);
        const McReference reference(c.volume);
        ASSERT_EQ(mesh.vertexCount, reference.vertices.size());
        ASSERT_EQ(mesh.triangleCount, reference.triangles.size());

        // Each vertex on its edge, where the reference puts it.
        std::set<McVertexKey> seen;
        for (const auto& p : mesh.positions) {
            const McVertexKey key = McEdgeOf(p.data(), n);
            auto found = reference.vertices.find(key);
            ASSERT_NE(found, reference.vertices.end());
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k] * n, found->second[k], 1e-4f);
            EXPECT_EQ(p[3], 1.0f);
            EXPECT_TRUE(seen.insert(key).second) << "two vertices on one edge";
        }
        const auto keys = TriangleKeys(mesh, [n](const float* p) { return McEdgeOf(p, n); });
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

// Grids of unequal sides, some a multiple of 4, with the surface cut by the
// grid's faces and the target off 0: points past the grid read 0, so at the
// far faces the surface closes on the cells that reach past the grid, and
// a crossing in a block of points whose own points all lie on one side is
// found from its neighbours'. Each mesh is the CPU reference's.
TEST_F(MarchingCubesMesherGpuTest, UnequalCutGridsMatchTheCpuReference)
{
    const auto fill = [](int32_t w, int32_t h, int32_t d, float cx, float cy, float cz, float r) {
        McVolume v;
        v.w = w, v.h = h, v.d = d;
        for (int32_t z = 0; z < d; ++z)
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    const float dx = float(x) - cx, dy = float(y) - cy, dz = float(z) - cz;
                    v.values.push_back(std::sqrt(dx * dx + dy * dy + dz * dz) - r);
                }
        return v;
    };
    // Scattered points below the target (one in twenty, from a fixed
    // generator) among points above: every side of every point is its own,
    // whichever word of the sign pass holds it.
    const auto scatter = [](int32_t w, int32_t h, int32_t d) {
        McVolume v;
        v.w = w, v.h = h, v.d = d;
        uint32_t state = 12345u;
        for (int32_t i = 0; i < w * h * d; ++i) {
            state = state * 1664525u + 1013904223u;
            const float u = float(state >> 8) / 16777216.0f;
            v.values.push_back(u < 0.05f ? -0.5f - u : 0.25f + u);
        }
        return v;
    };
    const struct {
        const char* name;
        McVolume volume;
        float target;
    } cases[] = {
        // Outside the grid counts as below 0.5: every far face is crossed.
        {"28 x 12 x 14, a sphere inside, target 0.5", fill(28, 12, 14, 6.3f, 5.6f, 6.2f, 3.27f), 0.5f},
        // The sphere fills the far corner: 0 past the grid is above -0.5.
        {"12 x 19 x 8, a sphere past the far corner, target -0.5", fill(12, 19, 8, 11.4f, 18.1f, 7.3f, 9.2f), -0.5f},
        // A small sphere across the last, partial blocks of points, the rest
        // of the grid on one side.
        {"18 x 6 x 11, a small sphere near the far corner", fill(18, 6, 11, 15.4f, 3.6f, 8.3f, 1.3f), 0.0f},
        // 17 and 9 points along x: runs of eight and one point over. The
        // target lies below 0, so that no vertex sits on a far face.
        {"17 x 10 x 9, scattered points below, target -0.1", scatter(17, 10, 9), -0.1f},
        {"9 x 13 x 6, scattered points below, target -0.2", scatter(9, 13, 6), -0.2f},
    };
    Fwd::MarchingCubesMesher mesher;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const McVolume& v = c.volume;
        auto volume = MakeVolume(v);
        mesher.GenerateMarchingCubesGeometry(c.target, m_context.get(), volume.Get(), nullptr);
        const McMesh mesh = ReadMesh(mesher);
        const McReference reference(v, c.target);
        ASSERT_FALSE(reference.triangles.empty());
        // Within the capacities (3 n / 8 vertices), so that every one is compared.
        ASSERT_LE(reference.vertices.size() * 8, size_t(3) * v.w * v.h * v.d);
        ASSERT_EQ(mesh.vertexCount, reference.vertices.size());
        ASSERT_EQ(mesh.triangleCount, reference.triangles.size());
        const auto name = [&v](const float* p) {
            const float q[3] = {p[0] * float(v.w), p[1] * float(v.h), p[2] * float(v.d)};
            return McEdgeOf(q, 1.0f);
        };
        for (const auto& p : mesh.positions) {
            auto found = reference.vertices.find(name(p.data()));
            ASSERT_NE(found, reference.vertices.end());
            EXPECT_NEAR(p[0] * float(v.w), found->second[0], 1e-4f);
            EXPECT_NEAR(p[1] * float(v.h), found->second[1], 1e-4f);
            EXPECT_NEAR(p[2] * float(v.d), found->second[2], 1e-4f);
        }
        EXPECT_EQ(TriangleKeys(mesh, name), reference.TriangleKeys());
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

namespace {

// The shared lookup textures as the kernels read them: the triangle table's
// rows (five-triangle rows fill texels 0-4 and 0-14), the counts, the edges'
// lower corners and axes, and the surface-net corner pairs and edge masks.
TEST_F(MarchingCubesMesherGpuTest, LookupTexturesHoldTheTables)
{
    Fwd::MarchingCubesMesher mesher;
    auto read = [&](D3D11::Texture* texture) {
        const auto bytes = texture ? ReadTexture(m_device->GetDevice(), Context(), texture->GetTexture())
                                   : std::vector<uint8_t>();
        return bytes;
    };
    auto word = [](const std::vector<uint8_t>& bytes, size_t i) {
        uint32_t w = 0;
        if (i * 4 + 4 <= bytes.size()) std::memcpy(&w, &bytes[i * 4], 4);
        return w;
    };
    const auto edges = read(Fwd::MarchingCubesMesher::GetTriangleEdgeTexture());
    const auto counts = read(Fwd::MarchingCubesMesher::GetTriangleCountTexture());
    const auto lookup = read(Fwd::MarchingCubesMesher::GetEdgeLookupTexture());
    const auto pairs = read(Fwd::MarchingCubesMesher::GetSurfaceNetCornerPairTexture());
    const auto masks = read(Fwd::MarchingCubesMesher::GetSurfaceNetEdgeMaskTexture());
    ASSERT_EQ(edges.size(), 8u * 256 * 4);
    ASSERT_EQ(counts.size(), 256u);
    ASSERT_EQ(lookup.size(), 16u * 256 * 4);
    ASSERT_EQ(pairs.size(), 24u * 4);
    ASSERT_EQ(masks.size(), 256u * 4);

    static const int32_t corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                         {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    static const int32_t edgeCorners[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                               {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    const auto& table = Fwd::MarchingCubesMesher::TriangleTable();
    int fiveTriangleRows = 0;
    for (int c = 0; c < 256; ++c) {
        int n = 0;
        while (n < 5 && table[c][n * 3] >= 0) ++n;
        fiveTriangleRows += n == 5;
        ASSERT_EQ(counts[c], n) << c;
        for (int t = 0; t < 8; ++t) {
            const uint32_t expected = t < n ? uint32_t(table[c][t * 3]) | uint32_t(table[c][t * 3 + 1]) << 8
                                                      | uint32_t(table[c][t * 3 + 2]) << 16
                                            : 0u;
            ASSERT_EQ(word(edges, size_t(c) * 8 + t), expected) << c << " " << t;
        }
        for (int k = 0; k < 16; ++k) {
            uint32_t expected = 0;
            if (k < n * 3) {
                const int32_t* a = corner[edgeCorners[table[c][k]][0]];
                const int32_t* b = corner[edgeCorners[table[c][k]][1]];
                int axis = 0;
                for (int i = 0; i < 3; ++i)
                    if (a[i] != b[i]) axis = i;
                const int32_t* low = a[axis] < b[axis] ? a : b;
                expected = uint32_t(low[0]) | uint32_t(low[1]) << 8 | uint32_t(low[2]) << 16 | uint32_t(axis) << 24;
            }
            ASSERT_EQ(word(lookup, size_t(c) * 16 + k), expected) << c << " " << k;
        }
    }
    EXPECT_GT(fiveTriangleRows, 0);
    const uint32_t expectedPairs[24] = {0, 1, 0, 2, 0, 4, 1, 3, 1, 5, 2, 3, 2, 6, 3, 7, 4, 5, 4, 6, 5, 7, 6, 7};
    for (int i = 0; i < 24; ++i) EXPECT_EQ(word(pairs, i), expectedPairs[i]) << i;
    // Only corner (0, 0, 0) inside: the three edges leaving it.
    EXPECT_EQ(word(masks, 1), 0x7u);
    EXPECT_EQ(word(masks, 0), 0u);
    EXPECT_EQ(word(masks, 255), 0u);
    const auto& cpuMasks = Tessarine::TessarineResource::SurfaceNetMesher::EdgeMasks();
    for (int c = 0; c < 256; ++c) ASSERT_EQ(word(masks, c), cpuMasks[c]) << c;
}

} // namespace

namespace {

// Drawn through the index buffer from the indirect arguments, a sphere of
// radius 0.3 covers its disk; pass types whose technique the effect lacks
// draw nothing.
TEST_F(MarchingCubesMesherGpuTest, RenderGeometryDrawsTheIndexedMesh)
{
    Fwd::ShaderInclude include;
    Tessarine::Core::Ref<Fwd::BaseShader> effect(new Fwd::BaseShader());
    const std::string source = ReadTestData("meshing/marching-cubes-draw.fx");
    ASSERT_TRUE(effect->CreateFromSource("marching-cubes-draw.fx", source.c_str(), source.size(), &include, nullptr,
                                         0))
            << effect->GetErrors();
    auto volume = MakeVolume(McSphere(32));
    Fwd::MarchingCubesMesher mesher;
    mesher.GenerateMarchingCubesGeometry(0.0f, m_context.get(), volume.Get(), nullptr);
    mesher.GenerateIndexBuffer();
    Bind(m_target.Get());
    const float black[4] = {0, 0, 0, 0};
    Context()->ClearRenderTargetView(m_target->GetView(), black);
    EXPECT_EQ(mesher.RenderGeometry(m_context.get(), effect.Get(), volume.Get(), 0.0f, 3, 1.0f), nullptr);
    EXPECT_EQ(mesher.RenderGeometry(m_context.get(), effect.Get(), volume.Get(), 0.0f, -12, 1.0f), nullptr);
    EXPECT_EQ(mesher.RenderGeometry(m_context.get(), effect.Get(), volume.Get(), 0.0f, 0, 1.0f),
              mesher.GetTriangleGeometry());
    const auto pixels = ReadPixels();
    size_t white = 0;
    for (const auto& p : pixels) white += p.r == 255 && p.g == 255 && p.b == 255;
    const double disk = 3.14159265 * (0.3 * kSize) * (0.3 * kSize);
    EXPECT_NEAR(double(white), disk, 0.05 * disk);
    // The disk's centre (the sphere sits at 0.5 + 0.17 / 32 of the grid).
    EXPECT_EQ(Pixel(pixels, kSize / 2, kSize / 2).r, 255);
    EXPECT_EQ(Pixel(pixels, 2, 2).r, 0);
}

} // namespace

namespace {

// Pass type -15 copies each triangle into the scene-triangle buffer of ray
// tracing at the given offset: transformed corners, the material, the
// triangle's index, colours and packed normals, the object; nothing past
// the buffer's end.
TEST_F(MarchingCubesMesherGpuTest, SceneTriangleCopyWritesOneRecordPerTriangle)
{
    auto volume = MakeVolume(McSphere(16));
    Fwd::MarchingCubesMesher mesher;
    mesher.GenerateMarchingCubesGeometry(0.0f, m_context.get(), volume.Get(), nullptr);
    mesher.GenerateNormals();
    const McMesh mesh = ReadMesh(mesher);
    ASSERT_GT(mesh.triangleCount, 10u);
    constexpr uint32_t kOffset = 3;
    // Room for all but the last triangle.
    Tessarine::Core::Ref<D3D11::StructuredBuffer> scene(new D3D11::StructuredBuffer());
    ASSERT_TRUE(scene->Create(kOffset + mesh.triangleCount - 1, 96, false, true, nullptr));
    scene->ClearUnorderedAccessView(0xDEADBEEFu);
    // The capture's buffer, offset, material and object come from the context.
    m_context->m_sceneTriangles = scene.Get();
    m_context->m_sceneTriangleIndexOffset = kOffset;
    m_context->m_drawSettings.m_materialIndex = 7;
    m_context->m_objectIndex = 11;
    // Grid units doubled.
    m_context->m_worldViewProjection.SetIdentity();
    for (int i = 0; i < 3; ++i) m_context->m_worldViewProjection.m[i][i] = 2.0f;
    EXPECT_EQ(mesher.RenderGeometry(m_context.get(), nullptr, volume.Get(), 0.0f, -15, 1.0f), nullptr);
    m_context->m_sceneTriangles = nullptr;
    const auto words = Read<uint32_t>(scene->GetBuffer());
    ASSERT_EQ(words.size(), size_t(kOffset + mesh.triangleCount - 1) * 24);
    EXPECT_EQ(words[0], 0xDEADBEEFu) << "records before the offset stay";
    for (uint32_t t = 0; t + 1 < mesh.triangleCount; ++t) {
        const uint32_t* r = &words[size_t(kOffset + t) * 24];
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) {
                float f;
                std::memcpy(&f, &r[j * 3 + k], 4);
                ASSERT_NEAR(f, 2.0f * mesh.positions[mesh.triangles[t][j]][k], 1e-6f) << t;
            }
        EXPECT_EQ(r[15], 7u);
        EXPECT_EQ(r[16], t);
        EXPECT_EQ(r[17], 0xFFFFFFFFu);
        EXPECT_EQ(r[23], 11u);
        for (int j = 20; j < 23; ++j) EXPECT_LT(r[j], 1u << 24) << t;
    }
}

} // namespace

