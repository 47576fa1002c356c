// The two ambient occlusions of the deferred pass over a floor with raised
// parts (orthographic camera, known depths and normals): every
// lighting slot of the layer against a CPU evaluation of the same samples
// at the same depths, for the apply modes and blend amounts of screen-space
// ambient occlusion and the settings table of HD ambient occlusion; the
// tile space each record's slots live in; and frames without the G-buffer
// pass, where neither does anything.

#include "FwdTestSupport.h"

#include "core/math/Random.h"
#include "d3d11/RawBuffer.h"
#include "fwd/deferred/DeferredRenderer.h"
#include "fwd/postfx/HDAONode.h"
#include "fwd/postfx/ScreenSpaceAmbientOcclusionNode.h"
#include "fwd/render/MeshRenderElement.h"
#include "fwd/render/RenderJob.h"
#include "fwd/render/RenderPass.h"
#include "fwd/familybase/MaterialShadingState.h"

#include <algorithm>
#include <cmath>
#include <functional>

using namespace TessTest;
using Tessarine::Fwd::HDAONode;
using Tessarine::Fwd::ScreenSpaceAmbientOcclusionNode;

namespace {

constexpr float kFloorZ = 5.0f, kSlabZ = 4.0f;
// Every lighting slot starts the occlusion with light (1, 0.5, 1) and an
// ambient half of 0.5.
constexpr uint32_t kPresetWord = 0x38003C00u;

// The surface's view depth under a point of the frame (x, y in -1..1): two
// slabs at z = 4 over a floor at z = 5, with a trench of two pixels between
// them. No slab edge passes a pixel centre.
float SurfaceZ(float x, float y)
{
    const float ax = std::fabs(x);
    return ax >= 0.0234f && ax <= 0.62f && std::fabs(y) <= 0.5f ? kSlabZ : kFloorZ;
}
float PixelZ(int px, int py) { return SurfaceZ((px + 0.5f) / 32.0f - 1.0f, 1.0f - (py + 0.5f) / 32.0f); }

// The screen-space occlusion's scene: a ridge running up the frame whose
// slopes rise from the floor at |x| = 0.4 to z = 4.2 at x = 0. Its depths
// have no steps, so the occlusion at every slot changes smoothly with the
// sample points and can be compared closely.
float PixelX(int px) { return (px + 0.5f) / 32.0f - 1.0f; }
float RidgeZ(int px) { return kFloorZ - std::max(0.0f, 0.8f - 2.0f * std::fabs(PixelX(px))); }
void RidgeNormal(int px, float n[3])
{
    const float x = PixelX(px), k = 1.0f / std::sqrt(5.0f);
    n[0] = std::fabs(x) < 0.4f ? (x < 0.0f ? -2.0f * k : 2.0f * k) : 0.0f;
    n[1] = 0.0f;
    n[2] = std::fabs(x) < 0.4f ? -k : -1.0f;
}

float Half(float v) { return Tessarine::Core::HalfToFloat(uint16_t(v)); }
float Saturate(float v) { return std::min(std::max(v, 0.0f), 1.0f); }

// One lighting slot read back: its pixel and the four halves.
struct Slot {
    int x, y;
    float light[3];
    float ambientVisibility;
};

// Runs jobs of the G-buffer pass around the occlusion: the preset before
// it (24,000) and the read-back after it (29,000).
class StepJob : public Tessarine::Fwd::RenderJob {
public:
    StepJob(int32_t priority, std::function<void(Tessarine::Fwd::RenderManager*)> step)
        : m_priority(priority), m_step(std::move(step))
    {
    }
    int32_t GetPriority() override { return m_priority; }
    void Execute(Tessarine::Fwd::RenderContext*, Tessarine::Fwd::RenderManager* manager) override { m_step(manager); }

private:
    int32_t m_priority;
    std::function<void(Tessarine::Fwd::RenderManager*)> m_step;
};

class AmbientOcclusionGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_material.Reset();
        m_material.m_lit = 1;
        // The floor and the two slab tops, each a quad facing the camera.
        const float k = 1.0f / std::sqrt(5.0f);
        // Quads facing the camera: x from x0 (depth z0) to x1 (depth z1).
        Build(m_mesh, m_data, {{-1, 1, -1, 1, kFloorZ, kFloorZ, 0}, {-0.62f, -0.0234f, -0.5f, 0.5f, kSlabZ, kSlabZ, 0},
                               {0.0234f, 0.62f, -0.5f, 0.5f, kSlabZ, kSlabZ, 0}});
        Build(m_ridge, m_ridgeData, {{-1, 1, -1, 1, kFloorZ, kFloorZ, 0}, {-0.4f, 0, -1, 1, kFloorZ, 4.2f, -2 * k},
                                     {0, 0.4f, -1, 1, 4.2f, kFloorZ, 2 * k}});
    }

    // The meshes' buffers go before the device closes.
    void TearDown() override
    {
        if (m_manager) m_manager->ResetFrame();
        m_jobs.clear();
        for (TestMesh* mesh : {&m_mesh, &m_ridge}) {
            mesh->buffers.clear();
            mesh->owner.Reset();
        }
        FwdGpuFixture::TearDown();
    }

    struct Quad {
        float x0, x1, y0, y1, z0, z1, nx;
    };
    void Build(TestMesh& mesh, Tessarine::Fwd::MeshRenderData& data, const std::vector<Quad>& quads)
    {
        std::vector<float> positions, normals;
        std::vector<uint32_t> indices;
        for (const Quad& q : quads) {
            const uint32_t first = uint32_t(positions.size() / 4);
            for (float p : {q.x0, q.y1, q.z0, 1.0f, q.x1, q.y1, q.z1, 1.0f, q.x0, q.y0, q.z0, 1.0f, q.x1, q.y0, q.z1, 1.0f})
                positions.push_back(p);
            const float nz = -std::sqrt(1.0f - q.nx * q.nx);
            for (int i = 0; i < 4; ++i)
                for (float n : {q.nx, 0.0f, nz, 0.0f}) normals.push_back(n);
            for (uint32_t i : {0u, 1u, 2u, 2u, 1u, 3u}) indices.push_back(first + i);
        }
        mesh.SetTriangles(positions, normals, indices);
        const float lo[3] = {-1, -1, 0}, hi[3] = {1, 1, 10};
        mesh.geometry.SetBounds(lo, hi);
        data.m_geometry = &mesh.geometry;
        data.m_material = &m_material;
        const float bounds[6] = {-1, -1, 0, 1, 1, 10};
        std::copy(bounds, bounds + 6, data.m_bounds);
    }

    // One frame of the scene with the node's job queued by `queue`; the
    // lighting slots as they are after the occlusion.
    std::vector<Slot> Frame(const std::function<void()>& queue, const Tessarine::Fwd::MeshRenderData* scene = nullptr)
    {
        const float background[4] = {0, 0, 0, 1};
        std::vector<Slot> slots;
        BeginFrame({-5, 1}, background);
        EXPECT_NE(m_manager->AddMeshRenderElement(m_context.get(), scene ? scene : &m_data), nullptr);
        m_jobs.emplace_back(new StepJob(24000, [this](Tessarine::Fwd::RenderManager* manager) {
            Tessarine::Fwd::DeferredLayerTiles* tiles = manager->GetDeferredRenderer()->GetLayerTiles(m_layer.get());
            if (tiles && tiles->m_lighting) tiles->m_lighting->ClearUnorderedAccessView(kPresetWord);
        }));
        m_manager->GetRenderPass(-5)->AddPostRenderJob(m_jobs.back().Get());
        queue();
        m_jobs.emplace_back(new StepJob(29000, [&](Tessarine::Fwd::RenderManager* manager) {
            slots = ReadSlots(manager->GetDeferredRenderer()->GetLayerTiles(m_layer.get()));
        }));
        m_manager->GetRenderPass(-5)->AddPostRenderJob(m_jobs.back().Get());
        RunFrame();
        return slots;
    }

    // Every slot of every tile record, with the check that each record's
    // pixels keep their slots inside the record's own space of 64 x samples.
    std::vector<Slot> ReadSlots(Tessarine::Fwd::DeferredLayerTiles* tiles)
    {
        std::vector<Slot> out;
        if (!tiles || !tiles->m_lighting || !tiles->m_tileInfo || !tiles->m_pixelSampleInfo || !tiles->m_tileCount) {
            ADD_FAILURE() << "no tiles";
            return out;
        }
        const auto info = ReadBack<uint32_t>(tiles->m_tileInfo);
        const auto runs = ReadBack<uint32_t>(tiles->m_pixelSampleInfo);
        const auto lighting = ReadBack<uint32_t>(tiles->m_lighting);
        const auto* count = static_cast<const uint32_t*>(tiles->m_tileCount->LockDebugBuffer());
        const uint32_t records = count ? std::min(count[0], tiles->TileCount()) : 0;
        if (tiles->m_tileCount->GetDebugBuffer()) tiles->m_tileCount->GetDebugBuffer()->Unlock();
        const uint32_t space = 64 * tiles->m_samples;
        EXPECT_GE(tiles->m_lighting->GetElementCount(), tiles->TileCount() * space);
        EXPECT_EQ(records, tiles->TileCount()) << "the floor covers every tile";
        for (uint32_t r = 0; r < records; ++r) {
            const uint32_t* record = &info[r * 14];
            EXPECT_EQ(record[10], r * space);
            for (uint32_t p = 0; p < 64; ++p) {
                const uint32_t first = runs[(r * 64 + p) * 2], n = runs[(r * 64 + p) * 2 + 1];
                EXPECT_GE(first, r * space);
                EXPECT_LE(first + n, (r + 1) * space) << "record " << r << " pixel " << p;
                for (uint32_t k = 0; k < n && first + k < lighting.size() / 2; ++k) {
                    const uint32_t a = lighting[(first + k) * 2], b = lighting[(first + k) * 2 + 1];
                    out.push_back({int(record[8] + p % 8), int(record[9] + p / 8),
                                   {Half(a & 0xFFFF), Half(a >> 16), Half(b & 0xFFFF)},
                                   1.0f - Half(b >> 16)});
                }
            }
        }
        return out;
    }

    // The open part of the hemisphere at a pixel's sample slot of the ridge,
    // as the effect works it out: the same points, angle and depth image.
    static float SsaoVisibility(int px, int py, const float (*samples)[4], float zBias, float rayLength, float blend)
    {
        float n[3];
        RidgeNormal(px, n);
        const float p[3] = {PixelX(px), 1.0f - (py + 0.5f) / 32.0f, RidgeZ(px)};
        float origin[3];
        for (int c = 0; c < 3; ++c) origin[c] = p[c] + n[c] * zBias;
        auto cross = [](const float a[3], const float b[3], float out[3]) {
            out[0] = a[1] * b[2] - a[2] * b[1];
            out[1] = a[2] * b[0] - a[0] * b[2];
            out[2] = a[0] * b[1] - a[1] * b[0];
        };
        // Tangent frame: cross((0, 1, 0), n) normalised, turned by the angle.
        const float up[3] = {0, 1, 0};
        float t0[3], b0[3], t[3], b[3];
        cross(up, n, t0);
        const float length = std::sqrt(t0[0] * t0[0] + t0[1] * t0[1] + t0[2] * t0[2]);
        for (float& c : t0) c /= length;
        cross(n, t0, b0);
        uint32_t m = uint32_t(py * 64 + px) * 32u;
        m = m ^ (m << 13);
        m = m * (m * m * 15731u + 789221u) + 1376312589u;
        const float theta = float(m & 0x7FFFFFFFu) * 2.8917566e-9f;
        for (int c = 0; c < 3; ++c) t[c] = t0[c] * std::cos(theta) + b0[c] * std::sin(theta);
        cross(n, t, b);
        auto depthAt = [](float u, float v) {
            const float tx = u * 32.0f - 0.5f, ty = v * 32.0f - 0.5f;
            const int ix = int(std::floor(tx)), iy = int(std::floor(ty));
            const float fx = tx - std::floor(tx), fy = ty - std::floor(ty);
            auto texel = [](int i, int) { return RidgeZ(std::clamp(i, 0, 31) * 2); };
            const float top = texel(ix, iy) + (texel(ix + 1, iy) - texel(ix, iy)) * fx;
            const float bottom = texel(ix, iy + 1) + (texel(ix + 1, iy + 1) - texel(ix, iy + 1)) * fx;
            return top + (bottom - top) * fy;
        };
        const float plane = n[0] * origin[0] + n[1] * origin[1] + n[2] * origin[2];
        double occluded = 0.0004, weights = 0.0004;
        for (int i = 0; i < 36; ++i) {
            const float* s = samples[i];
            float q[3];
            for (int c = 0; c < 3; ++c) q[c] = origin[c] + t[c] * s[0] + b[c] * s[1] + n[c] * s[2];
            const float u = q[0] * 0.5f + 0.5f, v = 0.5f - q[1] * 0.5f;
            if (u < 0.0f || v < 0.0f || u > 1.0f || v > 1.0f) continue;
            const float scene[3] = {q[0], q[1], depthAt(u, v)};
            const float h = n[0] * scene[0] + n[1] * scene[1] + n[2] * scene[2] - plane;
            const float r = (s[2] - h) / s[2];
            const float w = Saturate(1.0f + r * rayLength);
            occluded += Saturate(1.0f - r) * w;
            weights += w;
        }
        return Saturate(1.0f - std::min(float(occluded / weights), 1.0f) * blend);
    }

    // HD ambient occlusion at a pixel of the scene, as the effect works it
    // out (stored normals all (0, 0, -1)).
    struct HdaoSettings {
        float intensity, normalScale, reject, accept, acceptAngle;
    };
    static float HdaoOcclusion(int px, int py, const HdaoSettings& s)
    {
        static const float pattern[20][2] = {{1, -1}, {0, 1},  {0, 3}, {2, 1}, {3, -1}, {1, -3}, {1, -5},
                                             {3, -3}, {5, -1}, {4, 1}, {2, 3}, {0, 5},  {0, 7},  {2, 5},
                                             {4, 3},  {6, 1},  {7, -1}, {5, -3}, {3, -5}, {1, -7}};
        static const float weights[20][4] = {
            {1, 0.5f, 0.44721f, 0.70711f},          {0.5f, 0.44721f, 0.70711f, 1},
            {0.3f, 0.29104f, 0.37947f, 0.4f},       {0.42426f, 0.33282f, 0.37947f, 0.53666f},
            {0.4f, 0.3f, 0.29104f, 0.37947f},       {0.53666f, 0.42426f, 0.33282f, 0.37947f},
            {0.3153f, 0.29069f, 0.2414f, 0.25495f}, {0.36056f, 0.29069f, 0.26f, 0.30641f},
            {0.26f, 0.21667f, 0.21372f, 0.25495f},  {0.29069f, 0.2414f, 0.25495f, 0.3153f},
            {0.29069f, 0.26f, 0.30641f, 0.36056f},  {0.21667f, 0.21372f, 0.25495f, 0.26f},
            {0.175f, 0.17365f, 0.19799f, 0.2f},     {0.22136f, 0.2087f, 0.2401f, 0.25997f},
            {0.24749f, 0.21864f, 0.2401f, 0.28f},   {0.22136f, 0.1923f, 0.19799f, 0.23016f},
            {0.2f, 0.175f, 0.17365f, 0.19799f},     {0.25997f, 0.22136f, 0.2087f, 0.2401f},
            {0.28f, 0.24749f, 0.21864f, 0.2401f},   {0.23016f, 0.22136f, 0.1923f, 0.19799f}};
        // Neighbour normals: all four pairs have the dot product 1.
        const float term = 1.0f > s.acceptAngle ? 0.0f : 0.75f;
        const float e = 0.5f + 0.25f * 4 * term;
        if (!(e > 0.5f)) return 0.0f;
        auto inside = [](int x, int y) { return x >= 0 && y >= 0 && x < 64 && y < 64; };
        // Outside the frame: the far plane (z = 10), never in front.
        auto viewDepth = [&](int x, int y) { return inside(x, y) ? PixelZ(x, y) : 10.0f; };
        auto normalZ = [&](int x, int y) { return inside(x, y) ? -1.0f : 0.0f; };
        auto passes = [&](float a, float b) { return s.accept < a && a < s.reject && s.accept < b && b < s.reject; };
        const float z = viewDepth(px, py), zn = z - s.normalScale;
        const int corner[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        const int first[4] = {2, 3, 1, 0}, second[4] = {1, 0, 2, 3};
        double sum = 0;
        for (int i = 0; i < 20; ++i) {
            const float u[2] = {pattern[i][0] * 64.0f / 512.0f + 1.0f, pattern[i][1] * 64.0f / 384.0f + 1.0f};
            const int plus[2] = {int(px + u[0]), int(py + u[1])};
            const int minus[2] = {int(px - u[0] + 1.0f), int(py - u[1] + 1.0f)};
            for (int k = 0; k < 4; ++k) {
                const int ax = plus[0] + corner[first[k]][0], ay = plus[1] + corner[first[k]][1];
                const int bx = minus[0] + corner[second[k]][0], by = minus[1] + corner[second[k]][1];
                const float da = viewDepth(ax, ay), db = viewDepth(bx, by);
                if (passes(z - da, z - db)) sum += weights[i][k] * e;
                const float dan = da + normalZ(ax, ay) * s.normalScale, dbn = db + normalZ(bx, by) * s.normalScale;
                if (passes(zn - dan, zn - dbn)) sum += weights[i][k] * e;
            }
        }
        return Saturate(float(sum) * s.intensity * 0.013367346f);
    }

    Tessarine::Fwd::MaterialShadingState m_material;
    TestMesh m_mesh, m_ridge;
    Tessarine::Fwd::MeshRenderData m_data, m_ridgeData;
    std::vector<Tessarine::Core::Ref<StepJob>> m_jobs; // the passes hold them until the frame is reset
};

