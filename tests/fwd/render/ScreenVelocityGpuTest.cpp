// Screen velocities: while a layer keeps a motion target, the uber shader's
// forward pass (second target) and G-buffer pass (fifth target) write each
// pixel's normalised-device-coordinate motion since the frame before, from
// the current and the previous matrices, the kept previous positions of a
// deformed mesh, or the previous clone transforms. A square moved 8 pixels
// of a 64 x 64 frame is compared with the same motion worked out on the CPU,
// through an orthographic and a perspective camera; without the request
// the layer keeps no motion target. "Motion Blur" and a "Motion Datamosh"
// that uses the scene's motion vectors ask for the target. In a layer of
// two views each view writes the motion through its own matrices, now and
// the frame before, also while the antialiasing jitters them.
#include "FwdTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/CloneInstanceContext.h"
#include "fwd/postfx/MotionDataMoshPostProcess.h"
#include "fwd/postfx/ObjectMotionBlur.h"
#include "fwd/postfx/TemporalAntialiasPostProcess.h"
#include "fwd/render/MultiViewState.h"
#include "fwd/render/MeshRenderElement.h"
#include "scenegraph/Node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

namespace Core = Tessarine::Core;

// Where a motion comes from.
enum class MotionSource { WorldMatrix, CameraView, KeptPositions, CloneTransforms };

struct VelocityCase {
    const char* what;
    std::vector<int32_t> passes;
    bool perspective;
    MotionSource source;
};

Core::Matrix44 Translation(float x, float y, float z)
{
    Core::Matrix44 m;
    m.SetTranslation(x, y, z);
    return m;
}

// A left-handed perspective whose frame at z = 2 spans x and y -1..1.
Core::Matrix44 Perspective()
{
    Core::Matrix44 m;
    m.SetIdentity();
    const float n = 0.5f, f = 20.0f;
    m.m[0][0] = m.m[1][1] = 2.0f;
    m.m[2][2] = f / (f - n);
    m.m[2][3] = 1.0f;
    m.m[3][2] = -n * f / (f - n);
    m.m[3][3] = 0.0f;
    return m;
}

// A point's normalised device coordinates through a row-vector matrix.
std::array<float, 2> Project(const float p[3], const Core::Matrix44& m)
{
    float c[4];
    for (int j = 0; j < 4; ++j) c[j] = p[0] * m.m[0][j] + p[1] * m.m[1][j] + p[2] * m.m[2][j] + m.m[3][j];
    return {c[0] / c[3], c[1] / c[3]};
}

