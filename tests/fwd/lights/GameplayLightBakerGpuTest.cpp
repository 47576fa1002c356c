// The light baker's refinement on the GPU: a floor under one point light,
// laid out in a 16 x 16 light map, converges to the light's colour times
// the cosine towards it within 0.01 (the bake's lights have no distance
// falloff; their position is jittered by up to 0.004), in
// the accumulation and, after 8-bit LogLuv storage, in the light map; a
// wall between the light and part of the floor shadows it. A restart
// clears the light map and accumulates afresh over the same rays.
#include "FwdTestSupport.h"
#include "support/gpu/ReadBack.h"

#include "d3d11/Texture.h"
#include "fwd/lights/GameplayBakeRefiner.h"
#include "fwd/raytrace/RaytraceSky.h"
#include "fwd/geometry/TriangleOctree.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/MeshRenderElement.h"
#include "scenegraph/lights/LightRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace TessTest;
namespace Bake = Tessarine::Fwd::GameplayBake;

namespace {

constexpr uint32_t kMap = 16;
constexpr uint32_t kWords = Fwd::TriangleOctree::kTriangleRecordSize / 4;

struct FloorResult {
    std::vector<Fwd::BakeTexelRay> rays;
    std::vector<float> accumulation; // 4 floats a texel
    std::vector<uint8_t> lightmap;   // 4 bytes a texel
    std::vector<uint8_t> restartedLightmap; // the light map just after a restart
    Tessarine::Core::Matrix44 gridToWorld;
};

class GameplayLightBakerGpuTest : public FwdGpuFixture {
protected:
    void TearDown() override
    {
        m_mesh.reset();
        FwdGpuFixture::TearDown();
    }