TEST(ScreenSpaceAmbientOcclusionNodeTest, SamplesRayLengthAndInterface)
{
    float samples[36][4];
    ScreenSpaceAmbientOcclusionNode::MakeHemisphereSamples(0, 0.5f, samples);
    for (const auto& s : samples) {
        const float length = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
        EXPECT_GE(length, 0.05f * 0.5f - 1e-6f);
        EXPECT_LE(length, 0.5f + 1e-6f);
        EXPECT_GE(s[2], 0.0f) << "above the tangent plane";
        EXPECT_EQ(s[3], 1.0f);
    }
    float later[36][4];
    ScreenSpaceAmbientOcclusionNode::MakeHemisphereSamples(1, 0.5f, later);
    EXPECT_NE(samples[0][0], later[0][0]) << "each sub-frame draws its own points";

    struct {
        float distance, rayLength;
    } cases[] = {{10.0f, 0.1f}, {0.5f, 2.0f}, {0.0f, ScreenSpaceAmbientOcclusionNode::kUnboundedRayLength},
                 {-0.0f, ScreenSpaceAmbientOcclusionNode::kUnboundedRayLength}};
    for (const auto& c : cases) {
        const float r = ScreenSpaceAmbientOcclusionNode::RayLength(c.distance);
        EXPECT_FLOAT_EQ(r, c.rayLength) << c.distance;
        EXPECT_TRUE(std::isfinite(r * 0.0f)) << "no NaN for a sample level with the point";
    }

    ScreenSpaceAmbientOcclusionNode node;
    Tessarine::Scenegraph::EnvelopeList envelopes;
    ASSERT_EQ(node.GetEnvelopes(envelopes), 6);
    const char* names[] = {"Active", "Blend Amount", "Blur Size", "Z Bias", "Max Ray Distance", "Blend Amount"};
    for (int i = 0; i < 6; ++i) EXPECT_STREQ(envelopes[i]->GetName(), names[i]);
    EXPECT_EQ(envelopes[5], &node.m_occlusionBlend);
    Tessarine::Scenegraph::NodeInputList inputs;
    ASSERT_GE(node.GetNodeInputs(inputs), 1);
    EXPECT_STREQ(inputs[0]->GetName(), "Objects");

    HDAONode hdao;
    Tessarine::Scenegraph::EnvelopeList hdaoEnvelopes;
    ASSERT_EQ(hdao.GetEnvelopes(hdaoEnvelopes), 7);
    const char* hdaoNames[] = {"Active",        "Blend Amount", "Intensity",   "Reject Radius",
                               "Accept Radius", "Normal Scale", "Accept Angle"};
    for (int i = 0; i < 7; ++i) EXPECT_STREQ(hdaoEnvelopes[i]->GetName(), hdaoNames[i]);
    EXPECT_EQ(hdao.GetRenderJob()->GetPriority(), 25000);
}

