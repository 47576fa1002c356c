// The two-eye cameras (stereo and headset) in the editor's views: the
// two-eye symbol and the view pyramid, drawn unless the view looks through
// the camera itself, and the pyramid left out where the lens has none.
#include "FwdTestSupport.h"

#include "fwd/cameras/HMDCameraNode.h"
#include "fwd/cameras/StereoCameraNode.h"
#include "fwd/render/EditorObjectRenderer.h"

using namespace TessTest;

namespace {

class EyePairViewportGpuTest : public FwdDirectDrawFixture {
protected:
    size_t LitPixels()
    {
        size_t n = 0;
        for (const Rgba& p : ReadPixels()) n += p.r + p.g + p.b > 0;
        return n;
    }
};

TEST_F(EyePairViewportGpuTest, DrawsTheSymbolAndPyramidUnlessLookedThrough)
{
    for (int headset = 0; headset < 2; ++headset) {
        SCOPED_TRACE(headset ? "headset camera" : "stereo camera");
        Fwd::StereoCameraNode stereo;
        Fwd::HMDCameraNode hmd;
        Tessarine::Scenegraph::CameraNode& drawn =
            headset ? static_cast<Tessarine::Scenegraph::CameraNode&>(hmd) : stereo;
        auto renderer = [&] { return headset ? hmd.GetEyePairRenderer() : stereo.GetEyePairRenderer(); };
        drawn.EvaluateEnvelopes(m_context.get(), 0.0f, false);
        drawn.m_worldMatrix.SetIdentity();
        drawn.m_worldMatrix.m[3][2] = 1.0f;

        Tessarine::Scenegraph::BaseCameraNode* viewing = m_context->m_camera;
        m_context->m_camera = &drawn;
        m_target->Clear(0, 0, 0, 1);
        drawn.DrawInViewport(m_context.get());
        ASSERT_NE(renderer(), nullptr);
        EXPECT_EQ(renderer()->GetDrawCount(), 0);
        EXPECT_EQ(LitPixels(), 0u);

        m_context->m_camera = viewing;
        drawn.DrawInViewport(m_context.get());
        const int symbol = renderer()->GetPartMesh(Fwd::EyePairViewportDrawing::kSymbolPart) ? 1 : 0;
        EXPECT_EQ(renderer()->GetDrawCount(), 1 + symbol);
        EXPECT_GT(Pixel(ReadPixels(), 32, 32).r, 0) << "the apex";

        // A field of view of 180 degrees has no finite pyramid.
        drawn.m_useFieldOfView = true;
        drawn.m_fieldOfViewY.SetValue(180.0f);
        const int draws = renderer()->GetDrawCount();
        drawn.DrawInViewport(m_context.get());
        EXPECT_EQ(renderer()->GetDrawCount(), draws + symbol);
    }
}

} // namespace