    // World triangles (the octree's box is [-1, 1]^3); the first `baked`
    // of them lie in the floor y = 0 and are baked from above.
    // The world triangles captured into the octree (its box is [-1, 1]^3).
    void Capture(const std::vector<std::array<float, 9>>& world, Fwd::TriangleOctree& octree)
    {
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0}, background);
        m_mesh = std::make_unique<TestMesh>();
        std::vector<float> points, normals;
        std::vector<uint32_t> corners;
        for (const auto& t : world) {
            // Each corner carries the face's normal (its winding's side).
            const float e1[3] = {t[3] - t[0], t[4] - t[1], t[5] - t[2]},
                        e2[3] = {t[6] - t[0], t[7] - t[1], t[8] - t[2]};
            float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
            const float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (float& e : n) e /= l;
            for (int c = 0; c < 3; ++c) {
                corners.push_back(uint32_t(points.size() / 4));
                points.insert(points.end(), {t[size_t(c) * 3], t[size_t(c) * 3 + 1], t[size_t(c) * 3 + 2], 1.0f});
                normals.insert(normals.end(), {n[0], n[1], n[2], 0.0f});
            }
        }
        m_mesh->geometry.m_positions = m_mesh->Make(points);
        m_mesh->geometry.m_normals = m_mesh->Make(normals);
        m_mesh->geometry.m_indices = m_mesh->MakeIndices(corners);
        m_mesh->geometry.m_vertexCount = m_mesh->geometry.m_indexCount = uint32_t(corners.size());
        m_data.m_geometry = &m_mesh->geometry;
        m_data.m_material = &m_material;
        EXPECT_NE(m_manager->AddMeshRenderElement(m_context.get(), &m_data), nullptr);
        m_manager->PrepareFrame(m_context.get());
        m_context->m_world.SetIdentity();
        octree.Build(m_context.get(), m_manager, nullptr, nullptr, false, true);
    }

    void AddPointLight(const float lightPosition[3])
    {
        Tessarine::Scenegraph::LightRecord light;
        light.kind = 1;
        light.position = Tessarine::Core::Vector3(lightPosition[0], lightPosition[1], lightPosition[2]);
        light.transform.SetIdentity();
        light.transform.m[3][0] = lightPosition[0], light.transform.m[3][1] = lightPosition[1];
        light.transform.m[3][2] = lightPosition[2];
        light.colour[0] = 1.0f, light.colour[1] = 0.5f, light.colour[2] = 0.25f, light.colour[3] = 1.0f;
        light.attenuation = 100.0f;
        m_context->m_lights.PushBack(light);
    }

    // With restartAfter, that many iterations run before a restart, then
    // the iterations asked.
    FloorResult Bake(const std::vector<std::array<float, 9>>& world, size_t baked, uint32_t iterations,
                     const float lightPosition[3], uint32_t restartAfter = 0)
    {
        FloorResult result;
        Fwd::TriangleOctree octree;
        Capture(world, octree);
        result.gridToWorld = octree.GetGridToWorld();
        const std::vector<uint32_t> words = ReadBack<uint32_t>(octree.GetTriangleBuffer());
        EXPECT_EQ(octree.GetCapturedTriangleCount(), world.size());

        // The floor's triangles in bake set 1 (seen from above).
        const float lo[3] = {-1, 0, -1}, hi[3] = {1, 0, 1};
        std::array<Tessarine::Core::Matrix44, Bake::kBakeSetCount> views;
        for (uint32_t i = 0; i < Bake::kBakeSetCount; ++i) views[i] = Bake::BakeSetViewProjection(i, lo, hi);
        std::vector<Bake::BakeTriangle> layoutTriangles;
        std::vector<Fwd::BakeSourceTriangle> sources;
        for (uint32_t i = 0; i < octree.GetCapturedTriangleCount() && (i + 1) * kWords <= words.size(); ++i) {
            Fwd::BakeSourceTriangle s;
            std::memcpy(s.m_corners, &words[size_t(i) * kWords], 36);
            bool floor = true;
            for (const auto& c : s.m_corners) floor = floor && std::fabs(c[1] - 0.5f) < 1e-5f;
            if (!floor) continue;
            s.m_normal[0] = 0, s.m_normal[1] = 1, s.m_normal[2] = 0;
            s.m_bakeSet = 1;
            s.m_octreeIndex = i;
            sources.push_back(s);
            Bake::BakeTriangle t;
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 3; ++k) t.m_corners[c][k] = s.m_corners[c][k] * 2.0f - 1.0f;
            t.m_bakeSet = 1;
            layoutTriangles.push_back(t);
        }
        EXPECT_EQ(sources.size(), baked);
        const Bake::AtlasLayout atlas = Bake::LayoutBakeSets(layoutTriangles, views, kMap, kMap);
        EXPECT_TRUE(atlas.m_packed);
        result.rays = Fwd::RasteriseAtlas(atlas, sources, result.gridToWorld, kMap, kMap);

        AddPointLight(lightPosition);

        Tessarine::Core::Ref<Fwd::BaseShader> effect = Fwd::BaseShader::CreateFromEmbedded("GameplayLightBaker.fx");
        EXPECT_TRUE(effect);
        Fwd::GameplayBakeRefiner refiner;
        EXPECT_TRUE(refiner.SetRays(result.rays, kMap, kMap));
        for (uint32_t i = 0; effect && i < restartAfter; ++i)
            EXPECT_TRUE(refiner.Refine(m_context.get(), m_manager, octree, effect.Get(), Fwd::RaytraceSky(), 1.0f,
                                       1 + 3 * i));
        if (restartAfter) {
            // The size is the layout's, not the one given.
            EXPECT_TRUE(refiner.Restart(1, 1));
            EXPECT_EQ(refiner.GetAccumulation(), nullptr);
            EXPECT_EQ(refiner.GetLightCache(), nullptr);
            EXPECT_EQ(refiner.GetRayCount(), result.rays.size());
            result.restartedLightmap =
                    ReadTexture(m_device->GetDevice(), Context(), refiner.GetLightmap()->GetTexture());
        }
        for (uint32_t i = 0; effect && i < iterations; ++i)
            EXPECT_TRUE(refiner.Refine(m_context.get(), m_manager, octree, effect.Get(), Fwd::RaytraceSky(), 1.0f,
                                       1 + 3 * i));
        const std::vector<uint8_t> bytes =
                ReadTexture(m_device->GetDevice(), Context(), refiner.GetAccumulation()->GetTexture());
        result.accumulation.resize(bytes.size() / 4);
        std::memcpy(result.accumulation.data(), bytes.data(), bytes.size());
        result.lightmap = ReadTexture(m_device->GetDevice(), Context(), refiner.GetLightmap()->GetTexture());
        refiner.Release();
        octree.ReleaseBuffers();
        m_context->m_lights.SetCount(0);
        m_manager->ResetFrame();
        return result;
    }

    std::unique_ptr<TestMesh> m_mesh;
    Fwd::MeshRenderData m_data;
    Fwd::MaterialShadingState m_material;
};

