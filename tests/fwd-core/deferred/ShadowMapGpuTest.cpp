// Shadow maps: the cube-face and texture matrices against their formulas,
// the sub-frame jitter's bound, a box's shadow on a plane through the
// render manager's shadow pass, the min/max pyramid and the variance map
// of that depth map, an area light's deep opacity layers and the
// transmittance volume made from them, and what a light gets when nothing
// casts.

#include "FwdTestSupport.h"
#include "GeometryTestSupport.h"
#include "ShadowSceneSupport.h"
#include "ShadingTestNode.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/TextureArray.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/EmbeddedEffects.h"
#include "fwd/render/MeshRenderElement.h"
#include "fwd/deferred/ShadowMapRenderer.h"
#include "fwd/deferred/ShadowMapResources.h"
#include "scenegraph/Node.h"
#include "scenegraph/lights/LightRecord.h"

#include <array>
#include <algorithm>
#include <cmath>
#include <cstring>

using namespace TessTest;
using Tessarine::Core::Matrix44;
using Tessarine::Core::Vector3;
namespace ShadowMaps = Fwd::ShadowMaps;

namespace {

constexpr float kShadowPi = 3.14159265358979f;

// (x, y, z, w) = (p, 1) x m.
void Transform(const Matrix44& m, const Vector3& p, float out[4])
{
    for (int j = 0; j < 4; ++j) out[j] = p.x * m.m[0][j] + p.y * m.m[1][j] + p.z * m.m[2][j] + m.m[3][j];
}

TEST(ShadowMapMatrices, EachCubeFaceLooksAlongItsAxisWithNearAndFarOfTheRange)
{
    // Face order +x, -x, +y, -y, +z, -z.
    const Vector3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const float range = 7.0f, farPlane = 2 * range + 10;
    const Vector3 light(1, 2, 3);
    Matrix44 faces[6];
    ShadowMaps::PointShadowFaceMatrices(light, ShadowMaps::PointShadowProjection(range), faces);
    for (int face = 0; face < 6; ++face) {
        // The rotation turns +z onto the face's axis.
        const Matrix44 r = ShadowMaps::GetCubeFaceRotation(face);
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(r.m[2][j], (&axes[face].x)[j], 1e-6f) << face;
        for (int other = 0; other < 6; ++other) {
            const Vector3 p = light + axes[other] * 3.0f;
            float c[4];
            Transform(faces[face], p, c);
            if (other == face) {
                // Straight ahead: the face's centre, at the depth of distance 3.
                EXPECT_NEAR(c[0] / c[3], 0.0f, 1e-5f);
                EXPECT_NEAR(c[1] / c[3], 0.0f, 1e-5f);
                const float expected = farPlane / (farPlane - 0.002f) * (1 - 0.002f / 3.0f);
                EXPECT_NEAR(c[2] / c[3], expected, 1e-5f) << face;
            } else {
                // Beside or behind: outside the face.
                const bool inside = c[3] > 0 && std::fabs(c[0]) < c[3] && std::fabs(c[1]) < c[3];
                EXPECT_FALSE(inside) << face << " sees axis " << other;
            }
        }
        // The near plane at 0.002, the far plane at 2 x range + 10.
        float c[4];
        Transform(faces[face], light + axes[face] * ShadowMaps::kPointShadowNear, c);
        EXPECT_NEAR(c[2] / c[3], 0.0f, 1e-3f); // 0.002 beside 3: float's resolution
        Transform(faces[face], light + axes[face] * farPlane, c);
        EXPECT_NEAR(c[2] / c[3], 1.0f, 1e-5f);
    }
    EXPECT_EQ(ShadowMaps::GetCubeFaceRotation(6).m[0][0], 1.0f);
}

TEST(ShadowMapMatrices, TextureMatrixCentresTexelsAndBiasesDepthByTheCamerasReach)
{
    struct Case {
        Vector3 camera;
        float reach; // expected
    } cases[] = {
        {{0, 0, -40}, 0.0f},                             // behind, beyond the range
        {{0, 0, 20}, 1.0f - 20 * std::sin(0.3f) / 10},   // on the axis: the distance to the surface line
        {{std::sin(0.3f) * 4, 0, std::cos(0.3f) * 4}, 1.0f}, // on the cone's surface line
        {{0, 0, 5}, 1.0f - 5 * std::sin(0.3f) / 10},     // on the axis inside the range
        {{0, 0, -4}, 0.6f},                              // behind the light: the whole distance
    };
    for (const Case& c : cases) {
        const float f = ShadowMaps::CameraReachFactor(c.camera, Vector3(0, 0, 0), Vector3(0, 0, 1), 0.3f, 10.0f);
        EXPECT_NEAR(f, c.reach, 1e-5f) << c.camera.x << " " << c.camera.z;
    }
    for (float reach : {0.0f, 0.5f, 1.0f}) {
        const Matrix44 t = ShadowMaps::ShadowTextureScaleBias(512, reach, 50.0f);
        float corner[4];
        Transform(t, Vector3(-1, 1, 0.5f), corner);
        EXPECT_NEAR(corner[0], 0.5f / 512, 1e-7f);
        EXPECT_NEAR(corner[1], -0.5f / 512, 1e-7f);
        EXPECT_NEAR(corner[2], 0.5f - ((1 - reach) * 4 + 1) * 50 * 0.00001f, 1e-7f);
    }
    float back[4];
    ShadowMaps::LightBackProjectProperties(20.0f, back);
    EXPECT_FLOAT_EQ(back[0], 20.0f / 19.99f);
    EXPECT_FLOAT_EQ(back[1], -0.01f * 20.0f / 19.99f);
    EXPECT_FLOAT_EQ(back[3], 20.0f);
}

TEST(ShadowMapMatrices, SubFrameJitterStaysWithinTwoTexelsAndDiffersBetweenSubFrames)
{
    Matrix44 p;
    p.SetPerspectiveFovLH(1.0f, 1.0f, 0.1f, 10.0f);
    const int32_t size = 256;
    const float texel = 2.0f / size; // in clip space
    float previous[2] = {0, 0};
    for (int32_t sub = 0; sub < 8; ++sub) {
        const Matrix44 j = ShadowMaps::JitterShadowProjection(p, sub, size);
        // A point straight ahead moves by the shift times its w.
        float a[4], b[4];
        Transform(p, Vector3(0.2f, 0.1f, 3), a);
        Transform(j, Vector3(0.2f, 0.1f, 3), b);
        const float dx = (b[0] - a[0]) / a[3], dy = (b[1] - a[1]) / a[3];
        EXPECT_LE(std::fabs(dx), texel + 1e-6f);
        EXPECT_LE(std::fabs(dy), texel + 1e-6f);
        if (sub > 0) {
            EXPECT_TRUE(dx != previous[0] || dy != previous[1]);
        }
        previous[0] = dx;
        previous[1] = dy;
        EXPECT_EQ(b[2], a[2]);
    }
}

// A spot light at (0, 0, -5) looking along +z over a box in front of a
// plane at z = 5; the test camera looks down +z over (-1, -1)..(1, 1).
class ShadowMapGpuTest : public FwdGpuFixture {
protected:
    static constexpr float kFar = 20.0f;
    static constexpr int32_t kMapSize = 256;

    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        // Box |x|, |y| <= 0.25, z in 2..2.5.
        MakeBox(m_box, m_boxData, 2.0f, 2.5f);
        m_boxData.m_material = &m_material;

