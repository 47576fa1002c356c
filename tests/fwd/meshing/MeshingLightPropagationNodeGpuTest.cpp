// The light-propagation root on a 16^3 grid: the distance volume against
// the CPU field; the light of a point-buffer fixture (two points sharing a
// voxel, whose channels keep their maxima, and one more) swept along +z
// against a CPU sweep of the same volumes, and the light of a real point
// cache of a lit box against the CPU gather and sweep of its read-back
// points; without a point cache the sweep leaves no light anywhere. Rendering queues the sweep after the
// G-buffer pass and registers the lighting job for the layers the node was
// drawn in during the frame, and only those.
#include "MeshingDistanceReference.h"
#include "MeshingTestSupport.h"

#include "core/renderer/ExrDecoder.h"
#include "core/renderer/ExrWriter.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/meshing/MeshingLightPropagationNode.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/raytrace/PointCacheNode.h"
#include "fwd/deferred/DeferredRenderer.h"
#include "fwd/render/MeshRenderElement.h"
#include "fwd/render/RenderJob.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "fwd/familybase/MaterialShadingState.h"
#include "scenegraph/Node.h"
#include "support/gpu/ReadBack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

using namespace TessTest;

namespace {

constexpr uint32_t kLpSize = 16;

using LpTexel = std::array<float, 4>;

float LpHalf(float v) { return Tessarine::Core::HalfToFloat(Tessarine::Core::FloatToHalf(v)); }

// A grid of r x r texels a slice and z slices.
struct LpGrid {
    uint32_t r = kLpSize, z = kLpSize;
    size_t Index(uint32_t x, uint32_t y, uint32_t s) const { return (size_t(s) * r + y) * r + x; }
    size_t Count() const { return size_t(r) * r * z; }
};

size_t LpIndex(uint32_t x, uint32_t y, uint32_t z) { return LpGrid().Index(x, y, z); }

// The sweep as the effect runs it, slice by slice, each slice kept in half
// floats as its textures keep it.
std::vector<LpTexel> LpCpuSweep(const std::vector<float>& distances, const std::vector<LpTexel>& points,
                                float alphaScale, float absorb, const float tint[3], const LpGrid& grid = LpGrid())
{
    const uint32_t n = grid.r;
    const float weights[5] = {0.4f, 0.7f, 1.0f, 0.7f, 0.4f};
    std::vector<LpTexel> shadow(grid.Count()), source(size_t(n) * n), destination(size_t(n) * n);
    for (uint32_t s = 0; s < grid.z; ++s) {
        for (uint32_t y = 0; y < n; ++y)
            for (uint32_t x = 0; x < n; ++x) {
                const float a = std::clamp(-distances[grid.Index(x, y, s)] * alphaScale, 0.0f, 1.0f);
                float colour[3] = {0, 0, 0}, alpha = 0;
                if (s > 0) {
                    float sum[3] = {0, 0, 0}, weight = 0;
                    for (int j = 0; j < 5; ++j)
                        for (int i = 0; i < 5; ++i) {
                            const int tx = int(x) + i - 2, ty = int(y) + j - 2;
                            if (tx < 0 || ty < 0 || tx >= int(n) || ty >= int(n)) continue;
                            const LpTexel& v = source[size_t(ty) * n + size_t(tx)];
                            const float w = weights[i] * weights[j] * v[3];
                            for (int c = 0; c < 3; ++c) sum[c] += w * v[c];
                            weight += w;
                        }
                    for (int c = 0; c < 3; ++c) colour[c] = sum[c] / (weight + 0.00001f);
                    alpha = weight / 10.24f;
                }
                LpTexel out, next;
                for (int c = 0; c < 3; ++c) out[c] = colour[c] * std::exp(-a * absorb * tint[c]);
                out[3] = alpha;
                const LpTexel& point = points[grid.Index(x, y, s)];
                for (int c = 0; c < 4; ++c) {
                    next[c] = LpHalf(out[c] + point[c]);
                    out[c] = LpHalf(out[c]);
                }
                shadow[grid.Index(x, y, s)] = out;
                destination[size_t(y) * n + x] = next;
            }
        std::swap(source, destination);
    }
    return shadow;
}

// The channels of the GPU's volume off the CPU's by more than half-float
// rounding allows: each slice is stored in halves, and the device may round
// them otherwise than the CPU does, which a long sweep adds up (relative is
// the share that allows).
int LpFaults(const std::vector<LpTexel>& gpu, const std::vector<LpTexel>& cpu, float relative = 0.01f)
{
    int faults = 0;
    for (size_t i = 0; i < std::min(gpu.size(), cpu.size()); ++i)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(gpu[i][c] - cpu[i][c]) > 0.004f + relative * std::fabs(cpu[i][c])) ++faults;
    return faults;
}