class ScreenVelocityGpuTest : public FwdGpuFixture {
protected:
    // 8 pixels of 64 across the view of -1..1 (at z = 2 for the perspective).
    static constexpr float kStep = 0.25f;
    static constexpr float kHalf = 0.25f;

    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_orthographic = m_camera->m_projection;
        // A square of half-width kHalf at z = 2, indexed, and the same square
        // kStep to the left: the positions it had the frame before.
        m_quad.geometry.m_positions = m_quad.Make(Square(0.0f));
        m_previousPositions = m_quad.Make(Square(-kStep));
        m_quad.geometry.m_indices = m_quad.MakeIndices({0, 1, 2, 2, 1, 3});
        m_quad.geometry.m_vertexCount = 4;
        m_quad.geometry.m_indexCount = 6;
        m_data.m_geometry = &m_quad.geometry;
        m_data.m_material = &m_unlit;
        const float bounds[6] = {-1, -1, 1, 1, 1, 3};
        std::copy(bounds, bounds + 6, m_data.m_bounds);
    }
    void TearDown() override
    {
        m_instanceBuffers.clear();
        m_quad.buffers.clear();
        FwdGpuFixture::TearDown();
    }

    static std::vector<float> Square(float x)
    {
        return {x - kHalf, kHalf, 2, 1, x + kHalf, kHalf, 2, 1, x - kHalf, -kHalf, 2, 1, x + kHalf, -kHalf, 2, 1};
    }

    D3D11::StructuredBuffer* Buffer(uint32_t count, uint32_t size, const void* data)
    {
        auto* buffer = new D3D11::StructuredBuffer();
        EXPECT_TRUE(buffer->Create(count, size, false, true, data));
        m_instanceBuffers.emplace_back(buffer);
        return buffer;
    }

    // Two clones, at y +0.5 and -0.5; each was kStep further left before.
    Fwd::CloneInstanceContext Clones()
    {
        std::vector<float> now, before, inverses;
        const float ys[2] = {0.5f, -0.5f};
        for (int k = 0; k < 2; ++k) {
            const float t[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, ys[k], 0, float(k)};
            const float p[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -kStep, ys[k], 0, float(k)};
            const float i[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            now.insert(now.end(), t, t + 16);
            before.insert(before.end(), p, p + 16);
            inverses.insert(inverses.end(), i, i + 16);
        }
        const uint32_t count[4] = {2, 0, 0, 0};
        Fwd::CloneInstanceContext c;
        c.m_transformBuffer = Buffer(2, 64, now.data());
        c.m_inverseTransposeBuffer = Buffer(2, 64, inverses.data());
        c.m_previousTransformBuffer = Buffer(2, 64, before.data());
        c.m_argumentBuffer = Buffer(4, 4, count);
        c.m_transform.SetIdentity();
        c.m_previousTransform.SetIdentity();
        c.UpdateInverseTranspose();
        return c;
    }

    // One frame of the square moved by the case's source; the motion
    // target's texels (none when the layer kept none).
    std::vector<std::array<float, 4>> Draw(const VelocityCase& c, bool request)
    {
        // The passes draw through the camera's view and projection; the
        // previous ones are the context's. The camera moving left by a step
        // moves the world right on screen.
        m_camera->m_projection = c.perspective ? Perspective() : m_orthographic;
        m_camera->m_view.SetIdentity();
        if (c.source == MotionSource::CameraView) m_camera->m_view = Translation(kStep, 0, 0);
        const float background[4] = {0, 0, 0, 1};
        BeginFrame(c.passes, background);
        m_manager->m_secondColourTarget = request;
        m_context->m_currentNode = &m_node;
        m_context->m_previousProjection = m_camera->m_projection;
        m_context->m_previousView.SetIdentity();
        m_context->UpdateViewMatrices();
        m_context->m_world.SetIdentity();
        m_context->m_previousWorld.SetIdentity();
        if (c.source == MotionSource::WorldMatrix) m_context->m_previousWorld = Translation(-kStep, 0, 0);
        m_context->UpdateWorldMatrices();
        m_context->m_materialState = m_unlit;
        if (c.source == MotionSource::KeptPositions) m_context->m_objectDeformContext.m_previousPositionBuffer = m_previousPositions;
        if (c.source == MotionSource::CloneTransforms) m_context->m_cloneInstances = Clones();
        EXPECT_NE(m_manager->AddMeshRenderElement(m_context.get(), &m_data), nullptr);
        m_context->m_cloneInstances.Reset();
        m_context->m_objectDeformContext.Reset();
        RunFrame();
        D3D11::RenderTarget* motion = m_layer->m_motionTarget;
        if (!motion) return {};
        return HalfFloatTexels(ReadTexture(m_device->GetDevice(), Context(), motion->GetTexture()->GetTexture()), 2);
    }

    // The CPU's motion of a surface point drawn at pixel (x, y): the point
    // now and the frame before through the case's matrices.
    std::array<float, 2> Expected(const VelocityCase& c, float x, float y, float z) const
    {
        const Core::Matrix44 projection = c.perspective ? Perspective() : m_orthographic;
        Core::Matrix44 view, previousView, world, previousWorld, clone, previousClone;
        view.SetIdentity();
        previousView.SetIdentity();
        world.SetIdentity();
        previousWorld.SetIdentity();
        clone.SetIdentity();
        previousClone.SetIdentity();
        if (c.source == MotionSource::CameraView) view = Translation(kStep, 0, 0);
        if (c.source == MotionSource::WorldMatrix || c.source == MotionSource::KeptPositions)
            previousWorld = Translation(-kStep, 0, 0); // the same as the kept positions
        // The upper clone sits 0.5 up.
        const float cloneY = c.source == MotionSource::CloneTransforms ? 0.5f : 0.0f;
        clone = Translation(0, cloneY, 0);
        previousClone = Translation(c.source == MotionSource::CloneTransforms ? -kStep : 0.0f, cloneY, 0);
        // The surface point under the pixel, in the mesh's own space.
        const float local[3] = {x - (c.source == MotionSource::CameraView ? kStep : 0.0f), y - cloneY, z};
        const std::array<float, 2> now = Project(local, world * clone * view * projection);
        const std::array<float, 2> before = Project(local, previousWorld * previousClone * previousView * projection);
        return {now[0] - before[0], now[1] - before[1]};
    }

    Core::Matrix44 m_orthographic;
    TestMesh m_quad;
    D3D11::StructuredBuffer* m_previousPositions = nullptr;
    Fwd::MeshRenderData m_data;
    Fwd::MaterialShadingState m_unlit;
    std::vector<Core::Ref<D3D11::StructuredBuffer>> m_instanceBuffers;
    Tessarine::Scenegraph::Node m_node;
};