        m_light.kind = 2;
        m_light.transform.SetTranslation(0, 0, -5);
        m_light.projection.SetPerspectiveFovLH(kShadowPi / 3, 1.0f, 0.01f, kFar);
        m_light.DeriveMatrices();
        m_light.cone = kShadowPi / 6;
        m_light.range = kFar;
        m_light.castsShadows = 1;
        m_renderer.SetEffect(nullptr);
    }
    void TearDown() override
    {
        m_box.buffers.clear();
        FwdGpuFixture::TearDown();
    }

    // A frame with the light and, when asked, the box queued as a caster.
    void QueueScene(bool withBox)
    {
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0}, background);
        m_context->m_lights.PushBack(m_light);
        m_context->m_currentNode = &m_node;
        if (withBox) {
            ASSERT_NE(m_manager->AddMeshRenderElement(m_context.get(), &m_boxData), nullptr);
        }
        m_manager->PrepareFrame(m_context.get());
    }

    TestMesh m_box;
    Fwd::MeshRenderData m_boxData;
    Fwd::MaterialShadingState m_material;
    Tessarine::Scenegraph::LightRecord m_light;
    Tessarine::Scenegraph::Node m_node;
    Fwd::ShadowMapRenderer m_renderer;
};

TEST_F(ShadowMapGpuTest, ABoxCastsItsShadowOnAPlaneWhereTheLightSeesIt)
{
    QueueScene(true);
    D3D11::RenderTargetCache* cache = m_device->GetRenderTargetCache();
    const int lentBefore = CountLent(*cache);
    const Matrix44 view = m_context->m_view;
    Fwd::ShadowMapRenderer::Maps maps;
    m_renderer.RenderSpotShadowMap(m_context.get(), m_light, kMapSize, false, 0.0f, maps);
    ASSERT_NE(maps.m_depth, nullptr);
    EXPECT_EQ(maps.m_depth->GetWidth(), uint32_t(kMapSize));
    EXPECT_NE(maps.m_normal, nullptr);
    EXPECT_EQ(maps.m_opacity, nullptr); // nothing draws into the opacity pass
    // The camera is put back.
    EXPECT_EQ(std::memcmp(&m_context->m_view, &view, sizeof view), 0);

    Ref<Fwd::BaseShader> receiver = LoadTestEffect("fwd/shadow-receiver.fx");
    receiver->GetVariableByName("ShadowMap")->SetTexture(maps.m_depth->GetTexture());
    receiver->GetVariableByName("ShadowMatrix")->SetMatrix(maps.m_shadowMatrix);
    receiver->GetVariableByName("PlaneZ")->SetFloat(5.0f);
    receiver->GetVariableByName("TargetSize")->SetFloat(float(kSize));
    Bind(m_target);
    ASSERT_TRUE(receiver->DrawFullScreen("Receive"));
    const std::vector<Rgba> pixels = ReadPixels();

    // The box's face nearest the light (z = 2, 7 from the light) throws a
    // square of half-side 0.25 x 10 / 7 onto the plane 10 from the light.
    const float half = 0.25f * 10.0f / 7.0f;
    int shadowed = 0, expected = 0, wrong = 0;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const float cx = (x + 0.5f) / 32.0f - 1.0f, cy = 1.0f - (y + 0.5f) / 32.0f;
            const float edge = std::max(std::fabs(cx), std::fabs(cy)) - half;
            const bool inShadow = pixels[y * kSize + x].r > 128;
            shadowed += inShadow;
            expected += edge < 0;
            if (std::fabs(edge) > 1.5f / 32.0f && inShadow != (edge < 0)) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_NEAR(shadowed, expected, expected * 0.1);

    maps.Release();
    EXPECT_EQ(CountLent(*cache), lentBefore);
}