TEST_F(AmbientOcclusionGpuTest, ScreenSpaceOcclusionMatchesTheCpuForEveryApplyModeAndBlend)
{
    ScreenSpaceAmbientOcclusionNode node;
    ASSERT_NE(node.CurrentEffect(), nullptr);
    node.m_blurSize.SetValue(0.2f);
    node.m_zBias.SetValue(0.02f);
    node.m_maxRayDistance.SetValue(100.0f);
    float samples[36][4];
    ScreenSpaceAmbientOcclusionNode::MakeHemisphereSamples(0, 0.2f, samples);

    struct Case {
        int32_t mode;
        float blend;
    } cases[] = {{0, 1.0f}, {1, 1.0f}, {2, 1.0f}, {0, 0.0f}, {1, 0.5f}};
    for (const Case& c : cases) {
        node.m_applyMode = c.mode;
        node.m_occlusionBlend.SetValue(c.blend);
        const std::vector<Slot> slots = Frame([&] { node.Render(m_context.get(), m_manager); }, &m_ridgeData);
        ASSERT_EQ(node.GetLastRun(), 1);
        ASSERT_EQ(slots.size(), size_t(kSize * kSize)) << "one slot a pixel";
        int darkened = 0, occluded = 0;
        double occludedError = 0;
        for (const Slot& s : slots) {
            const float f = SsaoVisibility(s.x, s.y, samples, 0.02f, 0.01f, c.blend);
            const float light = c.mode != 1 ? f : 1.0f, ambient = c.mode <= 1 ? 0.5f * f : 0.5f;
            const float errors[] = {std::fabs(s.light[0] - light), std::fabs(s.light[1] - 0.5f * light),
                                    std::fabs(s.light[2] - light), std::fabs(s.ambientVisibility - ambient)};
            const float error = *std::max_element(errors, errors + 4);
            // Open slots match to the half floats' precision; where the
            // hemisphere reaches the ridge's crease the GPU's sample points
            // land within a few hundredths of the CPU's occlusion.
            EXPECT_LE(error, f > 0.999f ? 1e-3f : 3e-2f)
                << "mode " << c.mode << " blend " << c.blend << " pixel " << s.x << "," << s.y << " f " << f;
            if (f <= 0.999f) {
                occludedError += error;
                ++occluded;
            }
            darkened += f < 0.9f;
        }
        if (c.blend > 0.0f) {
            EXPECT_GT(darkened, 100) << "the floor and the slopes at the ridge's feet are occluded";
        } else {
            EXPECT_EQ(darkened, 0);
        }
        if (occluded > 0) {
            EXPECT_LT(occludedError / occluded, 5e-3) << "mean over " << occluded << " occluded slots";
        }
    }
}

