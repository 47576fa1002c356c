// Point-based global illumination seen from above: a white floor beside a
// red wall that a directional light reaches, both captured by a point cache
// with lighting. Every sample the floor makes is checked against a CPU
// gather of the same read-back lit points: the points facing the sample
// rendered into its M x M micro-buffer (nearest wins), holes with more than
// two strong neighbours filled, the mean of its texels' light weighted by
// their closeness. A black panel standing between the floor and the wall's
// foot hides what lies behind it. The same mean taken by casting a ray
// through each texel at the wall itself holds the image the points render:
// the wall's share of the view at its closeness. A debug sample behind the
// wall, looking through it, renders only the points that face it.
#include "FwdTestSupport.h"
#include "LitQuadSupport.h"

#include "d3d11/RawBuffer.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/deferred/DeferredRenderer.h"
#include "fwd/raytrace/PointBasedGINode.h"
#include "fwd/raytrace/PointCacheNode.h"
#include "fwd/raytrace/RaytraceBinding.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/MeshRenderElement.h"
#include "scenegraph/Node.h"
#include "support/gpu/ReadBack.h"

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

using namespace TessTest;

namespace {

using Vec3 = std::array<float, 3>;

float PointBasedGIDot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

class PointBasedGIGpuTest : public FwdGpuFixture {
protected:
    static constexpr float kFloorY = -0.5f, kWallX = -0.5f, kPanelX = -0.25f, kPanelTop = -0.2f;
    static constexpr float kMaxDistance = 12.0f;
    static constexpr uint32_t kEdge = 32;

    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        // Looking straight down from y = 2: view x = world x, view y = world z.
        m_camera->m_view.SetRows(1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 2, 1);
        m_floor = std::make_unique<LitQuad>(
                std::array<Vec3, 4>{Vec3{kWallX, kFloorY, -0.9f}, Vec3{kWallX, kFloorY, 0.9f}, Vec3{0.9f, kFloorY, 0.9f},
                                    Vec3{0.9f, kFloorY, -0.9f}},
                Vec3{0, 1, 0}, Vec3{1, 1, 1});
        m_wall = std::make_unique<LitQuad>(
                std::array<Vec3, 4>{Vec3{kWallX, kFloorY, -0.9f}, Vec3{kWallX, 0.7f, -0.9f}, Vec3{kWallX, 0.7f, 0.9f},
                                    Vec3{kWallX, kFloorY, 0.9f}},
                Vec3{1, 0, 0}, Vec3{1, 0.1f, 0.1f});
        // A black panel across the floor, facing the samples.
        m_panel = std::make_unique<LitQuad>(
                std::array<Vec3, 4>{Vec3{kPanelX, kFloorY, -0.9f}, Vec3{kPanelX, kPanelTop, -0.9f},
                                    Vec3{kPanelX, kPanelTop, 0.9f}, Vec3{kPanelX, kFloorY, 0.9f}},
                Vec3{1, 0, 0}, Vec3{0, 0, 0});
        // Cells of 1/8: those of the wall open down to its points at every
        // depth the wall lies at (a cell seen under a texel is drawn whole at
        // its middle, here half a cell behind the wall), so each micro-buffer
        // holds the points themselves.
        m_cache.m_gridResolution = 16;
        m_cache.m_capacity = 1u << 18;
        m_cache.m_applyLighting = true;
        m_cache.m_pointDensity.SetValue(0.25f); // 128 x 128 a face of the box
        m_gi.m_pointCache.AddLink(&m_cache);
        m_gi.m_maxSampleDistance.SetValue(kMaxDistance);
        m_gi.m_tileSize = int32_t(kEdge);
    }
    void TearDown() override
    {
        m_gi.ReleaseFrameResources();
        m_cache.ReleaseFrameResources();
        FwdGpuFixture::TearDown();
    }

