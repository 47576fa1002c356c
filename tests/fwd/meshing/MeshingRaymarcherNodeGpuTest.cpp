// The ray-marching root against a CPU sphere tracer of the same tree (a
// sphere united with a tilted torus) at 128 x 128: the pixels it writes into
// the G-buffer, their normals and their depth, and the scene's depth
// stopping the march. The pre-pass target is at least 1 x 1.
#include "MeshingDistanceReference.h"
#include "MeshingTestSupport.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/RenderTarget.h"
#include "fwd/meshing/MeshingRaymarcherNode.h"
#include "support/gpu/ReadBack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace TessTest;

namespace {

constexpr uint32_t kRmSize = 128;
constexpr float kRmZoom = 1.6f, kRmNear = 0.5f, kRmFar = 20.0f, kRmCameraZ = -3.0f;

// Window depth of a view-space z for the test's projection.
float RmDepthAt(float viewZ)
{
    return (viewZ * kRmFar / (kRmFar - kRmNear) - kRmNear * kRmFar / (kRmFar - kRmNear)) / viewZ;
}
float RmViewZOf(float depth) { return kRmNear * kRmFar / (kRmFar - depth * (kRmFar - kRmNear)); }

TEST(MeshingRaymarcherNodeTest, ThePreRayTargetIsAnEighthAndAtLeastOnePixel)
{
    const struct {
        uint32_t w, h, ew, eh;
    } cases[] = {{0, 0, 1, 1}, {7, 5, 1, 1}, {8, 15, 1, 1}, {128, 72, 16, 9}, {1920, 1080, 240, 135}};
    for (const auto& c : cases) {
        uint32_t w = 0, h = 0;
        Fwd::MeshingRaymarcherNode::PreRaySize(c.w, c.h, w, h);
        EXPECT_EQ(w, c.ew) << c.w;
        EXPECT_EQ(h, c.eh) << c.h;
    }
}

class MeshingRaymarcherGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_context->m_time = 1.0f;
        m_root = std::make_unique<Fwd::MeshingRaymarcherNode>();
        // A perspective camera at z = -3 looking along +z.
        Tessarine::Core::Matrix44 view, projection;
        view.m[3][2] = -kRmCameraZ;
        projection.m[0][0] = projection.m[1][1] = kRmZoom;
        projection.m[2][2] = kRmFar / (kRmFar - kRmNear);
        projection.m[2][3] = 1.0f;
        projection.m[3][2] = -kRmNear * kRmFar / (kRmFar - kRmNear);
        projection.m[3][3] = 0.0f;
        m_context->m_view = view;
        m_context->m_projection = projection;
        m_context->m_nearPlane = kRmNear;
        m_context->m_farPlane = kRmFar;
        m_context->m_cameraPosition = Tessarine::Core::Vector3(0, 0, kRmCameraZ);
        m_context->UpdateViewMatrices();

        auto& sphere = Add(Fwd::MeshingPrimitiveNode::kSphere);
        sphere.m_sphereRadius.SetValue(0.6f);
        auto& torus = Add(Fwd::MeshingPrimitiveNode::kTorus);
        const float c = std::cos(1.0f), s = std::sin(1.0f);
        torus.m_worldMatrix.m[1][1] = c;
        torus.m_worldMatrix.m[1][2] = s;
        torus.m_worldMatrix.m[2][1] = -s;
        torus.m_worldMatrix.m[2][2] = c;
        m_root->m_minimumDistanceThreshold.SetValue(0.001f);