TEST_F(ScreenVelocityGpuTest, EveryDrawnPixelHoldsItsMotionSinceTheFrameBefore)
{
    const std::vector<VelocityCase> cases = {
        {"forward, moved by its world matrix", {0, 1}, false, MotionSource::WorldMatrix},
        {"forward, perspective, moved by its world matrix", {0, 1}, true, MotionSource::WorldMatrix},
        {"forward, perspective, the camera moving", {0, 1}, true, MotionSource::CameraView},
        {"G-buffer, moved by its world matrix", {-5, 1}, false, MotionSource::WorldMatrix},
        {"G-buffer, perspective, kept previous positions", {-5, 1}, true, MotionSource::KeptPositions},
        {"forward, previous clone transforms", {0, 1}, false, MotionSource::CloneTransforms},
        {"G-buffer, perspective, previous clone transforms", {-5, 1}, true, MotionSource::CloneTransforms},
    };
    for (const VelocityCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::array<float, 4>> texels = Draw(c, true);
        ASSERT_EQ(texels.size(), size_t(kSize * kSize)) << "a motion target of the layer's size";
        // Pixels inside the square (or the upper clone) and one outside both frames' squares.
        const bool clones = c.source == MotionSource::CloneTransforms;
        const float cy = clones ? 0.5f : 0.0f;
        const float xs[3] = {-0.2f, 0.0f, 0.2f};
        // The moved camera shows the square a step to the right.
        const float shift = c.source == MotionSource::CameraView ? kStep : 0.0f;
        for (float x : xs) {
            x += shift;
            // Pixel centres: x = -1 + (px + 0.5) / 32; y upward.
            const int px = int((x + 1.0f) * 32.0f), py = int((1.0f - cy) * 32.0f) - 3;
            const float sx = -1.0f + (float(px) + 0.5f) / 32.0f, sy = 1.0f - (float(py) + 0.5f) / 32.0f;
            // Through the perspective, the pixel shows the square at z = 2,
            // where a unit of the view is a unit of the world.
            const std::array<float, 2> expected = Expected(c, sx, sy, 2.0f);
            const std::array<float, 4>& got = texels[size_t(py * int(kSize) + px)];
            EXPECT_NEAR(got[0], expected[0], 1e-3f) << "x at pixel " << px << "," << py;
            EXPECT_NEAR(got[1], expected[1], 1e-3f) << "y at pixel " << px << "," << py;
        }
        EXPECT_GT(Expected(c, 0.0f, cy, 2.0f)[0], 0.2f) << "the case moves the square";
        const std::array<float, 4>& outside = texels[size_t(4 * int(kSize) + 60)];
        EXPECT_EQ(outside[0], 0.0f) << "nothing drawn, no motion";
        EXPECT_EQ(outside[1], 0.0f);
        m_manager->ResetFrame();
    }
}

TEST_F(ScreenVelocityGpuTest, WithoutTheRequestTheLayerKeepsNoMotionTarget)
{
    for (const std::vector<int32_t>& passes : {std::vector<int32_t>{0, 1}, std::vector<int32_t>{-5, 1}}) {
        const VelocityCase c{"still", passes, false, MotionSource::WorldMatrix};
        EXPECT_TRUE(Draw(c, false).empty()) << passes[0];
        if (passes[0] == 0) {
            const std::vector<Rgba> pixels = ReadPixels();
            EXPECT_FALSE(NearBy(Pixel(pixels, 32, 32), Rgba{0, 0, 0, 255}, 2)) << "the square still draws";
        }
        m_manager->ResetFrame();
    }
}