// The box's material with a shading node that subtracts its value (alpha
// 1) times the blend amount from the colour: at amount 1 the alpha the
// shadow passes work out is 0 and the box casts nothing; at 0.5 it keeps
// its whole shadow, in the spot light's map and on the omni cube's face
// towards it.
TEST_F(ShadowMapGpuTest, ShadingNodesThatClearTheAlphaLeaveNoShadow)
{
    const struct {
        float amount;
        bool casts;
    } kCases[] = {{0.5f, true}, {1.0f, false}};
    for (const auto& c : kCases) {
        ShadingTestNode shade;
        shade.m_blendMode = Tessarine::Fwd::ShadingBaseNode::kSubtract;
        shade.m_blendAmount.SetValue(c.amount);
        shade.GenerateShadingCode();
        m_material.m_generatedCode = shade.GetGeneratedCode().c_str();
        m_material.m_shadingRoot = &shade;
        QueueScene(true);
        Fwd::ShadowMapRenderer::Maps maps;
        m_renderer.RenderSpotShadowMap(m_context.get(), m_light, kMapSize, false, 0.0f, maps);
        ASSERT_NE(maps.m_depth, nullptr) << c.amount;
        Ref<Fwd::BaseShader> receiver = LoadTestEffect("fwd/shadow-receiver.fx");
        receiver->GetVariableByName("ShadowMap")->SetTexture(maps.m_depth->GetTexture());
        receiver->GetVariableByName("ShadowMatrix")->SetMatrix(maps.m_shadowMatrix);
        receiver->GetVariableByName("PlaneZ")->SetFloat(5.0f);
        receiver->GetVariableByName("TargetSize")->SetFloat(float(kSize));
        Bind(m_target);
        ASSERT_TRUE(receiver->DrawFullScreen("Receive"));
        // The centre of the plane lies in the box's shadow.
        const std::vector<Rgba> pixels = ReadPixels();
        EXPECT_EQ(pixels[(kSize / 2) * kSize + kSize / 2].r > 128, c.casts) << c.amount;
        EXPECT_GT(shade.m_parameterWrites, 0) << "the shadow pass sets the node's variables";
        maps.Release();

        m_light.kind = 1;
        D3D11::TextureArray* cube = m_renderer.RenderPointShadowMap(m_context.get(), m_light, 64);
        m_light.kind = 2;
        // Without a caster left the light gets no cube at all.
        if (cube) {
            const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), cube->GetTexture(), 4);
            ASSERT_EQ(bytes.size(), size_t(64 * 64 * 4));
            float centre;
            std::memcpy(&centre, &bytes[size_t(32 * 64 + 32) * 4], 4);
            EXPECT_EQ(centre < 1.0f, c.casts) << "omni cube, " << c.amount << ": " << centre;
            m_device->GetRenderTargetCache()->UnlockTextureArray(cube);
        } else {
            EXPECT_FALSE(c.casts) << "omni cube, " << c.amount;
        }
        m_material.m_generatedCode = nullptr;
        m_material.m_shadingRoot = nullptr;
    }
}

TEST_F(ShadowMapGpuTest, AnOmniLightsCubeHoldsTheBoxOnlyOnTheFaceTowardsIt)
{
    QueueScene(true);
    m_light.kind = 1;
    D3D11::TextureArray* cube = m_renderer.RenderPointShadowMap(m_context.get(), m_light, 64);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetDesc().ArraySize, 6u);
    EXPECT_EQ(cube->GetDesc().Width, 64u);
    // Face 4 looks along +z at the box 7 units away; the other faces see nothing.
    const float farPlane = 2 * kFar + 10;
    const float expected = farPlane / (farPlane - 0.002f) * (1 - 0.002f / 7.0f);
    for (uint32_t face = 0; face < 6; ++face) {
        const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), cube->GetTexture(), face);
        ASSERT_EQ(bytes.size(), size_t(64 * 64 * 4));
        float centre;
        std::memcpy(&centre, &bytes[size_t(32 * 64 + 32) * 4], 4);
        if (face == 4) EXPECT_NEAR(centre, expected, 1e-4f);
        else EXPECT_EQ(centre, 1.0f) << face;
    }
    m_device->GetRenderTargetCache()->UnlockTextureArray(cube);
}