// A point record at voxel centre (x, y, z) of an identity grid, material 0
// and no colour of its own (its light is its gathered light).
std::array<uint32_t, 4> LpPointAt(uint32_t x, uint32_t y, uint32_t z)
{
    auto bits = [](float q) { return uint32_t(std::lround(q * 65536.0f)) & 0xFFFFu; };
    const float q[3] = {(x + 0.5f) / kLpSize, (y + 0.5f) / kLpSize, (z + 0.5f) / kLpSize};
    return {bits(q[0]) | (bits(q[1]) << 16), bits(q[2]), 0u, 0u};
}

// Red and green of a gathered light record (blue is its second word).
uint32_t LpPackLight(float r, float g)
{
    return uint32_t(Tessarine::Core::FloatToHalf(r)) | (uint32_t(Tessarine::Core::FloatToHalf(g)) << 16);
}

class MeshingLightPropagationGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_root = std::make_unique<Fwd::MeshingLightPropagationNode>();
        m_sphere = std::make_unique<Fwd::MeshingPrimitiveNode>();
        MeshingAddPrimitive(*m_root, *m_sphere, Fwd::MeshingPrimitiveNode::kSphere);
        m_sphere->m_sphereRadius.SetValue(0.4f);
        m_root->m_shadowResolution = m_root->m_shadowDepth = int32_t(kLpSize);
        m_root->m_depthAlphaScale.SetValue(4.0f);
        m_root->m_shadowAbsorb.SetValue(2.0f);
        const float tint[4] = {1.0f, 0.5f, 0.25f, 1.0f};
        std::copy(tint, tint + 4, m_root->m_colour);
        m_context->m_time = 1.0f;
    }
    void TearDown() override
    {
        m_root.reset();
        m_sphere.reset();
        m_cache.reset();
        FwdGpuFixture::TearDown();
    }
    void Generate()
    {
        Fwd::BaseShader* shader = m_root->GetClassShader();
        ASSERT_NE(shader, nullptr);
        ASSERT_NE(m_root->GetRenderShader(), nullptr);
        m_root->SetDocumentShader(shader);
        m_root->GetGenerator().CompileForChildren(shader, m_root.get(), false, true);
        ASSERT_NE(m_root->GetGenerator().GetShader(), nullptr);
        m_root->GenerateDistanceFieldVolume(m_context.get(), m_manager);
        ASSERT_NE(m_root->GetDistanceVolume(), nullptr);
        ASSERT_NE(m_root->GetShadowVolume(), nullptr);
    }
    // A point cache holding the records with their gathered light.
    void LinkPoints(const std::vector<std::array<uint32_t, 4>>& points, const std::vector<std::array<float, 3>>& lights)
    {
        std::vector<uint32_t> light;
        for (const auto& l : lights) {
            light.push_back(LpPackLight(l[0], l[1]));
            light.push_back(Tessarine::Core::FloatToHalf(l[2]));
        }
        Tessarine::Core::Ref<D3D11::StructuredBuffer> pointBuffer(
                Fwd::ObjectCompute::Make(uint32_t(points.size()), 16, points.data()));
        Tessarine::Core::Ref<D3D11::StructuredBuffer> lightBuffer(
                Fwd::ObjectCompute::Make(uint32_t(lights.size()), 8, light.data()));
        Tessarine::Core::Ref<D3D11::RawBuffer> count(new D3D11::RawBuffer());
        ASSERT_TRUE(count->Create(16, false, true));
        auto* words = static_cast<uint32_t*>(count->Lock());
        ASSERT_NE(words, nullptr);
        words[0] = uint32_t(points.size());
        count->Unlock();
        m_cache = std::make_unique<Fwd::PointCacheNode>();
        m_cache->SetBuffers(pointBuffer.Get(), count.Get(), lightBuffer.Get());
        m_root->m_pointCache.AddLink(m_cache.get());
    }
    std::vector<float> Distances()
    {
        std::vector<float> values;
        for (const auto& t : HalfFloatTexels(ReadTexture(m_gpu, m_gpuContext, m_root->GetDistanceVolume()->GetTexture()), 1))
            values.push_back(t[0]);
        return values;
    }
    std::vector<LpTexel> Shadow()
    {
        std::vector<LpTexel> values;
        for (const auto& t : HalfFloatTexels(ReadTexture(m_gpu, m_gpuContext, m_root->GetShadowVolume()->GetTexture())))
            values.push_back({t[0], t[1], t[2], t[3]});
        return values;
    }

    std::unique_ptr<Fwd::MeshingLightPropagationNode> m_root;
    std::unique_ptr<Fwd::MeshingPrimitiveNode> m_sphere;
    std::unique_ptr<Fwd::PointCacheNode> m_cache;
};