        const Tessarine::Platform::Gpu::Format formats[4] = {
                Tessarine::Platform::Gpu::FORMAT_R8G8B8A8_UNORM, Tessarine::Platform::Gpu::FORMAT_R32G32B32A32_FLOAT,
                Tessarine::Platform::Gpu::FORMAT_R8G8B8A8_UNORM, Tessarine::Platform::Gpu::FORMAT_R8G8B8A8_UNORM};
        for (int i = 0; i < 4; ++i) {
            m_gbuffer[i].Reset(new D3D11::RenderTarget());
            ASSERT_TRUE(m_gbuffer[i]->Create(kRmSize, kRmSize, formats[i], 1));
        }
        m_depth.Reset(new D3D11::DepthStencil());
        ASSERT_TRUE(m_depth->Create(kRmSize, kRmSize, Tessarine::Platform::Gpu::FORMAT_D32_FLOAT, 1));
        // One material record, as the frame's batch buffer would hold it.
        m_materials.Reset(new D3D11::StructuredBuffer());
        std::vector<uint8_t> record(sizeof(Fwd::ShaderShared::MaterialProperties), 0);
        ASSERT_TRUE(m_materials->Create(1, uint32_t(record.size()), false, false, record.data()));
    }
    void TearDown() override
    {
        m_root.reset();
        m_nodes.clear();
        for (auto& target : m_gbuffer) target.Reset();
        m_depth.Reset();
        m_materials.Reset();
        FwdGpuFixture::TearDown();
    }

    Fwd::MeshingPrimitiveNode& Add(int32_t shape)
    {
        m_nodes.push_back(std::make_unique<Fwd::MeshingPrimitiveNode>());
        MeshingAddPrimitive(*m_root, *m_nodes.back(), shape);
        return *m_nodes.back();
    }

    // The pre-pass and the G-buffer march into the test's targets over a
    // depth buffer cleared to the value; the normal target's texels (x, y,
    // z, material) and the depth buffer's values.
    void March(float clearDepth, std::vector<float>& normals, std::vector<float>& depths)
    {
        ASSERT_NE(m_root->PrepareGeneratedShader(false, true), nullptr);
        Fwd::BaseShader* shader = m_root->GetGenerator().GetShader();
        for (auto& target : m_gbuffer) target->Clear(0, 0, 0, 0);
        m_depth->Clear(clearDepth);
        D3D11::RenderTarget* targets[4] = {m_gbuffer[0].Get(), m_gbuffer[1].Get(), m_gbuffer[2].Get(),
                                           m_gbuffer[3].Get()};
        ASSERT_TRUE(m_device->PushRenderTargets(targets, 4, m_depth.Get(), false));
        m_root->EvaluatePreRay(m_context.get());
        shader->GetVariableBySemantic("MATERIALPARAMETERSBUFFER")->SetStructuredBuffer(m_materials.Get());
        m_root->RayMarchMeshing(m_context.get(), -5);
        m_device->PopRenderTargets();
        const std::vector<uint8_t> n = ReadTexture(m_gpu, m_gpuContext, m_gbuffer[1]->GetTexture()->GetTexture());
        normals.resize(n.size() / 4);
        std::memcpy(normals.data(), n.data(), normals.size() * 4);
        const std::vector<uint8_t> d = ReadTexture(m_gpu, m_gpuContext, m_depth->GetTexture()->GetTexture());
        depths.resize(d.size() / 4);
        std::memcpy(depths.data(), d.data(), depths.size() * 4);
    }

    float Field(float x, float y, float z)
    {
        std::array<float, 4> colour;
        return MeshingDistanceReference(m_context->m_time).Evaluate(m_root.get(), {x, y, z}, colour);
    }

    // The CPU tracer: the distance along the pixel's ray to the surface,
    // negative when it misses.
    float Trace(int px, int py, float direction[3])
    {
        const float nx = (float(px) + 0.5f) / kRmSize * 2.0f - 1.0f;
        const float ny = 1.0f - (float(py) + 0.5f) / kRmSize * 2.0f;
        float d[3] = {nx / kRmZoom, ny / kRmZoom, 1.0f};
        const float l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (int i = 0; i < 3; ++i) direction[i] = d[i] / l;
        float t = 0.0f;
        for (int i = 0; i < 400 && t < 10.0f; ++i) {
            const float f = Field(direction[0] * t, direction[1] * t, kRmCameraZ + direction[2] * t);
            if (f < 1e-4f) return t;
            t += f * 0.9f;
        }
        return -1.0f;
    }

    std::unique_ptr<Fwd::MeshingRaymarcherNode> m_root;
    std::vector<std::unique_ptr<Fwd::MeshingPrimitiveNode>> m_nodes;
    Tessarine::Core::Ref<D3D11::RenderTarget> m_gbuffer[4];
    Tessarine::Core::Ref<D3D11::DepthStencil> m_depth;
    Tessarine::Core::Ref<D3D11::StructuredBuffer> m_materials;
};

