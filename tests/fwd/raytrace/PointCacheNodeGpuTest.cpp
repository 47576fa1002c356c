// The point cache: a square of half the box's width, facing -z, captured
// at three densities (its point count against its share of the viewport),
// the points' positions, colours and normals, the count bounded by the
// capacity, the lit colours against Lambert's law, and the cells and the
// hierarchy against ones built on the CPU from the read-back points, also
// after the square moved and shrank (no cell of an earlier frame stays);
// and the motion target the cache asks of the layers.
#include "FwdTestSupport.h"

#include "d3d11/RawBuffer.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/deferred/DeferredRenderer.h"
#include "fwd/raytrace/PointCacheNode.h"
#include "fwd/render/MeshRenderElement.h"
#include "fwd/render/RenderPass.h"
#include "scenegraph/Node.h"
#include "support/LogCapture.h"
#include "support/gpu/ReadBack.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

using namespace TessTest;

namespace {

float PointCacheHalf(uint32_t h)
{
    const uint32_t exponent = (h >> 10) & 31, mantissa = h & 1023;
    const float sign = (h >> 15) ? -1.0f : 1.0f;
    if (exponent == 0) return sign * std::ldexp(float(mantissa), -24);
    return sign * std::ldexp(float(mantissa + 1024), int(exponent) - 25);
}

// A read-back point: grid position in [-1, 1], colour and normal.
struct CachedPoint {
    std::array<float, 3> grid, colour, normal;
    std::array<uint32_t, 3> cell;
};

class PointCacheNodeGpuTest : public FwdGpuFixture {
protected:
    static constexpr float kSquareZ = 0.3f;

    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_material.m_lit = 1;
        m_material.m_colour[0] = 0.8f;
        m_material.m_colour[1] = 0.5f;
        m_material.m_colour[2] = 0.25f;
        m_material.m_roughness = 1.0f;
        // A square of (-0.5, -0.5)..(0.5, 0.5) at z 0.3, facing -z.
        const float h = 0.5f, z = kSquareZ;
        m_square.geometry.m_positions = m_square.Make({-h, h, z, 1, h, h, z, 1, -h, -h, z, 1, h, -h, z, 1});
        m_square.geometry.m_normals = m_square.Make({0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0});
        m_square.geometry.m_indices = m_square.MakeIndices({0, 1, 2, 2, 1, 3});
        m_square.geometry.m_vertexCount = 4;
        m_square.geometry.m_indexCount = 6;
        m_data.m_geometry = &m_square.geometry;
        m_data.m_material = &m_material;
        m_object.SetEndTime(100000);
        m_cache.m_objects.AddLink(&m_object);
        m_cache.m_gridResolution = 16;
        m_cache.m_capacity = 1u << 16;
    }
    void TearDown() override
    {
        m_cache.ReleaseFrameResources();
        FwdGpuFixture::TearDown();
    }