TEST_F(ShadowMapGpuTest, AnOmniLightsVarianceMapsHoldTheWarpedDistanceOfEachFace)
{
    Ref<Fwd::BaseShader> effect = Fwd::BaseShader::CreateFromEmbedded("DeferredLightingShadows.fx");
    ASSERT_NE(effect.Get(), nullptr);
    m_renderer.SetEffect(effect.Get());
    QueueScene(true);
    m_light.kind = 1;
    D3D11::TextureArray* cube = m_renderer.RenderPointShadowMap(m_context.get(), m_light, 64);
    ASSERT_NE(cube, nullptr);
    D3D11::TextureArray* variance = m_renderer.GenerateVariancePointShadowMap(m_context.get(), cube, kFar);
    ASSERT_NE(variance, nullptr);
    EXPECT_EQ(variance->GetDesc().ArraySize, 6u);
    EXPECT_EQ(variance->GetDesc().Width, 64u);

    // The CPU reference: each slice's depths as distances along the face's
    // axis over the far plane, warped, then the 5-tap binomial blur along x
    // and y with the edges clamped.
    const float n = ShadowMaps::kPointShadowNear, f = 2 * kFar + 10;
    const float binomial[5] = {1 / 16.0f, 4 / 16.0f, 6 / 16.0f, 4 / 16.0f, 1 / 16.0f};
    for (uint32_t face = 0; face < 6; ++face) {
        const std::vector<uint8_t> depths = ReadTexture(m_device->GetDevice(), Context(), cube->GetTexture(), face);
        const uint32_t levels = variance->GetDesc().MipLevels;
        const std::vector<uint8_t> bytes =
            ReadTexture(m_device->GetDevice(), Context(), variance->GetTexture(), face * levels);
        ASSERT_EQ(depths.size(), size_t(64 * 64 * 4));
        ASSERT_EQ(bytes.size(), size_t(64 * 64 * 16));
        std::vector<std::array<double, 4>> warped(64 * 64), across(64 * 64);
        for (size_t i = 0; i < warped.size(); ++i) {
            float depth;
            std::memcpy(&depth, &depths[i * 4], 4);
            const double d = depth >= 1 ? 1.0 : std::clamp(n * f / (f - depth * (f - n)) / f, 0.0f, 1.0f);
            const double x = 2 * d - 1, p = std::exp(10 * x), q = -std::exp(-4 * x);
            warped[i] = {p, p * p, q, q * q};
        }
        auto at = [](int v) { return std::clamp(v, 0, 63); };
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                for (int c = 0; c < 4; ++c) {
                    double sum = 0;
                    for (int k = 0; k < 5; ++k) sum += binomial[k] * warped[size_t(y * 64 + at(x + k - 2))][c];
                    across[size_t(y * 64 + x)][c] = sum;
                }
        int boxTexels = 0;
        for (int y = 24; y < 40; ++y)
            for (int x = 24; x < 40; ++x) {
                float moments[4];
                std::memcpy(moments, &bytes[size_t(y * 64 + x) * 16], 16);
                for (int c = 0; c < 4; ++c) {
                    double expected = 0;
                    for (int k = 0; k < 5; ++k) expected += binomial[k] * across[size_t(at(y + k - 2) * 64 + x)][c];
                    EXPECT_NEAR(moments[c], expected, std::abs(expected) * 2e-3 + 1e-3) << face << " " << x << "," << y;
                }
                boxTexels += moments[0] < std::exp(10.0f) * 0.999f;
            }
        // Only the face towards the box sees it.
        if (face == 4) EXPECT_GT(boxTexels, 0);
        else EXPECT_EQ(boxTexels, 0) << face;

        // Each slice has its own levels down to 4 x 4: the face towards the
        // box keeps it at its centre, the others stay at the far distance.
        ASSERT_EQ(levels, ShadowMaps::kVarianceMipLevels);
        const std::vector<uint8_t> last =
            ReadTexture(m_device->GetDevice(), Context(), variance->GetTexture(), face * levels + levels - 1);
        ASSERT_EQ(last.size(), size_t(4 * 4 * 16));
        auto first = [&](int x, int y) {
            float v;
            std::memcpy(&v, &last[size_t(y * 4 + x) * 16], 4);
            return double(v);
        };
        // The four middle texels hold the box's few texels among 1,024 (the
        // level's own blur spreads a little of it to the corners).
        const double far = std::exp(10.0), corner = first(0, 0);
        const double middle = first(1, 1) + first(2, 1) + first(1, 2) + first(2, 2);
        if (face == 4) {
            EXPECT_LT(middle, 4 * far * 0.9995);
            EXPECT_LT(middle / 4, corner);
        } else {
            EXPECT_NEAR(corner, far, far * 1e-4) << face;
            EXPECT_NEAR(middle, 4 * far, far * 4e-4) << face;
        }
    }
    m_device->GetRenderTargetCache()->UnlockTextureArray(variance);
    m_device->GetRenderTargetCache()->UnlockCacheEntry(m_device->GetRenderTargetCache()->GetDepthTextureArrayList(),
                                                       cube);
}