TEST_F(MeshingRaymarcherGpuTest, HitsNormalsAndDepthMatchASphereTracer)
{
    std::vector<float> normals, depths;
    March(1.0f, normals, depths);
    ASSERT_EQ(normals.size(), size_t(kRmSize) * kRmSize * 4);
    ASSERT_EQ(depths.size(), size_t(kRmSize) * kRmSize);
    ASSERT_NE(m_root->GetPreRayTarget(), nullptr);
    EXPECT_EQ(m_root->GetPreRayTarget()->GetWidth(), kRmSize / 8);

    // The CPU trace of every pixel: the hit's distance (negative for a
    // miss) and the normal by central differences there.
    std::vector<float> traced(size_t(kRmSize) * kRmSize);
    std::vector<std::array<float, 3>> points(traced.size()), cpuNormals(traced.size());
    for (uint32_t y = 0; y < kRmSize; ++y)
        for (uint32_t x = 0; x < kRmSize; ++x) {
            const size_t i = size_t(y) * kRmSize + x;
            float dir[3];
            traced[i] = Trace(int(x), int(y), dir);
            if (traced[i] < 0.0f) continue;
            const float t = traced[i];
            const float p[3] = {dir[0] * t, dir[1] * t, kRmCameraZ + dir[2] * t};
            const float e = 1e-3f;
            float g[3] = {Field(p[0] + e, p[1], p[2]) - Field(p[0] - e, p[1], p[2]),
                          Field(p[0], p[1] + e, p[2]) - Field(p[0], p[1] - e, p[2]),
                          Field(p[0], p[1], p[2] + e) - Field(p[0], p[1], p[2] - e)};
            const float gl = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
            for (int k = 0; k < 3; ++k) {
                points[i][k] = p[k];
                cpuNormals[i][k] = g[k] / gl;
            }
        }
    auto at = [&](int x, int y) {
        return size_t(std::clamp(y, 0, int(kRmSize) - 1)) * kRmSize + size_t(std::clamp(x, 0, int(kRmSize) - 1));
    };
    // Edge pixels: the silhouette, a surface's outline over another one
    // (a jump in depth) and the crease where two shapes meet (a jump in
    // the normal); the hit point there depends on the stopping distance.
    auto edge = [&](int x, int y) {
        const size_t i = at(x, y);
        for (int oy = -1; oy <= 1; ++oy)
            for (int ox = -1; ox <= 1; ++ox) {
                const size_t j = at(x + ox, y + oy);
                if ((traced[j] >= 0.0f) != (traced[i] >= 0.0f)) return true;
                if (traced[i] < 0.0f) continue;
                if (std::fabs(traced[j] - traced[i]) > 0.05f) return true;
                for (int k = 0; k < 3; ++k)
                    if (std::fabs(cpuNormals[j][k] - cpuNormals[i][k]) > 0.15f) return true;
            }
        return false;
    };
    int hits = 0, innerMismatches = 0, normalFaults = 0, depthFaults = 0;
    for (int y = 0; y < int(kRmSize); ++y)
        for (int x = 0; x < int(kRmSize); ++x) {
            const size_t i = at(x, y);
            const float* n = &normals[i * 4];
            const bool gpuHit = n[0] * n[0] + n[1] * n[1] + n[2] * n[2] > 0.25f;
            const bool cpuHit = traced[i] >= 0.0f;
            if (edge(x, y)) continue;
            if (gpuHit != cpuHit) ++innerMismatches;
            if (!gpuHit || !cpuHit) continue;
            ++hits;
            // The view only translates, so view and world normals agree.
            float error = 0.0f;
            for (int k = 0; k < 3; ++k) error = std::max(error, std::fabs(cpuNormals[i][k] - n[k]));
            if (error > 0.02f) ++normalFaults;
            // The written depth is the hit's own.
            if (std::fabs(RmViewZOf(depths[i]) - (points[i][2] - kRmCameraZ)) > 0.01f) ++depthFaults;
        }
    EXPECT_GT(hits, 2000);
    EXPECT_EQ(innerMismatches, 0);
    EXPECT_EQ(normalFaults, 0);
    EXPECT_EQ(depthFaults, 0);
    // Where nothing is hit the depth buffer keeps its value.
    EXPECT_EQ(depths[0], 1.0f);
}

TEST_F(MeshingRaymarcherGpuTest, TheScenesDepthStopsTheMarch)
{
    // A surface in front of the whole field (view z 1) hides it; one behind
    // it (view z 6) hides nothing.
    const struct {
        float viewZ;
        bool hidden;
    } cases[] = {{1.0f, true}, {6.0f, false}};
    std::vector<float> reference, depths;
    March(1.0f, reference, depths);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.viewZ);
        std::vector<float> normals;
        const float clear = RmDepthAt(c.viewZ);
        March(clear, normals, depths);
        int drawn = 0, expected = 0;
        for (size_t i = 0; i < normals.size() / 4; ++i) {
            drawn += normals[i * 4 + 2] != 0.0f || normals[i * 4] != 0.0f ? 1 : 0;
            expected += reference[i * 4 + 2] != 0.0f || reference[i * 4] != 0.0f ? 1 : 0;
        }
        ASSERT_GT(expected, 3000);
        EXPECT_EQ(drawn, c.hidden ? 0 : expected);
        // Hidden pixels keep the scene's depth; drawn ones are nearer.
        for (size_t i = 0; i < depths.size(); ++i) ASSERT_LE(depths[i], clear + 1e-6f) << i;
    }
}

} // namespace
