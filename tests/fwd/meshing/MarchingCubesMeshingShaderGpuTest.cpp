// The marching-cubes root's drawing effect on its own and through the
// mesher: curved point-normal triangles (an octahedron with radial normals
// bulges towards its sphere, flat shading keeps it flat, factors below 1
// tessellate as 1), the deep-pixel passes (every pixel of a closed sphere
// counts two surfaces, whose view depths and normals land in the pixel's
// list), and what the root's lighting job hands a lighting effect: the
// frame's G-buffer, its material records and the field of the frame.

#include "MarchingCubesTestSupport.h"
#include "MeshingTestSupport.h"

#include "d3d11/DepthStencil.h"
#include "fwd/meshing/MarchingCubesMeshingNode.h"
#include "fwd/meshingbase/MeshingPassSupport.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderPass.h"
#include "fwd/render/ShaderInclude.h"

#include <cmath>

using namespace TessTest;

namespace {

constexpr uint32_t kMcsMaterialRecords = 256;
constexpr uint32_t kMcsMaterialRecordSize = 144;

// The point of the cubic edge curve from a to b (unit radial normals at
// both ends) of a point-normal triangle at t.
std::array<float, 2> McsEdgeCurve(const std::array<float, 2>& a, const std::array<float, 2>& b, float t)
{
    // b210 = (2a + b - dot(b - a, na) na) / 3 with na = a (unit radial).
    const float wa = (b[0] - a[0]) * a[0] + (b[1] - a[1]) * a[1];
    const float wb = (a[0] - b[0]) * b[0] + (a[1] - b[1]) * b[1];
    std::array<float, 2> p{};
    for (int k = 0; k < 2; ++k) {
        const float c1 = (2.0f * a[k] + b[k] - wa * a[k]) / 3.0f;
        const float c2 = (2.0f * b[k] + a[k] - wb * b[k]) / 3.0f;
        const float s = 1.0f - t;
        p[k] = a[k] * s * s * s + 3.0f * c1 * s * s * t + 3.0f * c2 * s * t * t + b[k] * t * t * t;
    }
    return p;
}

// The octahedron's equator seen down z, each equator edge a polyline of
// the given segments along its curve (0: straight), scaled by the radius.
std::vector<std::array<float, 2>> McsOutline(int segments, float radius)
{
    const std::array<float, 2> corners[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    std::vector<std::array<float, 2>> outline;
    for (int e = 0; e < 4; ++e)
        for (int s = 0; s < std::max(segments, 1); ++s) {
            const auto p = segments ? McsEdgeCurve(corners[e], corners[(e + 1) % 4], float(s) / float(segments))
                                    : corners[e];
            outline.push_back({p[0] * radius, p[1] * radius});
        }
    return outline;
}

// The pixels of a size x size target over -1..1 (y up) whose centres lie
// inside the outline (convex, around the origin).
size_t McsPixelsInside(const std::vector<std::array<float, 2>>& outline, uint32_t size)
{
    size_t inside = 0;
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const float px = (float(x) + 0.5f) / float(size) * 2.0f - 1.0f;
            const float py = 1.0f - (float(y) + 0.5f) / float(size) * 2.0f;
            bool in = true;
            for (size_t i = 0; i < outline.size() && in; ++i) {
                const auto& a = outline[i];
                const auto& b = outline[(i + 1) % outline.size()];
                in = (b[0] - a[0]) * (py - a[1]) - (b[1] - a[1]) * (px - a[0]) >= 0.0f;
            }
            inside += in;
        }
    return inside;
}

class MarchingCubesMeshingShaderGpuTest : public MarchingCubesGpuFixture {
protected:
    void SetUp() override
    {
        MarchingCubesGpuFixture::SetUp();
        m_shader = Fwd::BaseShader::CreateFromEmbedded("MarchingCubesMeshingShader.fx");
        ASSERT_TRUE(m_shader);
        std::vector<uint8_t> zeros(size_t(kMcsMaterialRecords) * kMcsMaterialRecordSize, 0);
        m_materials.Reset(new D3D11::StructuredBuffer());
        ASSERT_TRUE(m_materials->Create(kMcsMaterialRecords, kMcsMaterialRecordSize, false, false, zeros.data()));
        m_shader->SetStructuredBuffer("MATERIALPARAMETERSBUFFER", m_materials.Get());
    }