TEST_F(ShadowMapGpuTest, MinMaxPyramidAndVarianceMapOfTheBoxesDepth)
{
    Ref<Fwd::BaseShader> effect = Fwd::BaseShader::CreateFromEmbedded("DeferredLightingShadows.fx");
    ASSERT_NE(effect.Get(), nullptr);
    m_renderer.SetEffect(effect.Get());
    QueueScene(true);
    Fwd::ShadowMapRenderer::Maps maps;
    m_renderer.RenderSpotShadowMap(m_context.get(), m_light, kMapSize, false, 0.0f, maps);
    ASSERT_NE(maps.m_depth, nullptr);

    // The box's front face is 7 from the light: 0.35 of the far plane.
    const float boxDistance = 7.0f / kFar;
    maps.m_minMaxDepth = m_renderer.GenerateMinMaxShadowMap(m_context.get(), maps.m_depth, kFar);
    ASSERT_NE(maps.m_minMaxDepth, nullptr);
    ASSERT_EQ(maps.m_minMaxDepth->GetWidth(), uint32_t(kMapSize / 16));
    {
        const std::vector<uint8_t> bytes =
            ReadTexture(m_device->GetDevice(), Context(), maps.m_minMaxDepth->GetTexture()->GetTexture());
        ASSERT_EQ(bytes.size(), size_t(16 * 16 * 8));
        auto at = [&](int x, int y, int c) {
            float v;
            std::memcpy(&v, &bytes[size_t((y * 16 + x) * 2 + c) * 4], 4);
            return v;
        };
        // The centre block holds box and background; a corner only background.
        EXPECT_NEAR(at(7, 7, 0), boxDistance, 2e-3f);
        EXPECT_NEAR(at(7, 7, 1), 1.0f, 1e-5f);
        EXPECT_NEAR(at(0, 0, 0), 1.0f, 1e-5f);
    }

    maps.m_variance = m_renderer.GenerateVarianceShadowMap(maps.m_secondTarget, m_context.get(), maps.m_depth, kFar);
    ASSERT_NE(maps.m_variance, nullptr);
    EXPECT_EQ(maps.m_variance->GetDesc().MipLevels, ShadowMaps::kVarianceMipLevels);
    ASSERT_NE(maps.m_secondTarget, nullptr);
    {
        const std::vector<uint8_t> bytes =
            ReadTexture(m_device->GetDevice(), Context(), maps.m_variance->GetTexture(), 0);
        ASSERT_EQ(bytes.size(), size_t(kMapSize * kMapSize * 16));
        auto moment = [&](int x, int y, int c) {
            float v;
            std::memcpy(&v, &bytes[size_t((y * kMapSize + x) * 4 + c) * 4], 4);
            return v;
        };
        // Inside the box's image the blur averages equal values.
        const float warped = std::exp(10.0f * (2 * boxDistance - 1));
        EXPECT_NEAR(moment(128, 128, 0), warped, warped * 1e-3f);
        EXPECT_NEAR(moment(128, 128, 1), warped * warped, warped * warped * 1e-3f);
        EXPECT_NEAR(moment(128, 128, 2), -std::exp(-4.0f * (2 * boxDistance - 1)), 1e-2f);
        // Background: distance 1.
        EXPECT_NEAR(moment(5, 5, 0), std::exp(10.0f), std::exp(10.0f) * 1e-3f);
    }
    {
        // The last level averages a 16 x 16 block: between box and background.
        const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), maps.m_variance->GetTexture(),
                                                       ShadowMaps::kVarianceMipLevels - 1);
        ASSERT_EQ(bytes.size(), size_t(16 * 16 * 16));
        float centre, corner;
        std::memcpy(&centre, &bytes[size_t(8 * 16 + 8) * 16], 4);
        std::memcpy(&corner, &bytes[0], 4);
        EXPECT_LT(centre, corner);
        EXPECT_NEAR(corner, std::exp(10.0f), std::exp(10.0f) * 1e-3f);
    }
    maps.Release();
}

// A spot light's variance map, drawn into its slice of the manager's
// spot-shadow array as the light distance over the far plane.
TEST_F(ShadowMapGpuTest, AVarianceMapIsCopiedIntoItsSliceOfTheManagersArray)
{
    Ref<Fwd::BaseShader> effect = Fwd::BaseShader::CreateFromEmbedded("DeferredLightingShadows.fx");
    ASSERT_NE(effect.Get(), nullptr);
    m_renderer.SetEffect(effect.Get());
    QueueScene(true);
    Fwd::ShadowMapRenderer::Maps maps;
    m_renderer.RenderSpotShadowMap(m_context.get(), m_light, kMapSize, false, 0.0f, maps);
    ASSERT_NE(maps.m_depth, nullptr);
    maps.m_variance = m_renderer.GenerateVarianceShadowMap(maps.m_secondTarget, m_context.get(), maps.m_depth, kFar);
    ASSERT_NE(maps.m_variance, nullptr);

    D3D11::RenderTargetCache* cache = m_device->GetRenderTargetCache();
    D3D11::TextureArray* saved = m_manager->m_spotShadowArray;
    m_manager->m_spotShadowArray = nullptr;
    EXPECT_FALSE(m_renderer.CopyVarianceShadowMap(maps.m_variance, m_manager, 0)); // no array
    D3D11::TextureArray* array = cache->GetTextureArray(512, 512, 4, Gpu::FORMAT_R32_FLOAT, Gpu::FORMAT_R32_FLOAT, false,
                                                        1, false, 0, Gpu::BIND_SHADER_RESOURCE | Gpu::BIND_RENDER_TARGET);
    ASSERT_NE(array, nullptr);
    m_manager->m_spotShadowArray = array;
    EXPECT_FALSE(m_renderer.CopyVarianceShadowMap(maps.m_variance, m_manager, -1)); // no slice
    EXPECT_FALSE(m_renderer.CopyVarianceShadowMap(maps.m_variance, m_manager, 4));  // past the end
    EXPECT_TRUE(m_renderer.CopyVarianceShadowMap(maps.m_variance, m_manager, 2));
    const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), array->GetTexture(), 2);
    ASSERT_EQ(bytes.size(), size_t(512 * 512 * 4));
    auto at = [&](int x, int y) {
        float v;
        std::memcpy(&v, &bytes[size_t(y * 512 + x) * 4], 4);
        return v;
    };
    // The map is half the array's size: the box's front face (0.35 of the
    // far plane) in the middle, nothing (1) at the corner.
    EXPECT_NEAR(at(256, 256), 7.0f / kFar, 2e-3f);
    EXPECT_NEAR(at(8, 8), 1.0f, 1e-3f);
    m_manager->m_spotShadowArray = saved;
    cache->UnlockTextureArray(array);
    maps.Release();
}

