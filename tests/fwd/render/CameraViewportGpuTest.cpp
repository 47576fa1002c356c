// The run-time cameras in the editor's views: the camera symbol and the
// outline of the view pyramid, sized by the lens, and nothing while the
// view looks through the camera itself.

#include "FwdTestSupport.h"

#include "fwd/cameras/CameraNode.h"
#include "fwd/render/EditorObjectRenderer.h"

#include <cmath>

using namespace TessTest;
using Tessarine::Fwd::CameraViewportDrawing;

namespace {

TEST(CameraViewportDrawing, ThePyramidFollowsTheLens)
{
    struct Case {
        float fov, aspect;
        bool horizontal;
        float expected[3];
    } cases[] = {
        {90.0f, 2.0f, false, {10.0f, 5.0f, 5.0f}},
        // 90 degrees across a 2:1 view: 2 atan(0.5) vertically.
        {90.0f, 2.0f, true, {5.0f, 2.5f, 5.0f}},
        {float(std::atan2(1.0, 3.2) * 360.0 / 3.1415927), 1.0f, false, {5.0f / 3.2f, 5.0f / 3.2f, 5.0f}},
    };
    for (const Case& c : cases) {
        float scale[3];
        CameraViewportDrawing::FrustumScale(c.fov, c.aspect, c.horizontal, scale);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(scale[i], c.expected[i], 1e-4f) << c.fov << " " << c.horizontal;
    }
}

class CameraViewportGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0, 1}, background);
        m_target->Clear(0, 0, 0, 1);
        D3D11::RenderTarget* output = m_target;
        m_device->PushRenderTargets(&output, 1, nullptr, false);
    }
    void TearDown() override
    {
        m_device->PopRenderTargets();
        FwdGpuFixture::TearDown();
    }
    size_t LitPixels()
    {
        size_t n = 0;
        for (const Rgba& p : ReadPixels()) n += p.r + p.g + p.b > 0;
        return n;
    }
};

TEST_F(CameraViewportGpuTest, DrawsTheSymbolAndPyramidUnlessLookedThrough)
{
    for (int orbit = 0; orbit < 2; ++orbit) {
        SCOPED_TRACE(orbit ? "orbit camera" : "camera");
        Fwd::CameraNode camera;
        Fwd::OrbitCameraNode orbitCamera;
        Tessarine::Scenegraph::CameraNode& drawn = orbit ? static_cast<Tessarine::Scenegraph::CameraNode&>(orbitCamera)
                                                         : camera;
        auto renderer = [&] { return orbit ? orbitCamera.GetEditorRenderer() : camera.GetEditorRenderer(); };
        // In front of the fixture's view, looking along it.
        drawn.EvaluateEnvelopes(m_context.get(), 0.0f, false);
        drawn.m_worldMatrix.SetIdentity();
        drawn.m_worldMatrix.m[3][2] = 1.0f;
        m_target->Clear(0, 0, 0, 1);

        Tessarine::Scenegraph::BaseCameraNode* viewing = m_context->m_camera;
        m_context->m_camera = &drawn;
        drawn.DrawInViewport(m_context.get());
        ASSERT_NE(renderer(), nullptr);
        EXPECT_EQ(renderer()->GetDrawCount(), 0);
        EXPECT_EQ(LitPixels(), 0u);

        m_context->m_camera = viewing;
        drawn.DrawInViewport(m_context.get());
        // The pyramid's lines from the camera out to its base corners.
        EXPECT_EQ(renderer()->GetDrawCount(),
                  1 + (renderer()->GetPartMesh(CameraViewportDrawing::kCameraSymbolPart) ? 1 : 0));
        const std::vector<Rgba> pixels = ReadPixels();
        EXPECT_GT(LitPixels(), 0u);
        EXPECT_GT(Pixel(pixels, 32, 32).r, 0) << "the apex";
        const int draws = renderer()->GetDrawCount();

        // A field of view of 180 degrees has no finite pyramid: it is left out.
        drawn.m_useFieldOfView = true;
        drawn.m_fieldOfViewY.SetValue(180.0f);
        m_target->Clear(0, 0, 0, 1);
        drawn.DrawInViewport(m_context.get());
        const int symbol = renderer()->GetPartMesh(CameraViewportDrawing::kCameraSymbolPart) ? 1 : 0;
        EXPECT_EQ(renderer()->GetDrawCount(), draws + symbol);
        drawn.m_useFieldOfView = false;
    }
}

} // namespace