    // White, over the fixture's orthographic camera (x, y in -1..1, depth
    // z / 10), straight into the target.
    void BeginDirectDraw()
    {
        BeginFrame({0}, kMcsBlack);
        for (float& c : m_context->m_materialState.m_colour) c = 1.0f;
        m_context->m_materialState.m_normalSmoothing = 1.0f;
        Bind(m_target.Get());
    }
    void TearDown() override
    {
        m_shader.Reset();
        m_materials.Reset();
        MarchingCubesGpuFixture::TearDown();
    }

    // World = scale, then z moved to 5 (depth 0.5).
    void PlaceWorld(float scale, float offset)
    {
        m_context->m_world.SetIdentity();
        for (int i = 0; i < 3; ++i) m_context->m_world.m[i][i] = scale;
        for (int i = 0; i < 2; ++i) m_context->m_world.m[3][i] = offset;
        m_context->m_world.m[3][2] = 5.0f + offset;
        m_context->UpdateWorldMatrices();
    }

    size_t CoveredPixels()
    {
        size_t covered = 0;
        for (const Rgba& p : ReadPixels()) covered += p.r > 128;
        return covered;
    }

    static constexpr float kMcsBlack[4] = {0, 0, 0, 0};
    Tessarine::Core::Ref<Fwd::BaseShader> m_shader;
    Tessarine::Core::Ref<D3D11::StructuredBuffer> m_materials;
};

// The eight faces of the unit octahedron, three corners each, normals
// along the corners, drawn as patches.
TEST_F(MarchingCubesMeshingShaderGpuTest, PointNormalTrianglesCurveTowardsTheNormals)
{
    const float axes[6][3] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<float> corners;
    for (int e = 0; e < 4; ++e)
        for (int pole : {4, 5})
            for (int corner : {e, (e + 1) % 4, pole}) corners.insert(corners.end(), {axes[corner][0], axes[corner][1], axes[corner][2], 1.0f});
    Tessarine::Core::Ref<D3D11::StructuredBuffer> positions(new D3D11::StructuredBuffer());
    ASSERT_TRUE(positions->Create(24, 16, false, false, corners.data()));
    std::vector<float> normals = corners;
    for (size_t i = 3; i < normals.size(); i += 4) normals[i] = 0.0f;
    Tessarine::Core::Ref<D3D11::StructuredBuffer> normalBuffer(new D3D11::StructuredBuffer());
    ASSERT_TRUE(normalBuffer->Create(24, 16, false, false, normals.data()));
    Tessarine::Core::Ref<Fwd::BaseGeometry> patches(new Fwd::BaseGeometry());
    patches->m_vertexCount = 24;
    patches->m_primitiveCount = 8;
    patches->m_topology = Tessarine::Platform::Gpu::PRIMITIVE_TOPOLOGY_3_CONTROL_POINT_PATCHLIST;
    m_shader->SetStructuredBuffer("VERTEXPOSITIONBUFFER", positions.Get());
    m_shader->SetStructuredBuffer("VERTEXNORMALBUFFER", normalBuffer.Get());
    ASSERT_TRUE(m_shader->SetTechnique(m_shader->GetTechnique("RenderIndexedGeometryTessellation")));
    BeginDirectDraw();

    constexpr float kRadius = 0.9f;
    const struct {
        const char* name;
        float smoothing, factor;
        int segments; // of each equator edge's curve; 0 straight
    } cases[] = {
            {"flat shading stays flat", 0.0f, 8.0f, 0},
            {"at the smoothing threshold, flat", 0.001f, 8.0f, 0},
            {"curved, factor 16", 1.0f, 16.0f, 16},
            {"factor 1: two segments (even spacing)", 1.0f, 1.0f, 2},
            {"factor below 1 tessellates as 1", 1.0f, 0.25f, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_target->Clear(0, 0, 0, 0);
        PlaceWorld(kRadius, 0.0f);
        m_context->m_materialState.m_normalSmoothing = c.smoothing;
        m_context->m_objectDeformContext.m_maxTessellationFactor = c.factor;
        ASSERT_TRUE(patches->Render(m_context.get(), m_shader.Get()));
        const size_t expected = McsPixelsInside(McsOutline(c.segments, kRadius), kSize);
        // Within the rasteriser's ties along the outline (its lengths apart
        // are hundreds of pixels).
        EXPECT_NEAR(double(CoveredPixels()), double(expected), 16.0);
    }
    // Far apart: the straight diamond, the two-segment and the curved outline.
    EXPECT_GT(McsPixelsInside(McsOutline(2, kRadius), kSize), McsPixelsInside(McsOutline(0, kRadius), kSize) + 300);
    EXPECT_GT(McsPixelsInside(McsOutline(16, kRadius), kSize), McsPixelsInside(McsOutline(2, kRadius), kSize) + 100);
}

// The mesher's sphere drawn through the pass types: tessellated when the
// context asks, the surfaces behind each pixel counted, then listed.
TEST_F(MarchingCubesMeshingShaderGpuTest, TheMeshersSphereTessellatesAndFillsTheDeepPixelLists)
{
    BeginDirectDraw();
    const McVolume sphere = McSphere(24);
    auto volume = MakeVolume(sphere);
    Fwd::MarchingCubesMesher mesher;
    mesher.GenerateMarchingCubesGeometry(0.0f, m_context.get(), volume.Get(), nullptr);
    mesher.GenerateIndexBuffer();
    mesher.GenerateNormals();
    // Grid units 0..1 onto -1..1 (depth 0.4 to 0.6).
    PlaceWorld(2.0f, -1.0f);
    const float n = float(sphere.w);
    const float centre = (0.5f * (n - 1.0f) + 0.17f) / n * 2.0f - 1.0f, radius = 0.3f * 2.0f;
    const double disk = 3.14159265 * radius * radius * double(kSize * kSize) / 4.0;

    // Drawn with and without tessellation: the same disk.
    for (int32_t tessellate : {0, 1}) {
        SCOPED_TRACE(tessellate);
        m_target->Clear(0, 0, 0, 0);
        m_context->m_objectDeformContext.m_tessellation = tessellate;
        m_context->m_objectDeformContext.m_maxTessellationFactor = 4.0f;
        EXPECT_EQ(mesher.RenderGeometry(m_context.get(), m_shader.Get(), volume.Get(), 0.0f, 0, 1.0f),
                  mesher.GetTriangleGeometry());
        EXPECT_NEAR(double(CoveredPixels()), disk, 0.04 * disk);
    }
    m_context->m_objectDeformContext.m_tessellation = 0;

    // Counts: a float target the pass adds one to per surface.
    Tessarine::Core::Ref<D3D11::RenderTarget> counts(new D3D11::RenderTarget());
    ASSERT_TRUE(counts->Create(kSize, kSize, Tessarine::Platform::Gpu::FORMAT_R32_FLOAT, 1));
    counts->Clear(0, 0, 0, 0);
    Bind(counts.Get());
    EXPECT_EQ(mesher.RenderGeometry(m_context.get(), m_shader.Get(), volume.Get(), 0.0f, -9, 1.0f),
              mesher.GetTriangleGeometry());
    const auto countBytes = ReadTexture(m_device->GetDevice(), Context(), counts->GetTexture()->GetTexture());
    ASSERT_EQ(countBytes.size(), size_t(kSize * kSize * 4));
    std::vector<float> perPixel(kSize * kSize);
    std::memcpy(perPixel.data(), countBytes.data(), countBytes.size());
    std::vector<uint32_t> offsets(kSize * kSize);
    uint32_t total = 0, two = 0, odd = 0;
    for (size_t i = 0; i < perPixel.size(); ++i) {
        offsets[i] = total;
        total += uint32_t(perPixel[i]);
        two += perPixel[i] == 2.0f;
        odd += perPixel[i] != 0.0f && perPixel[i] != 2.0f;
    }
    EXPECT_NEAR(double(two), disk, 0.04 * disk);
    EXPECT_LE(odd, 2u) << "a closed surface is met an even number of times";

    // Lists: each pixel's entries from its offset on.
    Tessarine::Core::Ref<D3D11::Texture> offsetTexture(new D3D11::Texture());
    ASSERT_TRUE(offsetTexture->Create(kSize, kSize, 1, Tessarine::Platform::Gpu::FORMAT_R32_UINT, false,
                                      offsets.data(), kSize * 4, Tessarine::Platform::Gpu::FORMAT_R32_UINT, false,
                                      Tessarine::Platform::Gpu::FORMAT_R32_UINT));
    std::vector<uint32_t> zeros(kSize * kSize, 0);
    Tessarine::Core::Ref<D3D11::StructuredBuffer> running(new D3D11::StructuredBuffer());
    ASSERT_TRUE(running->Create(kSize * kSize, 4, false, true, zeros.data()));
    // One entry short: the last pixel's last surface has no room and is dropped.
    ASSERT_GT(total, 1u);
    std::vector<uint32_t> filler(size_t(total - 1) * 2, 0xFFFFFFFFu);
    Tessarine::Core::Ref<D3D11::StructuredBuffer> entries(new D3D11::StructuredBuffer());
    ASSERT_TRUE(entries->Create(total - 1, 8, false, true, filler.data()));
    Fwd::DeepPixelRecord record;
    record.m_cellOffsets = offsetTexture.Get();
    record.m_pixelCounts = running.Get();
    record.m_normalDepthPixels = entries.Get();
    record.m_size[0] = record.m_size[1] = kSize;
    m_context->m_deepPixels = &record;
    m_context->m_drawSettings.m_materialIndex = 7;
    Bind(m_target.Get());
    EXPECT_EQ(mesher.RenderGeometry(m_context.get(), m_shader.Get(), volume.Get(), 0.0f, -11, 1.0f),
              mesher.GetTriangleGeometry());
    m_context->m_deepPixels = nullptr;

    const auto listed = Read<uint32_t>(running->GetBuffer());
    const auto words = Read<uint32_t>(entries->GetBuffer());
    ASSERT_EQ(listed.size(), perPixel.size());
    ASSERT_EQ(words.size(), size_t(total - 1) * 2);
    int checked = 0;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const size_t i = size_t(y) * kSize + x;
            ASSERT_EQ(listed[i], uint32_t(perPixel[i])) << x << ", " << y;
            // The last listed pixel lost its second surface to the short buffer.
            if (perPixel[i] != 2.0f || offsets[i] + 2 > total - 1) continue;
            // The sphere's front and back at the pixel centre, in the view
            // (z = 5 + the sphere's z), and its normals there.
            const float px = (float(x) + 0.5f) / float(kSize) * 2.0f - 1.0f - centre;
            const float py = 1.0f - (float(y) + 0.5f) / float(kSize) * 2.0f - centre;
            const float inside = radius * radius - px * px - py * py;
            if (inside < 0.05f) continue; // near the silhouette the chords differ most
            const float half = std::sqrt(inside);
            float depths[2];
            for (int k = 0; k < 2; ++k) {
                const uint32_t* entry = &words[size_t(offsets[i] + k) * 2];
                std::memcpy(&depths[k], &entry[0], 4);
                const float z = depths[k] - 5.0f - centre;
                const float nx = float(entry[1] & 0xFF) / 255.0f * 2.0f - 1.0f;
                const float ny = float((entry[1] >> 8) & 0xFF) / 255.0f * 2.0f - 1.0f;
                const float nz = float((entry[1] >> 16) & 0xFF) / 255.0f * 2.0f - 1.0f;
                EXPECT_GT((nx * px + ny * py + nz * z) / radius, 0.9f) << x << ", " << y;
                EXPECT_EQ(entry[1] >> 24, 7u);
            }
            EXPECT_NEAR(std::min(depths[0], depths[1]), 5.0f + centre - half, 0.02f) << x << ", " << y;
            EXPECT_NEAR(std::max(depths[0], depths[1]), 5.0f + centre + half, 0.02f) << x << ", " << y;
            ++checked;
        }
    EXPECT_GT(checked, 300);
    // Every entry the buffer holds was written; the one past it was dropped.
    for (size_t e = 0; e < words.size(); e += 2) ASSERT_NE(words[e], 0xFFFFFFFFu) << e / 2;
}

// A sphere of radius 0.5 under a marching-cubes root placed at z = 5,
// drawn into the G-buffer pass; the lighting job runs after it and hands
// the probe effect the pass's depth, colour and normal targets, the
// frame's material records and the field of the frame.
TEST_F(MarchingCubesMeshingShaderGpuTest, TheLightingJobHandsOverTheFramesGBufferAndField)
{
    Fwd::MarchingCubesMeshingNode root;
    root.SetEndTime(100000);
    MeshingTree tree; // owns the child
    Scenegraph::EnvelopeList envelopes;
    root.GetEnvelopes(envelopes);
    for (uint32_t i = 0; i < envelopes.GetCount(); ++i) envelopes[i]->SetValue(envelopes[i]->GetDefaultValue());
    using Material = Tessarine::TessarineResource::MaterialParameters;
    root.m_material.GetEnvelope(Material::kColourR).SetValue(0.2f);
    root.m_material.GetEnvelope(Material::kColourG).SetValue(0.6f);
    root.m_material.GetEnvelope(Material::kColourB).SetValue(0.4f);
    root.m_gridWidth = root.m_gridHeight = root.m_gridDepth = 32;
    auto& sphere = tree.Primitive(&root, Fwd::MeshingPrimitiveNode::kSphere);
    sphere.m_sphereRadius.SetValue(0.5f);

    Fwd::ShaderInclude include;
    Tessarine::Core::Ref<Fwd::BaseShader> probe(new Fwd::BaseShader());
    const std::string source = ReadTestData("meshing/marching-cubes-lighting-probe.fx");
    ASSERT_TRUE(probe->CreateFromSource("marching-cubes-lighting-probe.fx", source.c_str(), source.size(), &include,
                                        nullptr, 0))
            << probe->GetErrors();
    root.SetLightingShader(probe.Get());

    // The camera 5 units back: the sphere's front at depth 0.45.
    m_camera->m_view.m[3][2] = 5.0f;
    BeginFrame({-5}, kMcsBlack);
    m_context->m_time = 1.0f;
    root.Render(m_context.get(), m_manager);
    m_manager->PrepareFrame(m_context.get());
    m_manager->RenderPreRenderOperations(m_context.get());
    m_manager->ExecuteRenderPasses(m_context.get());
    ASSERT_NE(root.GetCurrentDistanceVolume(), nullptr);
    ASSERT_NE(m_layer->m_colourTarget, nullptr);

    Tessarine::Core::Ref<D3D11::StructuredBuffer> out(new D3D11::StructuredBuffer());
    ASSERT_TRUE(out->Create(5, 16, false, true, nullptr));
    probe->GetVariableByName("Out")->SetUnorderedAccessView(out->GetUnorderedAccessView());
    probe->GetVariableByName("ProbeCentre")->SetUInt2(kSize / 2, kSize / 2);
    ASSERT_TRUE(probe->SetTechnique(probe->GetTechnique("Probe")));
    probe->DispatchAllPasses(*m_context, 1, 1, 1);
    const auto v = Read<float>(out->GetBuffer());
    m_manager->RenderPostRenderOperations(m_context.get());
    ASSERT_EQ(v.size(), 20u);

    // Depth: the sphere's front (view z 4.5, depth 0.45) at the centre, clear
    // at the corner.
    EXPECT_NEAR(v[0], 0.45f, 0.01f);
    EXPECT_NEAR(v[1], 1.0f, 1e-4f);
    // The field: inside at the grid's centre, outside at its corner.
    EXPECT_LT(v[2], -0.3f);
    EXPECT_GT(v[3], 0.3f);
    // The colour target holds the material's colour, and the record the
    // pixel names carries the same colour.
    const float colour[3] = {0.2f, 0.6f, 0.4f};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(v[4 + k], colour[k], 0.01f) << k;
        EXPECT_NEAR(v[12 + k], v[4 + k], 0.01f) << k;
    }
    // The normal faces the camera (view space, looking down +z).
    EXPECT_LT(v[10], -0.9f);
    EXPECT_EQ(v[16], 32.0f);
    EXPECT_EQ(v[17], 32.0f);
    EXPECT_EQ(v[18], 32.0f);
    EXPECT_FLOAT_EQ(v[19], 1.0f / 32.0f);
}

} // namespace