// ---- deep opacity shadows of area lights

// A counter word as the layers are kept: 1 - depth in the top 24 bits,
// alpha in the low 8; 0 is empty.
uint32_t DeepLayer(float depth, float alpha)
{
    return (uint32_t((1.0f - depth) * 16777215.0f + 0.5f) << 8) | uint32_t(alpha * 255.0f + 0.5f);
}
float DeepLayerDepth(uint32_t word) { return 1.0f - float(word >> 8) / 16777215.0f; }
float DeepLayerAlpha(uint32_t word) { return float(word & 255u) / 255.0f; }

// The light that reaches the centre of slice s of a texel: the product of
// (1 - alpha) over the kept layers in front of it, and past the farthest
// layer the product over every layer the opacity target counted.
float DeepReference(const uint32_t layers[4], const float opacity[4], uint32_t slice)
{
    const float depth = (slice + 0.5f) / ShadowMaps::kDeepShadowSlices;
    if (depth >= 1.0f - opacity[1]) return opacity[3];
    float passed = 1.0f;
    for (int k = 0; k < 4; ++k)
        if (layers[k] && DeepLayerDepth(layers[k]) < depth) passed *= 1.0f - DeepLayerAlpha(layers[k]);
    return passed;
}

// A volume level's value at (x, y, slice) from its read-back bytes.
struct VolumeLevel {
    std::vector<uint8_t> bytes;
    uint32_t w, h, d;
    float At(uint32_t x, uint32_t y, uint32_t z) const { return bytes[(size_t(z) * h + y) * w + x] / 255.0f; }
};

VolumeLevel ReadVolumeLevel(Gpu::Device* device, Gpu::Context* context, D3D11::VolumeTexture* volume, uint32_t level)
{
    const Gpu::Texture3DDesc& desc = volume->GetDesc();
    VolumeLevel v{ReadTexture(device, context, volume->GetTexture(), level), std::max(desc.Width >> level, 1u),
                  std::max(desc.Height >> level, 1u), std::max(desc.Depth >> level, 1u)};
    EXPECT_EQ(v.bytes.size(), size_t(v.w) * v.h * v.d) << level;
    if (v.bytes.size() != size_t(v.w) * v.h * v.d) v.bytes.assign(size_t(v.w) * v.h * v.d, 0);
    return v;
}