    // One frame of the scene (the panel too when asked), lit by a light
    // travelling along -x and down.
    void RenderFrame(bool panel)
    {
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({-5, 1}, background);
        m_context->m_cameraPosition = Tessarine::Core::Vector3(0, 2, 0);
        Tessarine::Scenegraph::LightRecord light;
        light.kind = 0;
        light.direction = Tessarine::Core::Vector3(-0.8f, -0.6f, 0.0f);
        const float colour[4] = {1, 1, 1, 1};
        std::copy(colour, colour + 4, light.colour);
        m_context->m_lights.PushBack(light);
        std::vector<LitQuad*> surfaces = {m_floor.get(), m_wall.get()};
        if (panel) surfaces.push_back(m_panel.get());
        m_cache.m_objects.ClearLinks();
        for (LitQuad* s : surfaces) {
            m_context->m_currentNode = &s->node;
            ASSERT_NE(m_manager->AddMeshRenderElement(m_context.get(), &s->data), nullptr);
            m_cache.m_objects.AddLink(&s->node);
        }
        m_context->m_currentNode = nullptr;
        m_cache.Render(m_context.get(), m_manager);
        m_gi.Render(m_context.get(), m_manager);
        RunFrame();
    }

    std::vector<std::array<float, 4>> Results()
    {
        D3D11::Texture* result = m_gi.GetResultTexture();
        if (!result) return {};
        return HalfFloatTexels(ReadTexture(m_device->GetDevice(), D3D11::RenderDevice::GetGpuContext(), result->GetTexture()));
    }

    struct LitPoint {
        Vec3 position, normal, light;
    };
    // The cache's lit points (not its aggregated ones), in world space.
    std::vector<LitPoint> LitPoints()
    {
        auto* gpu = D3D11::RenderDevice::GetGpuContext();
        const uint32_t count =
                TessTest::ReadBuffer<uint32_t>(m_device->GetDevice(), gpu, m_cache.GetPointCountBuffer()->GetBuffer())[0];
        const auto records = TessTest::ReadBuffer<std::array<uint32_t, 4>>(m_device->GetDevice(), gpu,
                                                                 m_cache.GetPointBuffer()->GetBuffer());
        const auto lights = TessTest::ReadBuffer<std::array<uint32_t, 2>>(m_device->GetDevice(), gpu,
                                                                m_cache.GetLightResultBuffer()->GetBuffer());
        std::vector<LitPoint> out;
        for (uint32_t i = 0; i < count; ++i) {
            const auto& r = records[i];
            LitPoint p;
            const uint32_t q[3] = {r[0] & 0xFFFF, r[0] >> 16, r[1] & 0xFFFF};
            for (size_t a = 0; a < 3; ++a) {
                p.position[a] = float(q[a]) / 65535.0f * 2.0f - 1.0f;
                p.normal[a] = float((r[3] >> (10 * a)) & 1023) / 1023.0f * 2.0f - 1.0f;
            }
            p.light = {Tessarine::Core::HalfToFloat(uint16_t(lights[i][0] & 0xFFFF)),
                       Tessarine::Core::HalfToFloat(uint16_t(lights[i][0] >> 16)),
                       Tessarine::Core::HalfToFloat(uint16_t(lights[i][1] & 0xFFFF))};
            out.push_back(p);
        }
        return out;
    }

    // The floor point under a pixel of the top-down view.
    static Vec3 FloorPoint(uint32_t x, uint32_t y)
    {
        return {(float(x) + 0.5f) / float(kSize) * 2.0f - 1.0f, kFloorY, 1.0f - (float(y) + 0.5f) / float(kSize) * 2.0f};
    }

    // The sample's frame as the effect builds it for a normal along +y, its
    // origin just under the floor.
    struct SampleFrame {
        Vec3 origin, t = {1, 0, 0}, b = {0, 0, -1}, n = {0, 1, 0};
        explicit SampleFrame(const Vec3& at) : origin{at[0], at[1] - 0.005f, at[2]} {}
        Vec3 Local(const Vec3& p) const
        {
            const Vec3 v = {p[0] - origin[0], p[1] - origin[1], p[2] - origin[2]};
            return {PointBasedGIDot(v, t), PointBasedGIDot(v, b), PointBasedGIDot(v, n)};
        }
    };
    static constexpr float kTanHalfView = 2.7474774f; // tan 70 degrees