const std::vector<std::array<float, 9>> kFloor = {
    {-0.9f, 0, -0.9f, 0.9f, 0, -0.9f, 0.9f, 0, 0.9f},
    {-0.9f, 0, -0.9f, 0.9f, 0, 0.9f, -0.9f, 0, 0.9f},
};

TEST_F(GameplayLightBakerGpuTest, AFloorUnderOnePointLightConvergesToTheCosineOfTheLightAfterARestart)
{
    // One iteration, a restart, then four.
    const float light[3] = {0.2f, 0.5f, -0.1f};
    const FloorResult r = Bake(kFloor, 2, 4, light, 1);
    ASSERT_GT(r.rays.size(), 100u) << "the floor covers most of the map";
    // The restart leaves a new light map of the cleared value.
    ASSERT_EQ(r.restartedLightmap.size(), size_t(kMap) * kMap * 4);
    for (size_t i = 0; i < r.restartedLightmap.size(); i += 4) {
        const uint8_t expected[4] = {128, 128, 128, 26};
        for (size_t c = 0; c < 4; ++c) ASSERT_EQ(r.restartedLightmap[i + c], expected[c]) << "texel " << i / 4;
    }
    const float colour[3] = {1.0f, 0.5f, 0.25f};
    for (const Fwd::BakeTexelRay& ray : r.rays) {
        const uint32_t x = ray.m_texel & 0xFFFF, y = ray.m_texel >> 16;
        ASSERT_LT(x, kMap);
        ASSERT_LT(y, kMap);
        const float* a = &r.accumulation[(size_t(y) * kMap + x) * 4];
        // Four samples of weight 1 since the restart, on top of the
        // initial 0.000001.
        ASSERT_NEAR(a[3], 4.0f, 1e-4f);
        // The point in world space and the light's cosine there.
        float p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = ray.m_origin[0] * r.gridToWorld.m[0][k] + ray.m_origin[1] * r.gridToWorld.m[1][k] +
                   ray.m_origin[2] * r.gridToWorld.m[2][k] + r.gridToWorld.m[3][k];
        const float d[3] = {light[0] - p[0], light[1] - p[1], light[2] - p[2]};
        const float cosine = d[1] / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(a[c] / a[3], colour[c] * cosine, 0.01f) << x << "," << y << " " << c;
        // The light map holds the same after LogLuv in 8 bits.
        float texel[4];
        for (int c = 0; c < 4; ++c) texel[c] = float(r.lightmap[(size_t(y) * kMap + x) * 4 + size_t(c)]) / 255.0f;
        const std::array<float, 3> decoded = Bake::DecodeLogLuv(texel);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(decoded[size_t(c)], colour[c] * cosine, 0.06f) << x << "," << y;
    }
}

TEST_F(GameplayLightBakerGpuTest, AWallBetweenTheLightAndTheFloorShadowsIt)
{
    // A wall across x = 0 from the floor up to y = 0.6, the light at x = -0.5:
    // the floor beyond the wall (x > 0.1) sees no direct light.
    std::vector<std::array<float, 9>> scene = kFloor;
    scene.push_back({0, 0.05f, -1, 0, 0.6f, -1, 0, 0.6f, 1});
    scene.push_back({0, 0.05f, -1, 0, 0.6f, 1, 0, 0.05f, 1});
    const float light[3] = {-0.5f, 0.3f, 0};
    const FloorResult r = Bake(scene, 2, 1, light);
    int lit = 0, shadowed = 0;
    float litSum = 0.0f, shadowedSum = 0.0f;
    for (const Fwd::BakeTexelRay& ray : r.rays) {
        const float x = ray.m_origin[0] * 2.0f - 1.0f;
        const float* a = &r.accumulation[((ray.m_texel >> 16) * size_t(kMap) + (ray.m_texel & 0xFFFF)) * 4];
        if (x < -0.1f) {
            EXPECT_GT(a[0], 0.1f) << "x " << x;
            litSum += a[0];
            ++lit;
        } else if (x > 0.1f) {
            shadowedSum += a[0];
            ++shadowed;
        }
    }
    ASSERT_GT(lit, 20);
    ASSERT_GT(shadowed, 20);
    // Beyond the wall only light that bounced over it arrives.
    EXPECT_LT(shadowedSum / float(shadowed), 0.2f * litSum / float(lit));
}