TEST_F(ScreenVelocityGpuTest, NodesThatReadSceneVelocitiesAskForTheMotionTarget)
{
    struct Case {
        const char* what;
        std::unique_ptr<Fwd::BasePostProcessNode> node;
        bool asks;
    };
    auto mosh = [](int32_t scene) {
        auto node = std::make_unique<Fwd::MotionDataMoshPostProcess>();
        node->m_useSceneMotionVectors = scene;
        return node;
    };
    Case cases[] = {
        {"Motion Blur", std::make_unique<Fwd::ObjectMotionBlur>(), true},
        {"Motion Datamosh on its own flow", mosh(0), false},
        {"Motion Datamosh on the scene's motion vectors", mosh(1), true},
    };
    for (Case& c : cases) {
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0, 1}, background);
        c.node->Render(m_context.get(), m_manager);
        EXPECT_EQ(m_manager->m_secondColourTarget, c.asks) << c.what;
        m_manager->ResetFrame();
    }
}

// A multi-view layer of two views side by side, 32 x 64 each: the camera's
// view now and the frame before, and per view its transform and
// projection, now and the frame before.
struct TwoViewCase {
    const char* what;
    Core::Matrix44 view, previousView, cameraProjection;
    Core::Matrix44 offset[2], previousOffset[2], projection[2], previousProjection[2];
    bool jittered; // the antialiasing jitters the views before they draw
};

// An orthographic projection of the fixture's depth range, x and y scaled.
Core::Matrix44 ScaledOrthographic(float scale)
{
    Core::Matrix44 m;
    m.SetIdentity();
    m.m[0][0] = m.m[1][1] = scale;
    m.m[2][2] = 0.1f;
    return m;
}

// The point of the plane z = 2 that a row-vector matrix puts at the
// normalised device coordinates (sx, sy).
std::array<float, 2> PointOnPlaneAt(const Core::Matrix44& m, float sx, float sy)
{
    const float a11 = m.m[0][0] - sx * m.m[0][3], a12 = m.m[1][0] - sx * m.m[1][3];
    const float a21 = m.m[0][1] - sy * m.m[0][3], a22 = m.m[1][1] - sy * m.m[1][3];
    const float b1 = -(2 * m.m[2][0] + m.m[3][0] - sx * (2 * m.m[2][3] + m.m[3][3]));
    const float b2 = -(2 * m.m[2][1] + m.m[3][1] - sy * (2 * m.m[2][3] + m.m[3][3]));
    const float d = a11 * a22 - a12 * a21;
    return {(b1 * a22 - a12 * b2) / d, (a11 * b2 - a21 * b1) / d};
}