    // The closeness weight of a depth along the normal.
    static float Closeness(float z) { return float(uint32_t(255.0f * (1.0f - std::clamp(z / kMaxDistance, 0.0f, 1.0f)))); }
    static float Weight(float closeness)
    {
        const float w = std::min(closeness * 1.2f / 255.0f, 1.0f);
        return w * w;
    }

    // Holes with more than two strong neighbours take the strongest of
    // themselves and those neighbours.
    static std::vector<uint32_t> Dilated(const std::vector<uint32_t>& texels)
    {
        std::vector<uint32_t> out = texels;
        for (int y = 0; y < int(kEdge); ++y)
            for (int x = 0; x < int(kEdge); ++x) {
                const uint32_t own = texels[y * kEdge + x];
                if ((own >> 24) >= 100) continue;
                uint32_t strong = 0, best = own;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int qx = x + dx, qy = y + dy;
                        if ((dx == 0 && dy == 0) || qx < 0 || qy < 0 || qx >= int(kEdge) || qy >= int(kEdge)) continue;
                        const uint32_t v = texels[qy * kEdge + qx];
                        if ((v >> 24) > 100) {
                            ++strong;
                            best = std::max(best, v);
                        }
                    }
                if (strong > 2) out[y * kEdge + x] = best;
            }
        return out;
    }

    // The mean of a micro-buffer's texels, each point's light times its
    // closeness weight (empty texels black).
    static Vec3 TexelMean(const std::vector<uint32_t>& texels, const std::vector<Vec3>& light)
    {
        Vec3 sum = {0, 0, 0};
        for (uint32_t v : texels) {
            if (v == 0x00FFFFFFu) continue;
            for (size_t a = 0; a < 3; ++a) sum[a] += light[v & 0x00FFFFFFu][a] * Weight(float(v >> 24));
        }
        for (float& c : sum) c /= float(kEdge * kEdge);
        return sum;
    }

    // The micro-buffer of a floor point rendered on the CPU from every lit
    // point facing it, dilated.
    static std::vector<uint32_t> MicroBuffer(const Vec3& at, const std::vector<LitPoint>& points)
    {
        const SampleFrame frame(at);
        std::vector<uint32_t> texels(kEdge * kEdge, 0x00FFFFFFu);
        for (uint32_t i = 0; i < points.size(); ++i) {
            const LitPoint& p = points[i];
            if (!(PointBasedGIDot(p.normal, frame.n) < 0.001f)) continue;
            const Vec3 s = frame.Local(p.position);
            if (!(s[2] > 0.0001f && s[2] < kMaxDistance)) continue;
            const float ndc[2] = {s[0] / (s[2] * kTanHalfView), s[1] / (s[2] * kTanHalfView)};
            if (std::fabs(ndc[0]) >= 1.0f || std::fabs(ndc[1]) >= 1.0f) continue;
            uint32_t texel[2];
            for (int a = 0; a < 2; ++a)
                texel[a] = uint32_t(std::clamp(ndc[a] * 0.5f + 0.5f, 0.0f, 1.0f) * float(kEdge - 1));
            uint32_t& v = texels[texel[1] * kEdge + texel[0]];
            v = std::max(v, (uint32_t(Closeness(s[2])) << 24) | i);
        }
        return Dilated(texels);
    }

    // Its mean.
    static Vec3 MicroBufferGather(const Vec3& at, const std::vector<LitPoint>& points)
    {
        std::vector<Vec3> light;
        for (const LitPoint& p : points) light.push_back(p.light);
        return TexelMean(MicroBuffer(at, points), light);
    }

    // The same image cast at the wall itself: a ray through each texel's
    // middle meets the wall's plane within its edges, there the wall's mean
    // light at that closeness; dilated as the points' image is.
    static Vec3 WallCast(const Vec3& at, const std::vector<LitPoint>& points)
    {
        const SampleFrame frame(at);
        Vec3 wallLight = {0, 0, 0};
        int wallPoints = 0;
        for (const LitPoint& p : points)
            if (p.normal[0] > 0.9f && std::fabs(p.position[0] - kWallX) < 0.01f) {
                for (size_t a = 0; a < 3; ++a) wallLight[a] += p.light[a];
                ++wallPoints;
            }
        if (wallPoints == 0) return {0, 0, 0};
        for (float& c : wallLight) c /= float(wallPoints);
        std::vector<uint32_t> texels(kEdge * kEdge, 0x00FFFFFFu);
        for (uint32_t y = 0; y + 1 < kEdge; ++y)
            for (uint32_t x = 0; x + 1 < kEdge; ++x) {
                // The ray (u, w, 1) in the sample's frame, in world space.
                const float u = ((float(x) + 0.5f) / float(kEdge - 1) * 2.0f - 1.0f) * kTanHalfView;
                const float w = ((float(y) + 0.5f) / float(kEdge - 1) * 2.0f - 1.0f) * kTanHalfView;
                Vec3 ray;
                for (size_t a = 0; a < 3; ++a) ray[a] = frame.t[a] * u + frame.b[a] * w + frame.n[a];
                if (!(ray[0] < 0.0f)) continue;
                const float z = (kWallX - frame.origin[0]) / ray[0]; // depth along the normal
                const float hitY = frame.origin[1] + z * ray[1], hitZ = frame.origin[2] + z * ray[2];
                if (z <= 0.0001f || z >= kMaxDistance || hitY < kFloorY || hitY > 0.7f || std::fabs(hitZ) > 0.9f) continue;
                texels[y * kEdge + x] = uint32_t(Closeness(z)) << 24;
            }
        return TexelMean(Dilated(texels), std::vector<Vec3>(1, wallLight));
    }

    std::unique_ptr<LitQuad> m_floor, m_wall, m_panel;
    Fwd::PointCacheNode m_cache;
    Fwd::PointBasedGINode m_gi;
};