TEST_F(MeshingLightPropagationGpuTest, DistancesAreTheRawFieldAtTheCellCentres)
{
    Generate();
    const std::vector<float> gpu = Distances();
    ASSERT_EQ(gpu.size(), size_t(kLpSize) * kLpSize * kLpSize);
    MeshingDistanceReference reference(1.0f);
    int faults = 0;
    for (uint32_t z = 0; z < kLpSize; ++z)
        for (uint32_t y = 0; y < kLpSize; ++y)
            for (uint32_t x = 0; x < kLpSize; ++x) {
                const float n = float(kLpSize);
                std::array<float, 4> colour;
                const float cpu = reference.Evaluate(
                        m_root.get(), {(x + 0.5f) / n * 2 - 1, (y + 0.5f) / n * 2 - 1, (z + 0.5f) / n * 2 - 1}, colour);
                if (std::fabs(gpu[LpIndex(x, y, z)] - cpu) > 0.002f + 0.002f * std::fabs(cpu)) ++faults;
            }
    EXPECT_EQ(faults, 0);
}

TEST_F(MeshingLightPropagationGpuTest, PointLightSpreadsAlongPlusZAsTheCpuSweepDoes)
{
    // Two points share voxel (4, 5, 2): each channel keeps its maximum.
    LinkPoints({LpPointAt(4, 5, 2), LpPointAt(4, 5, 2), LpPointAt(11, 9, 6)},
               {{{1.0f, 0.0f, 0.5f}}, {{0.5f, 1.0f, 0.25f}}, {{0.0f, 0.75f, 1.0f}}});
    Generate();
    const std::vector<float> distances = Distances();
    std::vector<LpTexel> points(distances.size(), LpTexel{0, 0, 0, 0});
    points[LpIndex(4, 5, 2)] = {1.0f, 1.0f, 0.5f, 1.0f};
    points[LpIndex(11, 9, 6)] = {0.0f, 0.75f, 1.0f, 1.0f};
    const std::vector<LpTexel> cpu = LpCpuSweep(distances, points, 4.0f, 2.0f, m_root->m_colour);
    const std::vector<LpTexel> gpu = Shadow();
    ASSERT_EQ(gpu.size(), cpu.size());
    EXPECT_EQ(LpFaults(gpu, cpu), 0);
    EXPECT_GT(std::count_if(cpu.begin(), cpu.end(), [](const LpTexel& t) { return t[0] + t[1] + t[2] > 0.01f; }), 100);
    // Nothing before the first point's slice; the slice after it carries
    // the maxima in its own column, and 2 texels aside.
    int early = 0;
    for (uint32_t z = 0; z <= 2; ++z)
        for (uint32_t y = 0; y < kLpSize; ++y)
            for (uint32_t x = 0; x < kLpSize; ++x) early += gpu[LpIndex(x, y, z)][3] != 0.0f;
    EXPECT_EQ(early, 0);
    const LpTexel& after = gpu[LpIndex(4, 5, 3)];
    EXPECT_NEAR(after[0] / std::max(after[1], 1e-6f), 1.0f, 0.05f);
    EXPECT_GT(gpu[LpIndex(6, 5, 3)][3], 0.0f);
    EXPECT_EQ(gpu[LpIndex(7, 5, 3)][3], 0.0f);
}

TEST_F(MeshingLightPropagationGpuTest, WithoutAPointCacheTheSweepHoldsNoLight)
{
    Generate();
    for (const LpTexel& t : Shadow())
        for (float v : t) ASSERT_EQ(v, 0.0f);
}