TEST_F(ScreenVelocityGpuTest, EachViewOfATwoViewLayerHoldsItsOwnMotion)
{
    Core::Matrix44 identity;
    identity.SetIdentity();
    const Core::Matrix44 left = Translation(0.1f, 0, 0), right = Translation(-0.1f, 0, 0);
    const Core::Matrix44 zoomed = ScaledOrthographic(0.8f), ortho = ScaledOrthographic(1.0f);
    const TwoViewCase cases[] = {
            // Two eyes beside a camera that moved a step left: both see the
            // square move right, each through its own eye.
            {"two eyes, the camera moving", Translation(kStep, 0, 0), identity, ortho, {left, right}, {left, right},
             {ortho, ortho}, {ortho, ortho}, false},
            // A group of linked cameras (its own view and projection the
            // identity): the first camera keeps still, the second moved.
            {"linked cameras, one still and one moving", identity, identity, identity,
             {Translation(0.05f, 0, 0), Translation(kStep, 0, 0)}, {Translation(0.05f, 0, 0), identity},
             {zoomed, Perspective()}, {zoomed, Perspective()}, false},
            // Nothing moves; the antialiasing shifts every view by its jitter,
            // now and the frame before alike.
            {"two eyes of a still camera, jittered", identity, identity, ortho, {left, right}, {left, right},
             {zoomed, ortho}, {zoomed, ortho}, true},
    };
    for (const TwoViewCase& c : cases) {
        SCOPED_TRACE(c.what);
        m_camera->m_projection = c.cameraProjection;
        m_camera->m_view = c.view;
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0, 1}, background);
        m_manager->m_secondColourTarget = true;
        Fwd::MultiViewState& views = m_context->m_sourceViewState;
        views.Reset();
        views.m_viewCount = 2;
        views.m_viewWidth = kSize / 2;
        views.m_viewHeight = kSize;
        for (int i = 0; i < 2; ++i) {
            views.m_viewTransforms[i] = c.offset[i];
            views.m_inverseViewTransforms[i] = Core::MatrixInverse(nullptr, c.offset[i]);
            views.m_previousViewTransforms[i] = c.previousOffset[i];
            views.m_projections[i] = c.projection[i];
            views.m_fourthTransforms[i] = c.previousProjection[i];
            views.m_viewProjections[i] = c.offset[i] * c.projection[i];
            views.m_viewports[i] = {float(i * kSize / 2), 0.0f, float(kSize / 2), float(kSize), 0.0f, 1.0f};
            views.m_eyeIndices[i] = i;
        }
        m_context->m_previousView = c.previousView;
        m_context->m_previousProjection = c.cameraProjection;
        m_context->UpdateViewMatrices();
        Fwd::TemporalAntialiasPostProcess antialiasing;
        if (c.jittered) {
            antialiasing.SetEndTime(1000);
            antialiasing.Update(nullptr, m_context.get(), m_manager);
            ASSERT_NE(views.m_projections[0].m[3][0], c.projection[0].m[3][0]) << "the views are jittered";
        }
        m_layer->m_viewState = views;
        m_context->m_activeViewState = views;
        m_context->m_currentNode = &m_node;
        m_context->m_world.SetIdentity();
        m_context->m_previousWorld.SetIdentity();
        m_context->UpdateWorldMatrices();
        m_context->m_materialState = m_unlit;
        EXPECT_NE(m_manager->AddMeshRenderElement(m_context.get(), &m_data), nullptr);
        RunFrame();
        D3D11::RenderTarget* motion = m_layer->m_motionTarget;
        ASSERT_NE(motion, nullptr);
        const std::vector<std::array<float, 4>> texels =
                HalfFloatTexels(ReadTexture(m_device->GetDevice(), Context(), motion->GetTexture()->GetTexture()), 2);
        ASSERT_EQ(texels.size(), size_t(kSize * kSize));
        for (int i = 0; i < 2; ++i) {
            // The matrices the view drew with, and the case's own (without
            // the jitter), now and the frame before.
            const Core::Matrix44 drawn = c.view * views.m_viewTransforms[i] * views.m_projections[i];
            const Core::Matrix44 now = c.view * c.offset[i] * c.projection[i];
            const Core::Matrix44 before = c.previousView * c.previousOffset[i] * c.previousProjection[i];
            int inside = 0, wrong = 0;
            for (int py = 0; py < int(kSize); ++py)
                for (int px = 0; px < int(kSize) / 2; ++px) {
                    const float sx = -1.0f + (float(px) + 0.5f) / 16.0f, sy = 1.0f - (float(py) + 0.5f) / 32.0f;
                    const std::array<float, 2> p = PointOnPlaneAt(drawn, sx, sy);
                    // Pixels well inside the square only: its edges move.
                    if (std::fabs(p[0]) > kHalf - 0.06f || std::fabs(p[1]) > kHalf - 0.06f) continue;
                    ++inside;
                    const float point[3] = {p[0], p[1], 2.0f};
                    const std::array<float, 2> a = Project(point, now), b = Project(point, before);
                    const std::array<float, 4>& got = texels[size_t(py * int(kSize) + i * int(kSize) / 2 + px)];
                    if ((std::fabs(got[0] - (a[0] - b[0])) > 2e-3f || std::fabs(got[1] - (a[1] - b[1])) > 2e-3f) &&
                        ++wrong <= 3)
                        ADD_FAILURE() << "view " << i << " pixel " << px << "," << py << ": (" << got[0] << ", "
                                      << got[1] << ") where the view moved (" << a[0] - b[0] << ", " << a[1] - b[1]
                                      << ")";
                }
            EXPECT_GT(inside, 20) << "view " << i << " shows the square";
            EXPECT_EQ(wrong, 0) << "view " << i;
        }
        m_context->m_sourceViewState.Reset();
        m_context->m_activeViewState.Reset();
        m_layer->m_viewState.Reset();
        m_manager->ResetFrame();
    }
}

} // namespace