// Every sample of the frame (alpha 1) against the CPU gather of the same
// points, without and with the panel; red light from a red wall; the
// panel darkens the floor just behind it and brightens nothing.
TEST_F(PointBasedGIGpuTest, TheFloorGathersTheWallsLightAsTheSamePointsSendIt)
{
    std::map<uint32_t, float> open; // red of each sample without the panel
    for (bool panel : {false, true}) {
        SCOPED_TRACE(panel ? "with the panel" : "without the panel");
        m_gi.ReleaseFrameResources(); // this frame's samples only
        RenderFrame(panel);
        ASSERT_NE(m_cache.GetHierarchyVolume(), nullptr);
        const std::vector<std::array<float, 4>> results = Results();
        ASSERT_EQ(results.size(), size_t(kSize) * kSize);
        const std::vector<LitPoint> points = LitPoints();
        int samples = 0, hidden = 0, behind = 0, brighter = 0;
        double gathered = 0.0, cast = 0.0;
        for (uint32_t y = 2; y + 2 < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) {
                const std::array<float, 4>& r = results[y * kSize + x];
                const Vec3 at = FloorPoint(x, y);
                // Floor samples clear of the wall and the panel.
                if (r[3] != 1.0f || at[0] < kWallX + 0.04f || std::fabs(at[0] - kPanelX) < 0.04f) continue;
                if (panel && at[0] < kPanelX) continue;
                const Vec3 expected = MicroBufferGather(at, points);
                ++samples;
                EXPECT_LT(std::fabs(r[0] - expected[0]), 0.07f * expected[0] + 0.001f)
                        << "pixel " << x << ", " << y << ": " << r[0] << " " << r[1] << " " << r[2] << ", expected "
                        << expected[0] << " " << expected[1] << " " << expected[2];
                EXPECT_LT(r[1], r[0] * 0.15f + 0.003f) << "pixel " << x << ", " << y;
                const uint32_t key = y * kSize + x;
                if (!panel) {
                    open[key] = r[0];
                    gathered += r[0];
                    cast += WallCast(at, points)[0];
                } else if (open.count(key)) {
                    brighter += r[0] > open[key] * 1.05f + 0.003f;
                    if (at[0] < kPanelX + 0.2f) {
                        ++behind;
                        hidden += r[0] < 0.5f * open[key];
                    }
                }
            }
        EXPECT_GT(samples, 20);
        if (panel) {
            EXPECT_GT(behind, 3);
            EXPECT_EQ(hidden, behind);
            EXPECT_EQ(brighter, 0);
        } else {
            // The points' images are the wall's.
            EXPECT_GT(gathered, cast * 0.95);
            EXPECT_LT(gathered, cast * 1.05);
        }
        m_manager->ResetFrame();
    }
}