    // One frame: the square drawn for the linked object (placed by world),
    // the cache's job run.
    void Capture(float density, const std::vector<Tessarine::Scenegraph::LightRecord>& lights = {},
                 const Tessarine::Core::Matrix44& world = Tessarine::Core::Matrix44())
    {
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({-5, 1}, background);
        m_context->m_cameraPosition = Tessarine::Core::Vector3(0, 0, -100000);
        for (const auto& light : lights) m_context->m_lights.PushBack(light);
        m_context->m_currentNode = &m_object;
        m_context->m_world = world;
        m_context->UpdateWorldMatrices();
        ASSERT_NE(m_manager->AddMeshRenderElement(m_context.get(), &m_data), nullptr);
        m_context->m_world.SetIdentity();
        m_context->UpdateWorldMatrices();
        m_cache.m_pointDensity.SetValue(density);
        m_cache.m_applyLighting = !lights.empty();
        m_cache.Render(m_context.get(), m_manager);
        m_manager->PrepareFrame(m_context.get());
        m_manager->GetDeferredRenderer()->GatherLights(m_context.get());
        m_cache.ExecuteJob(m_context.get(), m_manager);
    }
    std::vector<uint32_t> CountWords()
    {
        D3D11::RawBuffer* count = m_cache.GetPointCountBuffer();
        if (!count) return {};
        return TessTest::ReadBuffer<uint32_t>(m_device->GetDevice(), D3D11::RenderDevice::GetGpuContext(), count->GetBuffer());
    }
    uint32_t Count()
    {
        const std::vector<uint32_t> words = CountWords();
        return words.empty() ? 0 : words[0];
    }
    std::vector<std::array<uint32_t, 4>> Records()
    {
        return TessTest::ReadBuffer<std::array<uint32_t, 4>>(m_device->GetDevice(), D3D11::RenderDevice::GetGpuContext(),
                                                   m_cache.GetPointBuffer()->GetBuffer());
    }
    std::vector<std::array<float, 4>> Lights()
    {
        std::vector<std::array<float, 4>> out;
        for (const auto& w : TessTest::ReadBuffer<std::array<uint32_t, 2>>(m_device->GetDevice(),
                                                                   D3D11::RenderDevice::GetGpuContext(),
                                                                   m_cache.GetLightResultBuffer()->GetBuffer()))
            out.push_back({PointCacheHalf(w[0] & 0xFFFF), PointCacheHalf(w[0] >> 16), PointCacheHalf(w[1] & 0xFFFF),
                           PointCacheHalf(w[1] >> 16)});
        return out;
    }
    std::vector<uint32_t> Volume(D3D11::VolumeTexture* volume, uint32_t level, uint32_t words)
    {
        const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), D3D11::RenderDevice::GetGpuContext(),
                                                       volume->GetTexture(), level);
        std::vector<uint32_t> out(bytes.size() / 4);
        std::memcpy(out.data(), bytes.data(), out.size() * 4);
        EXPECT_EQ(out.size() % words, 0u);
        return out;
    }
    void ExpectCellsAndHierarchyOfThePoints(uint32_t minimum);
    static CachedPoint Decode(const std::array<uint32_t, 4>& r, uint32_t resolution)
    {
        CachedPoint p;
        const uint32_t q[3] = {r[0] & 0xFFFF, r[0] >> 16, r[1] & 0xFFFF};
        for (int a = 0; a < 3; ++a) {
            p.grid[size_t(a)] = float(q[a]) / 65535.0f * 2.0f - 1.0f;
            p.cell[size_t(a)] = std::min(q[a] * resolution / 65535u, resolution - 1);
            p.colour[size_t(a)] = float((r[2] >> (10 * a)) & 1023) / 1023.0f;
            p.normal[size_t(a)] = float((r[3] >> (10 * a)) & 1023) / 1023.0f * 2.0f - 1.0f;
        }
        return p;
    }

    TestMesh m_square;
    Fwd::MeshRenderData m_data;
    Fwd::MaterialShadingState m_material;
    Tessarine::Scenegraph::Node m_object;
    Fwd::PointCacheNode m_cache;
};

// The square covers a quarter of each face of the box: a quarter of the
// d x d viewport's pixels, d = density x 512 within [4, 2048].
TEST_F(PointCacheNodeGpuTest, CountsFollowTheSquaresShareOfTheViewport)
{
    const struct {
        float density;
        uint32_t viewport;
    } cases[] = {{0.001f, 4}, {1.0f, 512}, {10.0f, 2048}};
    m_cache.m_capacity = 1u << 21;
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_EQ(Fwd::PointCacheNode::ViewportSize(c.density), c.viewport);
        Capture(c.density);
        const double expected = double(c.viewport) * c.viewport / 4.0;
        EXPECT_NEAR(double(Count()), expected, expected * 0.02 + 2.0) << "density " << c.density;
        // Only densities beyond the viewport's range are reported.
        EXPECT_EQ(log.Contains("Point Density"), c.density != 1.0f) << "density " << c.density;
        m_manager->ResetFrame();
    }
}

// A cache with objects to capture asks for the layers' motion target for
// its frame; one without asks nothing.
TEST_F(PointCacheNodeGpuTest, ACapturingCacheGivesTheLayersAMotionTarget)
{
    for (bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "linked" : "nothing linked");
        m_cache.m_objects.ClearLinks();
        if (linked) m_cache.m_objects.AddLink(&m_object);
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({-5, 1}, background);
        m_cache.Render(m_context.get(), m_manager);
        EXPECT_EQ(m_manager->m_secondColourTarget, linked);
        // The layer's G-buffer as the frame's G-buffer pass allocates it.
        m_layer->AllocateTargets(m_context.get());
        EXPECT_EQ(m_layer->m_motionTarget != nullptr, linked);
        m_layer->ReleaseGBuffers();
        m_manager->ResetFrame();
    }
}

TEST_F(PointCacheNodeGpuTest, PointsLieOnTheSquareWithItsColourAndNormal)
{
    Capture(0.25f); // 128 x 128 viewport, 4096 points
    const uint32_t count = Count();
    ASSERT_GT(count, 4000u);
    const std::vector<std::array<uint32_t, 4>> records = Records();
    int outside = 0, wrong = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const CachedPoint p = Decode(records[i], 16);
        const float pixel = 2.0f / 128.0f;
        if (std::fabs(p.grid[0]) > 0.5f + pixel || std::fabs(p.grid[1]) > 0.5f + pixel ||
            std::fabs(p.grid[2] - kSquareZ) > 1e-3f)
            ++outside;
        for (int a = 0; a < 3; ++a)
            if (std::fabs(p.colour[size_t(a)] - m_material.m_colour[a]) > 2.0f / 1023.0f) ++wrong;
        if (std::fabs(p.normal[0]) > 0.01f || std::fabs(p.normal[1]) > 0.01f || p.normal[2] > -0.99f) ++wrong;
        // Material and object index in word 1.
        if ((records[i][1] >> 24) != uint32_t(m_context->m_objectIndex & 255)) ++wrong;
    }
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(wrong, 0);
}