TEST_F(AmbientOcclusionGpuTest, HdaoMatchesTheCpuForItsSettings)
{
    HDAONode node;
    ASSERT_NE(node.CurrentEffect(), nullptr);
    struct Case {
        HdaoSettings settings;
        bool occludes;
    } cases[] = {
        {{1.0f, 0.5f, 2.0f, 0.5f, 10.0f}, true},   // valleys between and beside the slabs
        {{0.0f, 0.5f, 2.0f, 0.5f, 10.0f}, false},  // no intensity
        {{1.0f, 0.5f, 0.5f, 0.5f, 10.0f}, false},  // reject radius not above the accept radius
        {{1.0f, 0.5f, 2.0f, 0.5f, -2.0f}, false},  // every neighbour pair within the angle: e = 0.5
        {{0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, false},   // the run-time defaults
    };
    for (const Case& c : cases) {
        const HdaoSettings& s = c.settings;
        node.m_intensity.SetValue(s.intensity);
        node.m_normalScale.SetValue(s.normalScale);
        node.m_rejectRadius.SetValue(s.reject);
        node.m_acceptRadius.SetValue(s.accept);
        node.m_acceptAngle.SetValue(s.acceptAngle);
        const std::vector<Slot> slots = Frame([&] { node.Render(m_context.get(), m_manager); });
        EXPECT_EQ(node.GetLastGroupsX(), 8u);
        EXPECT_EQ(node.GetLastGroupsY(), 8u);
        ASSERT_EQ(slots.size(), size_t(kSize * kSize));
        int occluded = 0;
        for (const Slot& slot : slots) {
            const float ao = HdaoOcclusion(slot.x, slot.y, s);
            EXPECT_NEAR(slot.light[0], 1.0f - ao, 1e-3f) << "intensity " << s.intensity << " pixel " << slot.x << ","
                                                        << slot.y;
            EXPECT_NEAR(slot.light[1], 0.5f * (1.0f - ao), 1e-3f);
            EXPECT_EQ(slot.ambientVisibility, 1.0f) << "the ambient half is written back as 0";
            occluded += ao > 0.01f;
        }
        if (c.occludes) EXPECT_GT(occluded, 20);
        else EXPECT_EQ(occluded, 0);
    }
}

TEST_F(AmbientOcclusionGpuTest, WithoutTheGBufferPassNeitherDoesAnything)
{
    ScreenSpaceAmbientOcclusionNode ssao;
    HDAONode hdao;
    const float background[4] = {0, 0, 0, 1};
    BeginFrame({0}, background);
    ASSERT_EQ(m_manager->GetRenderPass(-5), nullptr);
    EXPECT_NE(m_manager->AddMeshRenderElement(m_context.get(), &m_data), nullptr);
    ssao.Render(m_context.get(), m_manager);
    hdao.Render(m_context.get(), m_manager);
    RunFrame();
    // Called directly, they find no deferred tiles and stop.
    ssao.ApplyPostProcess(m_context.get(), m_manager);
    hdao.ApplyPostProcess(m_context.get(), m_manager);
    EXPECT_EQ(ssao.GetLastRun(), -1);
    EXPECT_EQ(hdao.GetLastGroupsX(), 0u);
}

} // namespace