// The micro-buffer passes empty only their samples' tiles: a frame whose
// borrowed micro-buffers held other work's texels gives, bit for bit, the
// result of one whose micro-buffers were emptied whole.
TEST_F(PointBasedGIGpuTest, AFrameOnDirtyMicroBuffersGivesTheResultOfEmptiedOnes)
{
    RenderFrame(false); // the micro-buffers' size
    ASSERT_NE(m_gi.GetDebugRasterTexture(), nullptr);
    const uint32_t w = m_gi.GetDebugRasterTexture()->GetWidth(), h = m_gi.GetDebugRasterTexture()->GetHeight();
    m_manager->ResetFrame();
    std::vector<uint8_t> results[2];
    const uint32_t fills[2] = {0x00FFFFFFu, 0xFF000001u}; // emptied; the nearest of points
    for (int run = 0; run < 2; ++run) {
        m_gi.ReleaseFrameResources(); // the same samples each run
        // The two micro-buffers a pass holds at once, left filled.
        D3D11::Texture* borrowed[2] = {};
        for (D3D11::Texture*& t : borrowed) {
            t = Fwd::Raytrace::BorrowTexture(w, h, Tessarine::Platform::Gpu::FORMAT_R32_UINT);
            ASSERT_NE(t, nullptr);
            t->ClearUnorderedAccessView(fills[run]);
        }
        for (D3D11::Texture*& t : borrowed) Fwd::Raytrace::GiveBack(t);
        RenderFrame(false);
        ASSERT_NE(m_gi.GetResultTexture(), nullptr);
        results[run] = ReadTexture(m_device->GetDevice(), D3D11::RenderDevice::GetGpuContext(),
                                   m_gi.GetResultTexture()->GetTexture());
        m_manager->ResetFrame();
    }
    ASSERT_FALSE(results[0].empty());
    EXPECT_TRUE(results[0] == results[1]) << "the dirty micro-buffers changed the result";
    int lit = 0;
    const std::vector<std::array<float, 4>> texels = HalfFloatTexels(results[0]);
    for (const auto& t : texels) lit += t[3] == 1.0f && t[0] > 0.0f;
    EXPECT_GT(lit, 20) << "samples that gathered light";
}

// The debug sample 0.05 behind the wall looks along +x through it: the
// wall's points face away from it (their normal along +x too) and stay
// out of its micro-buffer, though they lie nearest; the floor's points
// face it and fill part of it. Every texel of a lit point holds a point
// facing the sample.
TEST_F(PointBasedGIGpuTest, TheDebugSampleRendersOnlyThePointsThatFaceIt)
{
    Tessarine::Scenegraph::Node probe;
    probe.m_worldMatrix.SetIdentity();
    const float rows[4][3] = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {kWallX - 0.05f, 0.1f, 0}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) probe.m_worldMatrix.m[r][c] = rows[r][c];
    m_gi.m_debugSampleNode.AddLink(&probe);
    RenderFrame(false);
    ASSERT_NE(m_gi.GetDebugRasterTexture(), nullptr);
    const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), D3D11::RenderDevice::GetGpuContext(),
                                                   m_gi.GetDebugRasterTexture()->GetTexture());
    ASSERT_EQ(bytes.size(), size_t(kEdge) * kEdge * 4);
    const std::vector<LitPoint> points = LitPoints();
    const Vec3 view = {1, 0, 0};
    int facing = 0, away = 0;
    for (size_t i = 0; i < bytes.size(); i += 4) {
        uint32_t texel;
        std::memcpy(&texel, &bytes[i], 4);
        const uint32_t index = texel & 0x00FFFFFFu;
        if (texel == 0x00FFFFFFu || index >= points.size()) continue;
        if (PointBasedGIDot(points[index].normal, view) < 0.001f) ++facing;
        else ++away;
    }
    EXPECT_EQ(away, 0) << "texels of points facing away from the sample";
    EXPECT_GT(facing, int(kEdge)) << "the floor's points";
    m_gi.m_debugSampleNode.ClearLinks();
    m_manager->ResetFrame();
}