// More points than the buffer holds: the count stops at the capacity (the
// append counter runs on), and so do the consumers' dispatches.
TEST_F(PointCacheNodeGpuTest, TheCountStopsAtTheCapacity)
{
    m_cache.m_capacity = 1000;
    Capture(1.0f);
    const std::vector<uint32_t> words = CountWords();
    ASSERT_GE(words.size(), 2u);
    EXPECT_EQ(words[0], 1000u);
    EXPECT_EQ(words[1], 1000u);
    D3D11::StructuredBuffer* surfaceCount = m_cache.PointCacheSurfacePoints::GetPointCountBuffer();
    ASSERT_NE(surfaceCount, nullptr);
    EXPECT_EQ(TessTest::ReadBuffer<uint32_t>(m_device->GetDevice(), D3D11::RenderDevice::GetGpuContext(),
                                   surfaceCount->GetBuffer())[0],
              1000u);
    m_cache.ReleaseFrameResources();
    EXPECT_EQ(m_cache.GetPointBuffer(), nullptr);
    EXPECT_EQ(m_cache.GetPointCountBuffer(), nullptr);
}

// A directional light along +z, and one tilted 60 degrees: each point's
// light is the albedo times the light's colour times N.L (the points are
// rough, without specular).
TEST_F(PointCacheNodeGpuTest, LitColoursFollowLambertsLaw)
{
    const struct {
        float direction[3];
        float nl;
    } cases[] = {{{0, 0, 1}, 1.0f}, {{0, 0.8660254f, 0.5f}, 0.5f}};
    for (const auto& c : cases) {
        Tessarine::Scenegraph::LightRecord light;
        light.kind = 0;
        light.direction = Tessarine::Core::Vector3(c.direction[0], c.direction[1], c.direction[2]);
        const float colour[4] = {1.0f, 0.8f, 0.6f, 1.0f};
        std::copy(colour, colour + 4, light.colour);
        Capture(0.125f, {light});
        ASSERT_NE(m_cache.GetLightResultBuffer(), nullptr);
        const uint32_t count = Count();
        ASSERT_GT(count, 1000u);
        const std::vector<std::array<uint32_t, 4>> records = Records();
        const std::vector<std::array<float, 4>> lit = Lights();
        int wrong = 0;
        for (uint32_t i = 0; i < count; ++i) {
            const CachedPoint p = Decode(records[i], 16);
            for (int a = 0; a < 3; ++a) {
                const float expected = p.colour[size_t(a)] * colour[a] * c.nl;
                if (std::fabs(lit[i][size_t(a)] - expected) > 0.02f * expected + 0.004f) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0) << "N.L " << c.nl << ": first light " << lit[0][0] << " " << lit[0][1] << " "
                            << lit[0][2];
        m_manager->ResetFrame();
    }
}

// The points come sorted by cell, each cell's (offset, count) naming its
// run; hierarchy level 0 names for each occupied cell a record with the
// mean light of its points, every level above one with the maximum of its
// children; 0 marks empty cells (also those an earlier frame filled).
void PointCacheNodeGpuTest::ExpectCellsAndHierarchyOfThePoints(uint32_t minimum)
{
    ASSERT_NE(m_cache.GetHierarchyVolume(), nullptr);
    ASSERT_NE(m_cache.GetCellOffsetCountTexture(), nullptr);
    const uint32_t r = m_cache.GetGridResolution();
    const std::vector<uint32_t> words = CountWords();
    const uint32_t count = words[0], total = words[1];
    ASSERT_GT(count, minimum);
    const std::vector<std::array<uint32_t, 4>> records = Records();
    const std::vector<std::array<float, 4>> lit = Lights();
    auto cellIndex = [](const std::array<uint32_t, 3>& c, uint32_t n) { return (c[2] * n + c[1]) * n + c[0]; };

    // Cells: every run holds exactly the points of its cell.
    const std::vector<uint32_t> cells = Volume(m_cache.GetCellOffsetCountTexture(), 0, 2);
    ASSERT_EQ(cells.size(), size_t(r) * r * r * 2);
    std::map<uint32_t, std::vector<uint32_t>> byCell;
    for (uint32_t i = 0; i < count; ++i) byCell[cellIndex(Decode(records[i], r).cell, r)].push_back(i);
    uint32_t covered = 0;
    for (uint32_t c = 0; c < r * r * r; ++c) {
        const uint32_t offset = cells[2 * c], n = cells[2 * c + 1];
        const auto it = byCell.find(c);
        ASSERT_EQ(n, it == byCell.end() ? 0u : uint32_t(it->second.size())) << "cell " << c;
        if (n == 0) continue;
        EXPECT_EQ(it->second.front(), offset);
        EXPECT_EQ(it->second.back(), offset + n - 1);
        covered += n;
    }
    EXPECT_EQ(covered, count);

    // Level 0: the mean light of the cell's points.
    std::vector<std::array<float, 3>> level(size_t(r) * r * r, {-1, -1, -1});
    std::vector<uint32_t> h = Volume(m_cache.GetHierarchyVolume(), 0, 1);
    ASSERT_EQ(h.size(), level.size());
    int wrong = 0;
    for (uint32_t c = 0; c < r * r * r; ++c) {
        const auto it = byCell.find(c);
        if (it == byCell.end()) {
            wrong += h[c] != 0;
            continue;
        }
        std::array<float, 3> mean = {0, 0, 0};
        for (uint32_t i : it->second)
            for (size_t a = 0; a < 3; ++a) mean[a] += lit[i][a] / float(it->second.size());
        level[c] = mean;
        if (h[c] < count || h[c] >= total) {
            ++wrong;
            continue;
        }
        for (size_t a = 0; a < 3; ++a) wrong += std::fabs(lit[h[c]][a] - mean[a]) > 0.01f * mean[a] + 0.002f;
    }
    EXPECT_EQ(wrong, 0) << "level 0";
    // Each level above: the maximum of the eight children.
    for (uint32_t n = 1, s = r / 2; s >= 1; ++n, s /= 2) {
        h = Volume(m_cache.GetHierarchyVolume(), n, 1);
        ASSERT_EQ(h.size(), size_t(s) * s * s) << "level " << n;
        std::vector<std::array<float, 3>> parent(h.size(), {-1, -1, -1});
        for (uint32_t z = 0; z < s; ++z)
            for (uint32_t y = 0; y < s; ++y)
                for (uint32_t x = 0; x < s; ++x) {
                    std::array<float, 3>& m = parent[(z * s + y) * s + x];
                    for (uint32_t k = 0; k < 8; ++k) {
                        const std::array<float, 3>& child = level[cellIndex(
                                {2 * x + (k & 1), 2 * y + ((k >> 1) & 1), 2 * z + (k >> 2)}, s * 2)];
                        if (child[0] < 0) continue;
                        for (size_t a = 0; a < 3; ++a) m[a] = std::max(std::max(m[a], 0.0f), child[a]);
                    }
                }
        for (size_t c = 0; c < h.size(); ++c) {
            if (parent[c][0] < 0) {
                wrong += h[c] != 0;
                continue;
            }
            if (h[c] < count || h[c] >= total) {
                ++wrong;
                continue;
            }
            for (size_t a = 0; a < 3; ++a)
                wrong += std::fabs(lit[h[c]][a] - parent[c][a]) > 0.01f * parent[c][a] + 0.002f;
            wrong += lit[h[c]][3] != 1.0f;
        }
        EXPECT_EQ(wrong, 0) << "level " << n;
        level = parent;
        if (s == 1) break;
    }
}

Tessarine::Scenegraph::LightRecord PointCacheTiltedLight()
{
    Tessarine::Scenegraph::LightRecord light;
    light.kind = 0;
    light.direction = Tessarine::Core::Vector3(0.3f, 0.4f, 0.866f);
    std::fill(light.colour, light.colour + 4, 1.0f);
    return light;
}

TEST_F(PointCacheNodeGpuTest, CellsAndHierarchyMatchACpuBuild)
{
    Capture(0.125f, {PointCacheTiltedLight()});
    ExpectCellsAndHierarchyOfThePoints(500);
}

// The square, then no object, then the square at half its size nearer the
// box's front: the third frame's cells and hierarchy hold its points only.
TEST_F(PointCacheNodeGpuTest, AMovedSquareLeavesNoCellOfAnEarlierFrame)
{
    Capture(0.125f, {PointCacheTiltedLight()});
    ASSERT_NE(m_cache.GetHierarchyVolume(), nullptr);
    m_manager->ResetFrame();
    m_object.m_enabled = false;
    Capture(0.125f, {PointCacheTiltedLight()});
    EXPECT_EQ(m_cache.GetPointBuffer(), nullptr);
    EXPECT_EQ(m_cache.GetCellOffsetCountTexture(), nullptr);
    EXPECT_EQ(m_cache.GetHierarchyVolume(), nullptr);
    m_manager->ResetFrame();
    m_object.m_enabled = true;
    Tessarine::Core::Matrix44 world;
    world.SetRows(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, -0.4f, 1);
    Capture(0.125f, {PointCacheTiltedLight()}, world);
    ExpectCellsAndHierarchyOfThePoints(150);
}

} // namespace
