// The light beam's effect on the GPU against the closed-form in-scattering
// integral computed on the CPU in double precision: a perspective view of
// a point light placed off the axis, sphere and cone shapes, and a depth
// buffer that cuts the rays short over half of the view; the ordered
// dither.
#include "PostEffectTestSupport.h"

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/postfx/LightScatteringBeamNode.h"
#include "fwd/postfxbase/PostEffectPasses.h"
#include "fwd/render/MultiViewState.h"
#include "fwd/render/RenderManager.h"
#include "scenegraph/cameras/PanoramaCameraNode.h"
#include "fwd/render/BaseShader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

constexpr int kBeamW = 32, kBeamH = 24;
constexpr double kBeamNear = 0.5, kBeamFar = 100.0, kBeamEyeZ = -5.0;
// The light's place: the node's translation.
constexpr double kBeamLight[3] = {0.3, -0.2, 0.0};

struct BeamVec {
    double x, y, z;
};
double BeamDot(BeamVec a, BeamVec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Perspective looking along +z from (0, 0, kBeamEyeZ), 90 degrees, depth 0
// at the near plane and 1 at the far plane (row vectors).
Tessarine::Core::Matrix44 BeamViewProjection()
{
    const double a = kBeamFar / (kBeamFar - kBeamNear), b = kBeamNear * kBeamFar / (kBeamFar - kBeamNear);
    Tessarine::Core::Matrix44 m;
    m.m[2][2] = float(a);
    m.m[2][3] = 1.0f;
    m.m[3][2] = float(a * -kBeamEyeZ - b);
    m.m[3][3] = float(-kBeamEyeZ);
    return m;
}

double BeamStoredDepth(double z)
{
    const double a = kBeamFar / (kBeamFar - kBeamNear), b = kBeamNear * kBeamFar / (kBeamFar - kBeamNear);
    return a - b / (z - kBeamEyeZ);
}

double BeamIntegralCpu(BeamVec p, BeamVec d, double s)
{
    const double a = BeamDot(d, p);
    const double h = std::max(std::sqrt(std::max(BeamDot(p, p) - a * a, 0.0)), 1e-5);
    return (std::atan((s + a) / h) - std::atan(a / h)) / h;
}

// The expected integral at the pixel: the ray from the eye through the
// pixel centre (in the light's space), ending at the far plane or at the
// depth; in the cone only the part inside x^2 + y^2 < t^2 z^2, z > 0,
// found by fine stepping and bisection.
// The light is given relative to an eye on the axis at kBeamEyeZ.
double BeamExpected(int px, int py, bool cone, double tanHalf, double cutZ, const double* light = kBeamLight)
{
    const double nx = (px + 0.5) / kBeamW * 2.0 - 1.0, ny = 1.0 - (py + 0.5) / kBeamH * 2.0;
    const BeamVec eye = {-light[0], -light[1], kBeamEyeZ - light[2]};
    // At view depth w the point is (nx w, ny w) around the eye's axis.
    BeamVec dir = {nx, ny, 1.0};
    const double norm = std::sqrt(BeamDot(dir, dir));
    dir = {dir.x / norm, dir.y / norm, dir.z / norm};
    const double endZ = std::isnan(cutZ) ? kBeamFar : cutZ - kBeamEyeZ;
    const double length = endZ * norm;
    double t0 = 0.0, t1 = length;
    if (cone) {
        auto inside = [&](double t) {
            const BeamVec p = {eye.x + dir.x * t, eye.y + dir.y * t, eye.z + dir.z * t};
            return p.z > 0.0 && p.x * p.x + p.y * p.y < tanHalf * tanHalf * p.z * p.z;
        };
        auto edge = [&](double lo, double hi) {
            const bool at = inside(lo);
            for (int i = 0; i < 60; ++i) {
                const double mid = 0.5 * (lo + hi);
                (inside(mid) == at ? lo : hi) = mid;
            }
            return 0.5 * (lo + hi);
        };
        const int steps = 20000;
        double entry = -1.0, exit = 10000.0;
        for (int i = 0; i < steps; ++i) {
            const double a = length * i / steps, b = length * (i + 1) / steps;
            if (entry < 0.0 && !inside(a) && inside(b)) entry = edge(a, b);
            if (i == 0 && inside(a)) entry = 0.0;
            if (entry >= 0.0 && inside(a) && !inside(b)) {
                exit = edge(a, b);
                break;
            }
        }
        if (entry < 0.0) return 0.0;
        t0 = entry;
        t1 = std::min(exit, length);
        if (t1 <= t0) return 0.0;
    }
    const BeamVec p = {eye.x + dir.x * t0, eye.y + dir.y * t0, eye.z + dir.z * t0};
    return BeamIntegralCpu(p, dir, t1 - t0);
}

class LightBeamGpuTest : public PostEffectGpuFixture {};

TEST_F(LightBeamGpuTest, InScatteringMatchesTheClosedFormIntegral)
{
    Tessarine::Core::Ref<Fwd::BaseShader> effect = Fwd::BaseShader::CreateFromEmbedded("LightScatteringBeamShader.fx");
    ASSERT_TRUE(effect.Get());
    Fwd::BaseGeometry* quad = Fwd::CreateQuadGeometry(false, false, false);
    ASSERT_NE(quad, nullptr);
    m_context->m_frameWidth = kBeamW;
    m_context->m_frameHeight = kBeamH;

    const double brightness = 0.01, tanHalf = std::tan(40.0 * M_PI / 180.0 / 2.0);
    // Depth: the left half of the view meets a wall at z = 1.5.
    const double wallZ = 1.5;
    std::vector<PostTexel> depth(size_t(kBeamW * kBeamH), PostTexel{1, 1, 1, 1});
    for (int y = 0; y < kBeamH; ++y)
        for (int x = 0; x < kBeamW / 2; ++x) depth[size_t(y * kBeamW + x)][0] = float(BeamStoredDepth(wallZ));
    D3D11::RenderTarget* depthTarget = UploadFloat(depth, kBeamW, kBeamH);

    Tessarine::Core::Matrix44 inverseWorld;
    for (int i = 0; i < 3; ++i) inverseWorld.m[3][i] = float(-kBeamLight[i]);
    effect->GetVariableBySemantic("INVWORLDTRANSFORM")->SetMatrix(inverseWorld);
    effect->GetVariableBySemantic("SCATTERVIEWPROJINVERSE")
            ->SetMatrix(Tessarine::Core::MatrixInverse(nullptr, BeamViewProjection()));
    const float eye[4] = {0, 0, float(kBeamEyeZ), 1};
    effect->GetVariableBySemantic("SCATTEREYEPOSITION")->SetFloat4(eye);
    const float white[4] = {1, 1, 1, 1};
    effect->GetVariableBySemantic("SCATTERCOLOUR")->SetFloat4(white);
    Fwd::PostEffectPasses::SetFloat2(effect.Get(), "RENDERLAYERINVSIZE", 1.0f / kBeamW, 1.0f / kBeamH);
    effect->SetFloat("SCATTERTANCONEANGLE", float(tanHalf));
    effect->SetFloat("SCATTERBRIGHTNESS", float(brightness));
    effect->SetFloat("SCATTERMAXBRIGHTNESS", 1.0e6f);
    effect->GetVariableBySemantic("LINEARSPACELIGHTING")->SetUInt(1);
    effect->GetVariableBySemantic("HASDEPTHBUFFER")->SetUInt(1);
    Fwd::PostEffectPasses::SetTarget(effect.Get(), "DEPTHBUFFER", depthTarget);

    struct Case {
        const char* technique;
        bool cone, depth;
    };
    for (const Case& c : {Case{"ScatterSphere", false, false}, Case{"ScatterCone", true, false},
                          Case{"ScatterSphereDepth", false, true}, Case{"ScatterConeDepth", true, true}}) {
        SCOPED_TRACE(c.technique);
        D3D11::RenderTarget* target =
                UploadFloat(std::vector<PostTexel>(size_t(kBeamW * kBeamH), PostTexel{0, 0, 0, 0.5f}), kBeamW, kBeamH);
        ASSERT_TRUE(Fwd::PostEffectPasses::DrawPass(effect.Get(), c.technique, quad, m_context.get(), &target, 1));
        const std::vector<PostTexel> out = ReadFloat(target);
        Cache().UnlockRenderTarget(target);
        int lit = 0, dark = 0;
        for (int y = 0; y < kBeamH; ++y)
            for (int x = 0; x < kBeamW; ++x) {
                const double cut = c.depth && x < kBeamW / 2 ? wallZ : std::nan("");
                const double expected = brightness * BeamExpected(x, y, c.cone, tanHalf, cut);
                const PostTexel& got = out[size_t(y * kBeamW + x)];
                EXPECT_NEAR(got[0], expected, 1e-3 * expected + 1e-6) << x << ", " << y;
                EXPECT_EQ(got[1], got[0]);
                EXPECT_EQ(got[3], 0.5f) << "alpha kept";
                (expected > 0.0 ? lit : dark)++;
            }
        // The cone leaves part of the view dark; the sphere none.
        EXPECT_GT(lit, kBeamW * kBeamH / 32);
        if (c.cone) {
            EXPECT_GT(dark, kBeamW * kBeamH / 8);
        }
    }

    // Ordered dither: 4 x 4 offsets of m / 17 - 0.5 steps of 1/256 before
    // rounding (pixels whose value sits on a rounding edge are skipped).
    const int matrix[4][4] = {{1, 9, 3, 11}, {13, 5, 15, 7}, {4, 12, 2, 10}, {16, 8, 14, 6}};
    effect->GetVariableBySemantic("DITHERENABLED")->SetInt(1);
    D3D11::RenderTarget* target =
            UploadFloat(std::vector<PostTexel>(size_t(kBeamW * kBeamH), PostTexel{0, 0, 0, 1}), kBeamW, kBeamH);
    ASSERT_TRUE(Fwd::PostEffectPasses::DrawPass(effect.Get(), "ScatterSphere", quad, m_context.get(), &target, 1));
    const std::vector<PostTexel> dithered = ReadFloat(target);
    Cache().UnlockRenderTarget(target);
    effect->GetVariableBySemantic("DITHERENABLED")->SetInt(0);
    int checked = 0;
    for (int y = 0; y < kBeamH; ++y)
        for (int x = 0; x < kBeamW; ++x) {
            const double raw = brightness * BeamExpected(x, y, false, tanHalf, std::nan("")) * 256.0 +
                               (matrix[y % 4][x % 4] / 17.0 - 0.5);
            if (std::fabs(raw - std::floor(raw) - 0.5) < 0.01) continue;
            EXPECT_FLOAT_EQ(dithered[size_t(y * kBeamW + x)][0], float(std::round(raw) / 256.0)) << x << ", " << y;
            ++checked;
        }
    EXPECT_GT(checked, kBeamW * kBeamH / 2);

    Fwd::PostEffectPasses::SetTarget(effect.Get(), "DEPTHBUFFER", nullptr);
    Cache().UnlockRenderTarget(depthTarget);
    quad->Release();
}

TEST_F(LightBeamGpuTest, EachViewOfAMultiViewLayerSeesTheBeamFromItsOwnEye)
{
    // Two views side by side in one target, their eyes 1.5625 apart in x,
    // both looking along +z: each view's pixels hold the integral seen from
    // that view's eye, over the whole view (screen quad) and through the
    // bounding sphere drawn with the view's own projection.
    constexpr double eyeX[2] = {-0.625, 0.9375};
    m_context->m_frameWidth = 2 * kBeamW;
    m_context->m_frameHeight = kBeamH;
    m_context->m_view.SetIdentity();
    m_context->m_projection = BeamViewProjection();
    m_context->m_cameraPosition = Tessarine::Core::Vector3(0, 0, float(kBeamEyeZ));
    m_context->UpdateViewMatrices();
    m_context->m_renderManager = m_manager;
    Fwd::MultiViewState& views = m_context->m_activeViewState;
    views.m_viewCount = 2;
    for (int i = 0; i < 2; ++i) {
        views.m_viewTransforms[i].SetIdentity();
        views.m_viewTransforms[i].m[3][0] = float(-eyeX[i]);
        views.m_projections[i] = BeamViewProjection();
        views.m_eyePositions[i][0] = float(eyeX[i]);
        views.m_eyePositions[i][1] = 0.0f;
        views.m_eyePositions[i][2] = float(kBeamEyeZ);
        views.m_eyePositions[i][3] = 1.0f;
        views.m_viewports[i] = {float(i * kBeamW), 0.0f, float(kBeamW), float(kBeamH), 0.0f, 1.0f};
    }
    Tessarine::Core::Ref<Fwd::BaseShader> effect = Fwd::BaseShader::CreateFromEmbedded("LightScatteringBeamShader.fx");
    ASSERT_TRUE(effect.Get());
    struct Case {
        int cone, bounds;
    };
    const double brightness = 0.01, tanHalf = std::tan(40.0 * M_PI / 180.0 / 2.0);
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{0, 1}}) {
        SCOPED_TRACE(std::string("cone ") + std::to_string(c.cone) + " bounds " + std::to_string(c.bounds));
        Fwd::LightScatteringBeamNode node;
        node.m_worldMatrix.SetIdentity();
        node.m_worldMatrix.SetTranslation(float(kBeamLight[0]), float(kBeamLight[1]), float(kBeamLight[2]));
        node.m_brightness.SetValue(float(brightness));
        node.m_maxBrightness.SetValue(1.0e6f);
        node.m_coneAngle.SetValue(40.0f);
        node.m_coneMode = c.cone;
        node.m_geometricBounds = c.bounds;
        m_manager->m_linearColour = 1;
        D3D11::RenderTarget* target = UploadFloat(
                std::vector<PostTexel>(size_t(2 * kBeamW * kBeamH), PostTexel{0, 0, 0, 0.5f}), 2 * kBeamW, kBeamH);
        D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
        ASSERT_TRUE(device->PushRenderTargets(&target, 1, nullptr, false));
        node.DrawBeam(effect.Get(), m_context.get(), m_manager);
        device->PopRenderTargets();
        const std::vector<PostTexel> out = ReadFloat(target);
        Cache().UnlockRenderTarget(target);
        for (int v = 0; v < 2; ++v) {
            const double light[3] = {kBeamLight[0] - eyeX[v], kBeamLight[1], kBeamLight[2]};
            for (int y = 0; y < kBeamH; ++y)
                for (int x = 0; x < kBeamW; ++x) {
                    const double expected = brightness * BeamExpected(x, y, c.cone != 0, tanHalf, std::nan(""), light);
                    const float got = out[size_t(y * 2 * kBeamW + v * kBeamW + x)][0];
                    EXPECT_NEAR(got, expected, 1e-3 * expected + 1e-6) << "view " << v << " at " << x << ", " << y;
                }
        }
    }
    views.m_viewCount = 0;
}