// The micro-buffer passes launch one group per sample a pass holds: none
// for a pass past the frame's samples, the rest of them in the last pass,
// never more than the pass's room, its texture's tiles or the transforms
// bound.
TEST_F(PointBasedGIGpuTest, EachMicroBufferPassLaunchesAGroupPerSampleItHolds)
{
    Tessarine::Core::Ref<Fwd::BaseShader> effect = Fwd::BaseShader::CreateFromEmbedded(Fwd::PointBasedGINode::kEffectName);
    ASSERT_TRUE(effect);
    Tessarine::Core::Ref<D3D11::StructuredBuffer> transforms(new D3D11::StructuredBuffer());
    ASSERT_TRUE(transforms->Create(40000, 64, false, false, nullptr));
    Tessarine::Core::Ref<D3D11::RawBuffer> groups(new D3D11::RawBuffer());
    ASSERT_TRUE(groups->Create(16, true, false));
    struct Case {
        uint32_t count, offset, room, nx, ny, groups;
    };
    const Case cases[] = {
        {0, 0, 16384, 128, 128, 0},          {5000, 0, 16384, 128, 128, 5000},
        {5000, 16384, 16384, 128, 128, 0},   {20000, 16384, 16384, 128, 128, 3616},
        {39000, 16384, 16384, 128, 128, 16384}, {50000, 32768, 16384, 128, 128, 7232},
        {9, 0, 16384, 2, 2, 4},
    };
    for (const Case& c : cases) {
        Tessarine::Core::Ref<D3D11::RawBuffer> count(new D3D11::RawBuffer());
        ASSERT_TRUE(count->Create(16, false, true));
        if (auto* words = static_cast<uint32_t*>(count->Lock())) {
            words[0] = c.count;
            count->Unlock();
        }
        Fwd::Raytrace::Bind(effect.Get(), "SAMPLETRANSFORMBUFFER", transforms.Get());
        Fwd::Raytrace::BindRaw(effect.Get(), "SAMPLECOUNTBUFFER", count.Get());
        Fwd::Raytrace::BindUInt(effect.Get(), "SAMPLEINDEXOFFSET", c.offset);
        Fwd::Raytrace::BindUInt(effect.Get(), "MAXSAMPLESPERPASS", c.room);
        const uint32_t tiles[2] = {c.nx, c.ny};
        effect->GetVariableBySemantic("NUMOUTPUTSAMPLES")->SetRawValue(tiles, sizeof(tiles));
        effect->GetVariableBySemantic("RWPASSGROUPCOUNTBUFFER")->SetUnorderedAccessView(groups->GetUnorderedAccessView());
        ASSERT_TRUE(Fwd::Raytrace::Run(effect.Get(), m_context.get(), "CountPassGroups", 1, 1, 1));
        Fwd::Raytrace::UnbindComputeWrites();
        const std::vector<uint32_t> out =
                TessTest::ReadBuffer<uint32_t>(m_device->GetDevice(), D3D11::RenderDevice::GetGpuContext(), groups->GetBuffer());
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out[0], c.groups) << c.count << " samples from " << c.offset;
    }
}

} // namespace
