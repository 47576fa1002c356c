// The 3D object collision affector on the headless device: a box's distance
// volume as the obstacle in a 3D and a 2D field. The volume is the mesh
// generator's (voxels at their lower corners, sampled at the cells'
// centres), so cells within a couple of voxels of the surface are left to
// the generator's own tests; away from it the rule must hold: outside the
// velocity is kept, deep inside (3D) it stops, and in 2D, where the shell
// reaches everywhere inside, the part moving into the box is turned back.
// Nothing linked, or an object without an instance, leaves the field alone.
#include "FieldObjectTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FieldMeshCollisionAffectorNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace TessTest;

namespace {

// The exact signed distance of an axis-aligned box of half sides h at the origin.
float CollisionBoxDistance(const Vec3& p, const Vec3& h)
{
    float inside = -1e30f, outside = 0.0f;
    for (int a = 0; a < 3; ++a) {
        const float b = std::fabs(p[size_t(a)]) - h[size_t(a)];
        inside = std::max(inside, b);
        outside += std::max(b, 0.0f) * std::max(b, 0.0f);
    }
    return std::min(inside, 0.0f) + std::sqrt(outside);
}

class FieldMeshCollisionGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_context->BeginFrame();
        m_context->m_deltaTime = 0.04f;
        m_context->m_world.SetIdentity();
        m_context->UpdateWorldMatrices();
        m_affector.m_worldMatrix.SetIdentity();
        m_affector.m_collisionVelocity.SetValue(0.5f);
    }

    D3D11::RenderTargetCache& Cache() { return *m_device->GetRenderTargetCache(); }

    Fwd::FieldMeshCollisionAffectorNode m_affector;
};

TEST_F(FieldMeshCollisionGpuTest, ABoxKeepsTheVelocityOutsideAndStopsItDeepInside)
{
    constexpr int n = 16;
    const Vec3 half{0.5f, 0.5f, 0.5f};
    FieldTestObject box(MeshBox({0, 0, 0}, half));
    m_affector.m_object.AddLink(&box);
    D3D11::VolumeTexture* velocity =
        Cache().GetVolumeTexture(n, n, n, Gpu::FORMAT_R16G16B16A16_FLOAT, Gpu::FORMAT_R16G16B16A16_FLOAT, 1, false);
    ASSERT_NE(velocity, nullptr);
    velocity->GetRenderTarget()->Clear(0.5f, 0.25f, -0.4f, 0.7f);
    m_affector.Apply3D(m_context.get(), nullptr, &velocity, 0);
    const auto texels = HalfFloatTexels(ReadTexture(m_device->GetDevice(), Context(), velocity->GetTexture(), 0));
    Cache().UnlockCacheEntry(Cache().GetVolumeTextureList(), velocity);
    ASSERT_EQ(texels.size(), size_t(n * n * n));
    const float shell = std::sqrt(3.0f) * 2.0f / n;
    int outside = 0, deep = 0;
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const Vec3 p{2.0f * (i + 0.5f) / n - 1.0f, 2.0f * (j + 0.5f) / n - 1.0f, 2.0f * k / n - 1.0f};
                const float d = CollisionBoxDistance(p, half);
                const auto& t = texels[size_t((k * n + j) * n + i)];
                const std::string at = std::to_string(i) + "," + std::to_string(j) + "," + std::to_string(k);
                EXPECT_NEAR(t[3], 0.7f, 2e-3f) << at;
                if (d > 2.0f * shell) {
                    ++outside;
                    EXPECT_NEAR(t[0], 0.5f, 2e-3f) << at;
                    EXPECT_NEAR(t[2], -0.4f, 2e-3f) << at;
                } else if (d < -shell - 2.0f / n) {
                    ++deep;
                    EXPECT_NEAR(t[0], 0.0f, 2e-3f) << at;
                    EXPECT_NEAR(t[1], 0.0f, 2e-3f) << at;
                    EXPECT_NEAR(t[2], 0.0f, 2e-3f) << at;
                }
            }
    EXPECT_GT(outside, 100);
    EXPECT_GT(deep, 0);
    EXPECT_EQ(CountLent(Cache()), 0) << "the distance volume went back";
}

TEST_F(FieldMeshCollisionGpuTest, InTwoDimensionsVelocityIntoTheBoxIsTurnedBack)
{
    // A box through the plane z = -1 of the affector's space, which a 2D
    // field's one-slice volume stands for: its section is the square of
    // half side 0.5.
    constexpr int n = 32;
    FieldTestObject box(MeshBox({0, 0, 0}, {0.5f, 0.5f, 1.5f}));
    m_affector.m_object.AddLink(&box);
    D3D11::RenderTarget* velocity = Cache().GetRenderTarget(n, n, Gpu::FORMAT_R16G16_FLOAT, 1);
    ASSERT_NE(velocity, nullptr);
    velocity->Clear(0.5f, 0.25f, 0, 0);
    m_affector.Apply2D(m_context.get(), nullptr, &velocity, 0);
    const auto texels =
        HalfFloatTexels(ReadTexture(m_device->GetDevice(), Context(), velocity->GetTexture()->GetTexture()), 2);
    Cache().UnlockRenderTarget(velocity);
    ASSERT_EQ(texels.size(), size_t(n * n));
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const float x = 2.0f * (i + 0.5f) / n - 1.0f, y = 2.0f * (j + 0.5f) / n - 1.0f;
            const auto& t = texels[size_t(j * n + i)];
            const std::string at = std::to_string(i) + "," + std::to_string(j);
            if (std::max(std::fabs(x), std::fabs(y)) > 0.7f) {
                EXPECT_NEAR(t[0], 0.5f, 2e-3f) << at;
                EXPECT_NEAR(t[1], 0.25f, 2e-3f) << at;
            } else if (x > -0.4f && x < -0.25f && std::fabs(y) < 0.1f) {
                // Nearest the left face: the x part moves into the box.
                EXPECT_NEAR(t[0], -0.25f, 1e-2f) << at;
                EXPECT_NEAR(t[1], 0.125f, 1e-2f) << at;
            } else if (x > 0.25f && x < 0.4f && std::fabs(y) < 0.1f) {
                // Nearest the right face: moving out already.
                EXPECT_NEAR(t[0], 0.5f, 2e-3f) << at;
                EXPECT_NEAR(t[1], 0.25f, 2e-3f) << at;
            }
        }
}

TEST_F(FieldMeshCollisionGpuTest, WithoutAnObjectOrAnInstanceTheFieldIsLeftAlone)
{
    FieldTestObject box(MeshBox({0, 0, 0}, {0.5f, 0.5f, 0.5f}));
    box.m_hasInstance = false;
    for (bool linked : {false, true}) {
        if (linked) m_affector.m_object.AddLink(&box);
        D3D11::RenderTarget* velocity = Cache().GetRenderTarget(8, 8, Gpu::FORMAT_R16G16_FLOAT, 1);
        ASSERT_NE(velocity, nullptr);
        D3D11::RenderTarget* const before = velocity;
        velocity->Clear(0.5f, 0.25f, 0, 0);
        m_affector.Apply2D(m_context.get(), nullptr, &velocity, 0);
        EXPECT_EQ(velocity, before) << linked;
        EXPECT_EQ(m_affector.BuildCollisionVolume(m_context.get(), 8, 8, 8), nullptr) << linked;
        Cache().UnlockRenderTarget(velocity);
        EXPECT_EQ(CountLent(Cache()), 0) << linked;
    }
}

} // namespace