TEST_F(ShadowMapGpuTest, ADeepOpacityVolumeFollowsItsLayersAndItsLevelsAverageTheLevelAbove)
{
    Ref<Fwd::BaseShader> effect = Fwd::BaseShader::CreateFromEmbedded("DeferredLightingShadows.fx");
    ASSERT_NE(effect.Get(), nullptr);
    m_renderer.SetEffect(effect.Get());
    constexpr uint32_t kN = 8;
    // Texels of the first row; the others hold no layer.
    struct Texel {
        const char* what;
        std::vector<std::pair<float, float>> layers; // depth, alpha; nearest first, at most four kept
        float everyLayer;                             // the product over all layers, kept or not
        float farthest;
    } texels[] = {
        {"empty", {}, 1.0f, 0.0f},
        {"one opaque layer", {{0.25f, 1.0f}}, 0.0f, 0.25f},
        {"two half layers", {{0.3f, 0.5f}, {0.6f, 0.5f}}, 0.2490f, 0.6f},
        {"four kept and more beyond", {{0.1f, 0.2f}, {0.2f, 0.2f}, {0.4f, 0.2f}, {0.5f, 0.2f}}, 0.2f, 0.9f},
        {"layers at the ends", {{0.0f, 0.6f}, {1.0f, 0.6f}}, 0.16f, 1.0f},
    };
    std::vector<uint32_t> words(size_t(4 * kN * kN), 0u);
    std::vector<float> opacity(size_t(4 * kN * kN), 1.0f);
    for (size_t t = 0; t < std::size(texels); ++t) {
        for (size_t k = 0; k < texels[t].layers.size(); ++k)
            words[(k >> 1) * 2 * kN + 2 * t + (k & 1)] =
                DeepLayer(texels[t].layers[k].first, texels[t].layers[k].second);
        if (texels[t].layers.empty()) continue;
        float* o = &opacity[t * 4];
        o[0] = texels[t].layers.front().first;
        o[1] = 1.0f - texels[t].farthest;
        o[3] = texels[t].everyLayer;
    }
    D3D11::RenderTargetCache* cache = m_device->GetRenderTargetCache();
    const int lentBefore = CountLent(*cache);
    D3D11::Texture* counters = cache->GetTexture(2 * kN, 2 * kN, Gpu::FORMAT_R32_UINT, Gpu::FORMAT_R32_UINT, 1, true,
                                                 Gpu::FORMAT_R32_UINT);
    D3D11::RenderTarget* target = cache->GetRenderTarget(kN, kN, Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
    ASSERT_NE(counters, nullptr);
    ASSERT_NE(target, nullptr);
    Context()->UpdateSubresource(counters->GetTexture(), 0, nullptr, words.data(), 2 * kN * 4, 0);
    Context()->UpdateSubresource(target->GetTexture()->GetTexture(), 0, nullptr, opacity.data(), kN * 16, 0);

    D3D11::VolumeTexture* volume = m_renderer.GenerateDeepShadowVolume(m_context.get(), counters, target);
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->GetDesc().Width, kN);
    EXPECT_EQ(volume->GetDesc().Depth, ShadowMaps::kDeepShadowSlices);
    EXPECT_EQ(volume->GetDesc().MipLevels, ShadowMaps::kDeepShadowMipLevels);
    EXPECT_EQ(volume->GetDesc().Format, Gpu::FORMAT_R8_UNORM);

    std::vector<VolumeLevel> levels;
    for (uint32_t level = 0; level < ShadowMaps::kDeepShadowMipLevels; ++level)
        levels.push_back(ReadVolumeLevel(m_device->GetDevice(), Context(), volume, level));
    int wrong = 0;
    for (uint32_t y = 0; y < kN; ++y)
        for (uint32_t x = 0; x < kN; ++x) {
            uint32_t layers[4];
            for (uint32_t k = 0; k < 4; ++k) layers[k] = words[(2 * y + (k >> 1)) * 2 * kN + 2 * x + (k & 1)];
            const float* o = &opacity[(y * kN + x) * 4];
            for (uint32_t s = 0; s < ShadowMaps::kDeepShadowSlices; ++s) {
                const float expected = DeepReference(layers, o, s), got = levels[0].At(x, y, s);
                if (std::fabs(got - expected) > 1.0f / 255.0f) {
                    if (++wrong < 8)
                        ADD_FAILURE() << (y == 0 && x < std::size(texels) ? texels[x].what : "no layer") << " slice "
                                      << s << ": " << got << " for " << expected;
                }
            }
        }
    EXPECT_EQ(wrong, 0);
    // The half layers: all light in front, a half between them, a quarter behind.
    EXPECT_NEAR(levels[0].At(2, 0, 10), 1.0f, 1e-6f);
    EXPECT_NEAR(levels[0].At(2, 0, 60), 0.5f, 1.0f / 255);
    EXPECT_NEAR(levels[0].At(2, 0, 100), 0.25f, 1.0f / 255);

    // Each level is the mean of 2 x 2 x 2 texels of the level above.
    for (uint32_t level = 1; level < levels.size(); ++level) {
        const VolumeLevel &above = levels[level - 1], &v = levels[level];
        EXPECT_EQ(v.d, ShadowMaps::kDeepShadowSlices >> level);
        int off = 0;
        for (uint32_t z = 0; z < v.d; ++z)
            for (uint32_t y = 0; y < v.h; ++y)
                for (uint32_t x = 0; x < v.w; ++x) {
                    float sum = 0.0f;
                    for (uint32_t k = 0; k < 8; ++k)
                        sum += above.At(std::min(2 * x + (k & 1), above.w - 1), std::min(2 * y + ((k >> 1) & 1), above.h - 1),
                                        std::min(2 * z + (k >> 2), above.d - 1));
                    if (std::fabs(v.At(x, y, z) - sum / 8) > 1.0f / 255.0f) ++off;
                }
        EXPECT_EQ(off, 0) << "level " << level;
    }

    // Without the level techniques, no volume is made.
    Ref<Fwd::BaseShader> other = LoadTestEffect("fwd/shadow-receiver.fx");
    m_renderer.SetEffect(other.Get());
    EXPECT_EQ(m_renderer.GenerateDeepShadowVolume(m_context.get(), counters, target), nullptr);
    Fwd::ShadowMapResources::GiveBack(volume);
    Fwd::ShadowMapResources::GiveBack(counters);
    Fwd::ShadowMapResources::GiveBack(target);
    EXPECT_EQ(CountLent(*cache), lentBefore);
}