TEST_F(LightBeamGpuTest, TheSecondEyeOfAStereoPanoramaSeesTheBeamFromBeside)
{
    // Seven views of one eye position under a stereo panorama camera: views
    // 0 to 5 see the beam from the eye itself; view 6, the second eye's
    // first face, from the eye moved sideways (at right angles to the ray
    // and to up) by the interocular distance times the camera's weight at
    // the point of the ray nearest the light: convergence 0, so the weight
    // is -0.1 x that distance (at most 1 in size).
    constexpr int views = 7;
    constexpr double interocular = 0.25;
    Tessarine::Scenegraph::PanoramaCameraNode panorama;
    panorama.m_interocularDistance.SetValue(float(interocular));
    panorama.m_convergenceDistance.SetValue(0.0f);
    panorama.m_maxNearSeparation.SetValue(1.0f);
    m_context->m_camera = &panorama;
    m_context->m_frameWidth = views * kBeamW;
    m_context->m_frameHeight = kBeamH;
    m_context->m_view.SetIdentity();
    m_context->m_projection = BeamViewProjection();
    m_context->UpdateViewMatrices();
    m_context->m_renderManager = m_manager;
    m_manager->m_linearColour = 1;
    Fwd::MultiViewState& state = m_context->m_activeViewState;
    state.m_viewCount = views;
    for (int i = 0; i < views; ++i) {
        state.m_viewTransforms[i].SetIdentity();
        state.m_projections[i] = BeamViewProjection();
        const float eye[4] = {0.0f, 0.0f, float(kBeamEyeZ), 1.0f};
        std::copy(eye, eye + 4, state.m_eyePositions[i]);
        state.m_eyeIndices[i] = i < 6 ? 0 : 1;
        state.m_viewports[i] = {float(i * kBeamW), 0.0f, float(kBeamW), float(kBeamH), 0.0f, 1.0f};
    }
    Tessarine::Core::Ref<Fwd::BaseShader> effect = Fwd::BaseShader::CreateFromEmbedded("LightScatteringBeamShader.fx");
    ASSERT_TRUE(effect.Get());
    const double brightness = 0.01;
    Fwd::LightScatteringBeamNode node;
    node.m_worldMatrix.SetIdentity();
    node.m_worldMatrix.SetTranslation(float(kBeamLight[0]), float(kBeamLight[1]), float(kBeamLight[2]));
    node.m_brightness.SetValue(float(brightness));
    node.m_maxBrightness.SetValue(1.0e6f);
    D3D11::RenderTarget* target = UploadFloat(
            std::vector<PostTexel>(size_t(views * kBeamW * kBeamH), PostTexel{0, 0, 0, 1}), views * kBeamW, kBeamH);
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    ASSERT_TRUE(device->PushRenderTargets(&target, 1, nullptr, false));
    node.DrawBeam(effect.Get(), m_context.get(), m_manager);
    device->PopRenderTargets();
    const std::vector<PostTexel> out = ReadFloat(target);
    Cache().UnlockRenderTarget(target);
    m_context->m_camera = nullptr;
    state.m_viewCount = 0;

    auto second = [&](int px, int py) {
        BeamVec d = {(px + 0.5) / kBeamW * 2.0 - 1.0, 1.0 - (py + 0.5) / kBeamH * 2.0, 1.0};
        const double norm = std::sqrt(BeamDot(d, d));
        d = {d.x / norm, d.y / norm, d.z / norm};
        const BeamVec eye = {0.0, 0.0, kBeamEyeZ};
        const BeamVec farPoint = {d.x * kBeamFar * norm, d.y * kBeamFar * norm, kBeamEyeZ + d.z * kBeamFar * norm};
        const BeamVec toLight = {kBeamLight[0] - eye.x, kBeamLight[1] - eye.y, kBeamLight[2] - eye.z};
        const double weight = std::clamp(-0.1 * std::max(BeamDot(toLight, d), 0.0), -1.0, 1.0);
        const double side = std::sqrt(d.z * d.z + d.x * d.x);
        const BeamVec moved = {eye.x + d.z / side * interocular * weight, eye.y,
                               eye.z - d.x / side * interocular * weight};
        BeamVec ray = {farPoint.x - moved.x, farPoint.y - moved.y, farPoint.z - moved.z};
        const double length = std::sqrt(BeamDot(ray, ray));
        ray = {ray.x / length, ray.y / length, ray.z / length};
        const BeamVec p = {moved.x - kBeamLight[0], moved.y - kBeamLight[1], moved.z - kBeamLight[2]};
        return BeamIntegralCpu(p, ray, length);
    };
    double largestShift = 0.0;
    for (int v = 0; v < views; ++v)
        for (int y = 0; y < kBeamH; ++y)
            for (int x = 0; x < kBeamW; ++x) {
                const double own = BeamExpected(x, y, false, 0.0, std::nan(""));
                const double expected = brightness * (v < 6 ? own : second(x, y));
                EXPECT_NEAR(out[size_t(y * views * kBeamW + v * kBeamW + x)][0], expected, 1e-3 * expected + 1e-6)
                        << "view " << v << " at " << x << ", " << y;
                if (v == 6) largestShift = std::max(largestShift, std::fabs(expected - brightness * own) / expected);
            }
    // The second eye's view differs from the first's by far more than the tolerance.
    EXPECT_GT(largestShift, 0.02);
}

} // namespace