TEST_F(MeshingLightPropagationGpuTest, LightingAppliesToTheLayersTheNodeWasDrawnInThisFrame)
{
    const float background[4] = {0, 0, 0, 1};
    Fwd::RenderLayer second, third;
    auto layers = [&] {
        std::vector<Fwd::RenderLayer*> out;
        for (Fwd::RenderLayer* layer : m_root->GetLightingJob()->m_layers) out.push_back(layer);
        return out;
    };
    BeginFrame({-5, 1}, background);
    m_root->Render(m_context.get(), m_manager);
    m_context->m_currentRenderLayer = &second;
    m_root->Render(m_context.get(), m_manager);
    m_root->Render(m_context.get(), m_manager);
    ASSERT_EQ(m_manager->GetLightingJobCount(), 1);
    EXPECT_EQ(m_manager->GetRenderPass(-5)->m_postJobs.GetCount(), 1);
    EXPECT_EQ(layers(), (std::vector<Fwd::RenderLayer*>{m_layer.get(), &second}));
    EXPECT_TRUE(m_root->GetLightingJob()->AppliesTo(&second));
    EXPECT_FALSE(m_root->GetLightingJob()->AppliesTo(&third));

    // The next frame starts a new list.
    BeginFrame({-5, 1}, background);
    m_context->m_currentRenderLayer = &third;
    m_root->Render(m_context.get(), m_manager);
    EXPECT_EQ(layers(), std::vector<Fwd::RenderLayer*>{&third});
    EXPECT_FALSE(m_root->GetLightingJob()->AppliesTo(m_layer.get()));
}

} // namespace

// The box |x|, |y|, |z| <= h with a flat normal on each face: four
// corners a face, wound as the faces of a square facing -z are.
void LpMakeLitBox(TestMesh& mesh, Fwd::MeshRenderData& data, float h)
{
    std::vector<float> positions, normals;
    std::vector<uint32_t> indices;
    const float axes[6][2][3] = {{{0, 0, -1}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 1, 0}},
                                 {{1, 0, 0}, {0, 1, 0}},  {{0, 1, 0}, {0, 0, 1}}, {{0, -1, 0}, {0, 0, 1}}};
    for (const auto& face : axes) {
        const float* n = face[0];
        const float* v = face[1];
        const float u[3] = {n[1] * v[2] - n[2] * v[1], n[2] * v[0] - n[0] * v[2], n[0] * v[1] - n[1] * v[0]};
        const uint32_t first = uint32_t(positions.size() / 4);
        const float corners[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
        for (const auto& corner : corners) {
            for (int a = 0; a < 3; ++a) positions.push_back(h * (n[a] + corner[0] * u[a] + corner[1] * v[a]));
            positions.push_back(1);
            normals.insert(normals.end(), {n[0], n[1], n[2], 0});
        }
        for (uint32_t i : {0u, 1u, 2u, 2u, 1u, 3u}) indices.push_back(first + i);
    }
    mesh.SetTriangles(positions, normals, indices);
    data.m_geometry = &mesh.geometry;
    const float bounds[6] = {-h, -h, -h, h, h, h};
    std::copy(bounds, bounds + 6, data.m_bounds);
}