// The light cache against the light on the CPU: a floor beside a wall,
// the light on one side of the wall. Every part of every triangle holds, on
// each side, as many samples as updates were run; a part whose points all
// see the light (on the CPU) holds its colour times a cosine within the
// cosines over the part, one whose points all lie in the wall's shadow, or
// behind the surface, holds nothing.
TEST_F(GameplayLightBakerGpuTest, TheLightCacheHoldsTheDirectLightOfEachPartOfEachSide)
{
    std::vector<std::array<float, 9>> scene = kFloor;
    scene.push_back({0, 0.05f, -1, 0, 0.6f, -1, 0, 0.6f, 1});
    scene.push_back({0, 0.05f, -1, 0, 0.6f, 1, 0, 0.05f, 1});
    const float light[3] = {-0.5f, 0.3f, 0.1f};
    Fwd::TriangleOctree octree;
    Capture(scene, octree);
    ASSERT_EQ(octree.GetTriangleCount(), 4u);
    AddPointLight(light);
    Tessarine::Core::Ref<Fwd::BaseShader> effect = Fwd::BaseShader::CreateFromEmbedded("GameplayLightBaker.fx");
    ASSERT_TRUE(effect);
    Fwd::GameplayBakeRefiner refiner;
    constexpr uint32_t kUpdates = 6;
    for (uint32_t i = 0; i < kUpdates; ++i)
        ASSERT_TRUE(refiner.UpdateLightCache(m_context.get(), m_manager, octree, effect.Get(), 1 + 3 * i));
    const std::vector<float> cache = ReadBack<float>(refiner.GetLightCache());
    const std::vector<uint32_t> words = ReadBack<uint32_t>(octree.GetTriangleBuffer());
    ASSERT_GE(cache.size(), size_t(4) * Fwd::GameplayBakeRefiner::kCacheParts * 2 * 4);

    // World corners of the captured triangles.
    std::vector<std::array<std::array<float, 3>, 3>> tris(4);
    for (uint32_t t = 0; t < 4; ++t)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k) {
                float g;
                std::memcpy(&g, &words[size_t(t) * kWords + size_t(c) * 3 + size_t(k)], 4);
                tris[t][size_t(c)][size_t(k)] = g * 2.0f - 1.0f;
            }
    // Whether the segment from p to the light crosses a triangle other than skip.
    auto blocked = [&](const std::array<float, 3>& p, uint32_t skip) {
        for (uint32_t t = 0; t < 4; ++t) {
            if (t == skip) continue;
            const auto& v = tris[t];
            float e1[3], e2[3], d[3], q[3], s[3], h[3];
            for (int k = 0; k < 3; ++k) {
                e1[k] = v[1][size_t(k)] - v[0][size_t(k)], e2[k] = v[2][size_t(k)] - v[0][size_t(k)];
                d[k] = light[k] - p[size_t(k)], s[k] = p[size_t(k)] - v[0][size_t(k)];
            }
            h[0] = d[1] * e2[2] - d[2] * e2[1], h[1] = d[2] * e2[0] - d[0] * e2[2], h[2] = d[0] * e2[1] - d[1] * e2[0];
            const float a = e1[0] * h[0] + e1[1] * h[1] + e1[2] * h[2];
            if (std::fabs(a) < 1e-9f) continue;
            const float u = (s[0] * h[0] + s[1] * h[1] + s[2] * h[2]) / a;
            q[0] = s[1] * e1[2] - s[2] * e1[1], q[1] = s[2] * e1[0] - s[0] * e1[2], q[2] = s[0] * e1[1] - s[1] * e1[0];
            const float w = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) / a;
            const float tt = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) / a;
            if (u >= 0 && w >= 0 && u + w <= 1 && tt > 1e-4f && tt < 1.0f) return true;
        }
        return false;
    };
    const float colour[3] = {1.0f, 0.5f, 0.25f};
    int litParts = 0, shadowedParts = 0;
    for (uint32_t t = 0; t < 4; ++t) {
        const auto& v = tris[t];
        float n[3];
        const float e1[3] = {v[1][0] - v[0][0], v[1][1] - v[0][1], v[1][2] - v[0][2]};
        const float e2[3] = {v[2][0] - v[0][0], v[2][1] - v[0][1], v[2][2] - v[0][2]};
        n[0] = e1[1] * e2[2] - e1[2] * e2[1], n[1] = e1[2] * e2[0] - e1[0] * e2[2],
        n[2] = e1[0] * e2[1] - e1[1] * e2[0];
        const float nl = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (float& e : n) e /= nl;
        // The captured normal's side is the front.
        float captured[3];
        for (int k = 0; k < 3; ++k)
            captured[k] = float((words[size_t(t) * kWords + 20] >> (8 * k)) & 0xFF) * (2.0f / 255.0f) - 1.0f;
        if (n[0] * captured[0] + n[1] * captured[1] + n[2] * captured[2] < 0) {
            for (float& e : n) e = -e;
        }
        for (uint32_t part = 0; part < Fwd::GameplayBakeRefiner::kCacheParts; ++part) {
            // The part's row j and column i, lower (even) or upper (odd).
            uint32_t j = 0;
            while (part >= (j + 1) * (8 - j - 1)) ++j;
            const uint32_t k = part - j * (8 - j), i = k / 2;
            for (int side = 0; side < 2; ++side) {
                SCOPED_TRACE("triangle " + std::to_string(t) + " part " + std::to_string(part) + " side "
                             + std::to_string(side));
                const float* e =
                        &cache[((size_t(t) * Fwd::GameplayBakeRefiner::kCacheParts + part) * 2 + size_t(side)) * 4];
                EXPECT_EQ(e[3], float(kUpdates));
                // The cosine at points spread over the part.
                float lo = 1e9f, hi = -1e9f;
                int seen = 0, points = 0;
                for (int a = 0; a <= 10; ++a)
                    for (int b = 0; a + b <= 10; ++b) {
                        const float r1 = a / 10.0f, r2 = b / 10.0f;
                        const float b1 = (k & 1) ? (i + 1 - r1) / 4.0f : (i + r1) / 4.0f;
                        const float b2 = (k & 1) ? (j + 1 - r2) / 4.0f : (j + r2) / 4.0f;
                        std::array<float, 3> p;
                        for (int c = 0; c < 3; ++c)
                            p[size_t(c)] =
                                    v[0][size_t(c)] * (1 - b1 - b2) + v[1][size_t(c)] * b1 + v[2][size_t(c)] * b2;
                        float l[3] = {light[0] - p[0], light[1] - p[1], light[2] - p[2]};
                        const float ll = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
                        const float sign = side == 0 ? 1.0f : -1.0f;
                        const float cosine = sign * (n[0] * l[0] + n[1] * l[1] + n[2] * l[2]) / ll;
                        const bool sees = cosine > 0 && !blocked(p, t);
                        seen += sees;
                        ++points;
                        lo = std::min(lo, sees ? cosine : 0.0f), hi = std::max(hi, sees ? cosine : 0.0f);
                    }
                if (seen == 0) {
                    for (int c = 0; c < 3; ++c) EXPECT_EQ(e[c], 0.0f);
                    ++shadowedParts;
                } else if (seen == points) {
                    for (int c = 0; c < 3; ++c) {
                        EXPECT_GE(e[c] / e[3], colour[c] * lo - 0.01f) << c;
                        EXPECT_LE(e[c] / e[3], colour[c] * hi + 0.01f) << c;
                    }
                    ++litParts;
                }
            }
        }
    }
    // The floor's lit side beyond the wall is in shadow, before it lit;
    // every back side is dark.
    EXPECT_GT(litParts, 20);
    EXPECT_GT(shadowedParts, 64);
    refiner.Release();
    octree.ReleaseBuffers();
    m_context->m_lights.SetCount(0);
    m_manager->ResetFrame();
}

} // namespace