TEST_F(ShadowMapGpuTest, AnAreaLightsDeepOpacityLayersHoldBothFacesOfAHalfTransparentBox)
{
    Ref<Fwd::BaseShader> effect = Fwd::BaseShader::CreateFromEmbedded("DeferredLightingShadows.fx");
    ASSERT_NE(effect.Get(), nullptr);
    m_renderer.SetEffect(effect.Get());
    // An area light looks along +z through a 4 x 4 window; the box, at half
    // alpha, covers the middle eighth of its map each way.
    m_light.kind = 3;
    m_light.projection.SetOrthographic(4.0f, 4.0f, 0.01f, kFar);
    m_light.DeriveMatrices();
    m_material.m_colour[3] = 0.5f;
    QueueScene(true);
    D3D11::RenderTargetCache* cache = m_device->GetRenderTargetCache();
    const int lentBefore = CountLent(*cache);
    constexpr int32_t kN = 64;
    Fwd::ShadowMapRenderer::Maps maps;
    m_renderer.RenderAreaShadowMap(m_context.get(), m_light, kN, 0.0f, maps, true);
    EXPECT_EQ(maps.m_depth, nullptr);
    ASSERT_NE(maps.m_secondTarget, nullptr);
    ASSERT_NE(maps.m_deepCounters, nullptr);
    ASSERT_NE(maps.m_deepVolume, nullptr);
    EXPECT_EQ(maps.m_deepCounters->GetWidth(), uint32_t(2 * kN));
    EXPECT_EQ(maps.m_deepVolume->GetDesc().Width, uint32_t(kN));
    EXPECT_EQ(m_context->m_deepOpaqueShadowMap, nullptr);

    // The front face is 7 from the light, the back face 7.5: stored depths
    // of the orthographic projection, nearest first; no third layer.
    const float front = (7.0f - 0.01f) / (kFar - 0.01f), back = (7.5f - 0.01f) / (kFar - 0.01f);
    const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), maps.m_deepCounters->GetTexture());
    ASSERT_EQ(bytes.size(), size_t(4 * kN * kN * 4));
    auto word = [&](uint32_t x, uint32_t y, uint32_t k) {
        uint32_t v;
        std::memcpy(&v, &bytes[(size_t(2 * y + (k >> 1)) * 2 * kN + 2 * x + (k & 1)) * 4], 4);
        return v;
    };
    const struct {
        uint32_t k;
        float depth;
    } layers[] = {{0, front}, {1, back}};
    for (const auto& layer : layers) {
        EXPECT_NEAR(DeepLayerDepth(word(32, 32, layer.k)), layer.depth, 1e-4f) << layer.k;
        EXPECT_EQ(word(32, 32, layer.k) & 255u, 128u) << layer.k;
    }
    EXPECT_EQ(word(32, 32, 2), 0u);
    EXPECT_EQ(word(2, 2, 0), 0u); // beside the box

    const std::vector<uint8_t> target =
        ReadTexture(m_device->GetDevice(), Context(), maps.m_secondTarget->GetTexture()->GetTexture());
    ASSERT_EQ(target.size(), size_t(kN * kN * 16));
    float o[4];
    std::memcpy(o, &target[size_t(32 * kN + 32) * 16], 16);
    EXPECT_NEAR(o[0], front, 1e-5f);
    EXPECT_NEAR(o[1], 1.0f - back, 1e-5f);
    EXPECT_NEAR(o[3], 0.25f, 1e-3f);
    std::memcpy(o, &target[0], 16);
    EXPECT_EQ(o[0], 1.0f);
    EXPECT_EQ(o[3], 1.0f);

    // Light passes in full in front of the box, half between its faces, a
    // quarter behind it; beside the box in full everywhere.
    const VolumeLevel volume = ReadVolumeLevel(m_device->GetDevice(), Context(), maps.m_deepVolume, 0);
    for (uint32_t s = 0; s < ShadowMaps::kDeepShadowSlices; ++s) {
        const float depth = (s + 0.5f) / ShadowMaps::kDeepShadowSlices;
        const float expected = depth < front ? 1.0f : depth < back ? 0.5f : 0.25f;
        EXPECT_NEAR(volume.At(32, 32, s), expected, 1.5f / 255) << s;
        EXPECT_EQ(volume.At(2, 2, s), 1.0f) << s;
    }
    maps.Release();
    EXPECT_EQ(CountLent(*cache), lentBefore);
}

TEST_F(ShadowMapGpuTest, WithoutCastersALightGetsNoMapsAndMissingTechniquesMakeNothing)
{
    QueueScene(false);
    D3D11::RenderTargetCache* cache = m_device->GetRenderTargetCache();
    const int lentBefore = CountLent(*cache);
    Fwd::ShadowMapRenderer::Maps maps;
    m_renderer.RenderSpotShadowMap(m_context.get(), m_light, kMapSize, true, 0.0f, maps);
    EXPECT_EQ(maps.m_depth, nullptr);
    EXPECT_EQ(maps.m_normal, nullptr);
    m_renderer.RenderAreaShadowMap(m_context.get(), m_light, kMapSize, 0.0f, maps);
    EXPECT_EQ(maps.m_depth, nullptr);
    m_renderer.RenderAreaShadowMap(m_context.get(), m_light, kMapSize, 0.0f, maps, true);
    EXPECT_EQ(maps.m_secondTarget, nullptr);
    EXPECT_EQ(maps.m_deepVolume, nullptr);
    EXPECT_EQ(m_renderer.RenderPointShadowMap(m_context.get(), m_light, kMapSize), nullptr);
    EXPECT_EQ(m_context->m_pointShadowTransforms, nullptr);
    EXPECT_EQ(CountLent(*cache), lentBefore);

    // With a caster but an effect that lacks the techniques.
    QueueScene(true);
    m_renderer.RenderSpotShadowMap(m_context.get(), m_light, 64, true, 0.0f, maps);
    ASSERT_NE(maps.m_depth, nullptr);
    EXPECT_EQ(maps.m_depth->GetSampleCount(), 4u);
    EXPECT_EQ(maps.m_normal, nullptr); // not with several samples
    Ref<Fwd::BaseShader> other = LoadTestEffect("fwd/shadow-receiver.fx");
    m_renderer.SetEffect(other.Get());
    EXPECT_EQ(m_renderer.GenerateMinMaxShadowMap(m_context.get(), maps.m_depth, kFar), nullptr);
    EXPECT_EQ(m_renderer.GenerateVarianceShadowMap(maps.m_secondTarget, m_context.get(), maps.m_depth, kFar), nullptr);
    maps.Release();
    EXPECT_EQ(CountLent(*cache), lentBefore);
}

} // namespace