// The played document's light propagation (meshing/light-propagation-cache
// in the player's test data) on the GPU: a real point cache of a white box
// (half-size 0.6, captured in a box of half-size 0.75 at "Point Density"
// 0.125), lit from above and in front so that its top, front and lower
// faces gather different light, and a 64 x 64 x 32 grid over the box's left
// half (the unit box moved 1 to the left) holding a sphere of radius 0.3 at
// the document's absorption: the points the cache captured, read back and
// splatted into the grid on the CPU (each channel its maximum), then swept,
// give the shadow volume the GPU propagated.
TEST_F(MeshingLightPropagationGpuTest, APointCacheOfALitBoxPropagatesAsTheCpuGatherOfItsPoints)
{
    const LpGrid grid{64, 32};
    m_root->m_shadowResolution = int32_t(grid.r);
    m_root->m_shadowDepth = int32_t(grid.z);
    m_root->m_worldMatrix.SetIdentity();
    m_root->m_worldMatrix.m[3][0] = -1.0f;
    m_sphere->m_sphereRadius.SetValue(0.3f);
    m_root->m_depthAlphaScale.SetValue(20.0f);
    m_root->m_shadowAbsorb.SetValue(0.5f);

    TestMesh box;
    Fwd::MeshRenderData data;
    Fwd::MaterialShadingState material{};
    material.m_lit = 1;
    std::fill(material.m_colour, material.m_colour + 4, 1.0f);
    material.m_roughness = 1.0f;
    LpMakeLitBox(box, data, 0.6f);
    data.m_material = &material;
    Tessarine::Scenegraph::Node object;
    object.SetEndTime(100000);
    m_cache = std::make_unique<Fwd::PointCacheNode>();
    m_cache->m_objects.AddLink(&object);
    m_cache->m_gridResolution = 16;
    m_cache->m_capacity = 1u << 16;
    m_cache->m_pointDensity.SetValue(0.125f); // 64 x 64 over the capture box
    m_cache->m_applyLighting = true;
    Tessarine::Scenegraph::Node captureBox;
    for (int a = 0; a < 3; ++a) captureBox.m_worldMatrix.m[a][a] = 0.75f;
    m_cache->m_boundingBox.AddLink(&captureBox);
    m_root->m_pointCache.AddLink(m_cache.get());

    const float background[4] = {0, 0, 0, 1};
    BeginFrame({-5, 1}, background);
    m_context->m_cameraPosition = Tessarine::Core::Vector3(0, 0, -100000);
    Tessarine::Scenegraph::LightRecord light;
    light.kind = 0;
    light.direction = Tessarine::Core::Vector3(0.0f, -0.6f, 0.8f);
    std::fill(light.colour, light.colour + 4, 1.0f);
    m_context->m_lights.PushBack(light);
    m_context->m_currentNode = &object;
    ASSERT_NE(m_manager->AddMeshRenderElement(m_context.get(), &data), nullptr);
    m_context->m_currentNode = nullptr;
    m_cache->Render(m_context.get(), m_manager);
    m_manager->PrepareFrame(m_context.get());
    m_manager->GetDeferredRenderer()->GatherLights(m_context.get());
    m_cache->ExecuteJob(m_context.get(), m_manager);
    ASSERT_NE(m_cache->GetPointBuffer(), nullptr);
    ASSERT_NE(m_cache->GetLightResultBuffer(), nullptr);
    Generate();

    // The cache's points as the GPU holds them.
    auto* gpuContext = D3D11::RenderDevice::GetGpuContext();
    const uint32_t count = TessTest::ReadBuffer<uint32_t>(m_gpu, gpuContext, m_cache->GetPointCountBuffer()->GetBuffer())[0];
    const auto records = TessTest::ReadBuffer<std::array<uint32_t, 4>>(m_gpu, gpuContext, m_cache->GetPointBuffer()->GetBuffer());
    const auto lights = TessTest::ReadBuffer<std::array<uint32_t, 2>>(m_gpu, gpuContext,
                                                                      m_cache->GetLightResultBuffer()->GetBuffer());
    ASSERT_GT(count, 8000u); // six faces of 1.2 / 1.5 x 64 points a side, seen whole
    ASSERT_LE(count, records.size());
    ASSERT_LE(count, lights.size());

    // The CPU gather: each point into the voxel its grid position falls in.
    Tessarine::Core::Matrix44 toVoxel;
    toVoxel.m[0][0] = toVoxel.m[1][1] = toVoxel.m[2][2] = 0.5f;
    toVoxel.m[3][0] = toVoxel.m[3][1] = toVoxel.m[3][2] = 0.5f;
    const Tessarine::Core::Matrix44 pointToVoxel =
            m_cache->GetTransform() * Tessarine::Core::MatrixInverse(nullptr, m_root->GetGridMatrix()) * toVoxel;
    std::vector<LpTexel> points(grid.Count(), LpTexel{0, 0, 0, 0});
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t bits[3] = {records[i][0] & 0xFFFFu, records[i][0] >> 16, records[i][1] & 0xFFFFu};
        float q[3];
        for (int j = 0; j < 3; ++j) {
            q[j] = pointToVoxel.m[3][j];
            for (int k = 0; k < 3; ++k) q[j] += (float(bits[k]) / 32768.0f - 1.0f) * pointToVoxel.m[k][j];
        }
        if (std::any_of(q, q + 3, [](float v) { return v < 0.0f || v >= 1.0f; })) continue;
        LpTexel& voxel = points[grid.Index(uint32_t(q[0] * float(grid.r)), uint32_t(q[1] * float(grid.r)),
                                           std::min(uint32_t(q[2] * float(grid.z)), grid.z - 1))];
        const float colour[3] = {Tessarine::Core::HalfToFloat(uint16_t(lights[i][0] & 0xFFFFu)),
                                 Tessarine::Core::HalfToFloat(uint16_t(lights[i][0] >> 16)),
                                 Tessarine::Core::HalfToFloat(uint16_t(lights[i][1] & 0xFFFFu))};
        for (int c = 0; c < 3; ++c) voxel[size_t(c)] = std::max(voxel[size_t(c)], colour[c]);
        voxel[3] = 1.0f;
    }
    const std::vector<LpTexel> cpu = LpCpuSweep(Distances(), points, 20.0f, 0.5f, m_root->m_colour, grid);
    const std::vector<LpTexel> gpu = Shadow();
    ASSERT_EQ(gpu.size(), cpu.size());
    // Over 32 slices the rounding of the stored slices moves the far light
    // by up to 2%.
    EXPECT_EQ(LpFaults(gpu, cpu, 0.03f), 0);
    EXPECT_GT(std::count_if(cpu.begin(), cpu.end(), [](const LpTexel& t) { return t[0] > 0.05f; }), 1000);
}
