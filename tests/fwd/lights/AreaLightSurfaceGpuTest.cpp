// An area light's visible emitter on a device: drawn in the light's colour
// times its brightness where its plane projects, black from behind when
// single sided, and drawn even when the light gives off no light.
#include "FwdTestSupport.h"

#include "fwd/lights/LightNode.h"

using namespace TessTest;
namespace SG = Tessarine::Scenegraph;

namespace {

class AreaLightSurfaceGpuTest : public FwdGpuFixture {
protected:
    // One frame with the light's plane (half-size 0.5) at depth 5 facing
    // the camera or turned away; the pixel at the centre and the count of
    // pixels that are not the background; records appended.
    struct Frame {
        Rgba centre;
        int covered = 0;
        int records = 0;
    };
    Frame Draw(bool facingCamera)
    {
        const float background[4] = {0, 0, 1, 1};
        BeginFrame({0, 1}, background);
        m_light.m_lightKind = SG::kLightArea;
        m_light.EvaluateEnvelopes(m_context.get(), 0.0f, false);
        m_light.SetWorldTransform(m_context.get(), nullptr);
        // The plane's normal is its +Z; the camera looks along +Z.
        m_light.m_worldMatrix.SetScale(0.5f, 0.5f, facingCamera ? -1.0f : 1.0f);
        m_light.m_worldMatrix.m[3][2] = 5.0f;
        m_light.Render(m_context.get(), m_manager);
        Frame frame;
        frame.records = int32_t(m_context->m_lights.GetCount());
        RunFrame();
        const std::vector<Rgba> pixels = ReadPixels();
        frame.centre = pixels[(kSize / 2) * kSize + kSize / 2];
        for (const Rgba& p : pixels)
            if (!Near(p, Rgba{0, 0, 255, 255})) ++frame.covered;
        m_manager->ResetFrame();
        return frame;
    }

    Tessarine::Fwd::LightNode m_light;
};

TEST_F(AreaLightSurfaceGpuTest, TheEmitterShowsTheLightsColour)
{
    m_light.m_colourG.SetDefault(0.5f);
    m_light.m_colourB.SetDefault(0.0f);
    m_light.m_brightness.SetDefault(0.5f);

    // Not visible: nothing drawn, the light still counts.
    Frame hidden = Draw(true);
    EXPECT_EQ(hidden.covered, 0);
    EXPECT_EQ(hidden.records, 1);

    m_light.m_visibleSurface = 1;
    Frame front = Draw(true);
    ASSERT_NE(m_light.GetAreaLightShader(), nullptr);
    EXPECT_TRUE(Near(front.centre, Rgba{128, 64, 0, 255})) << front.centre;
    // A quarter of the frame: the plane spans -0.5..0.5 of -1..1.
    EXPECT_NEAR(front.covered, kSize * kSize / 4, kSize * 2);

    // Double sided: the same from behind; single sided: black.
    EXPECT_TRUE(Near(Draw(false).centre, Rgba{128, 64, 0, 255}));
    m_light.m_singleSided = 1;
    EXPECT_TRUE(Near(Draw(true).centre, Rgba{128, 64, 0, 255}));
    EXPECT_TRUE(Near(Draw(false).centre, Rgba{0, 0, 0, 255}));

    // Black: no record, yet the (black) surface is drawn.
    m_light.m_brightness.SetDefault(0.0f);
    Frame black = Draw(true);
    EXPECT_EQ(black.records, 0);
    EXPECT_TRUE(Near(black.centre, Rgba{0, 0, 0, 255})) << black.centre;
}

} // namespace

// The editor's outline of the light: drawn in the light's colour while
// "Show Light Cone" is on, nothing while it is off.
class LightGizmoGpuTest : public FwdGpuFixture {
protected:
    int DrawnPixels(int32_t kind, bool show)
    {
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0, 1}, background);
        m_target->Clear(0, 0, 0, 1);
        D3D11::RenderTarget* output = m_target;
        m_device->PushRenderTargets(&output, 1, nullptr, false);
        Tessarine::Fwd::LightNode light;
        light.m_colourR.SetDefault(0.0f);
        light.m_lightKind = kind;
        light.m_showLightCone = show ? 1 : 0;
        light.m_attenuationDistance.SetDefault(0.8f);
        light.EvaluateEnvelopes(m_context.get(), 0.0f, false);
        light.SetWorldTransform(m_context.get(), nullptr);
        light.m_worldMatrix.m[3][2] = 5.0f;
        light.DrawInViewport(m_context.get());
        m_device->PopRenderTargets();
        int drawn = 0;
        for (const Rgba& p : ReadPixels()) {
            if (Near(p, Rgba{0, 0, 0, 255})) continue;
            EXPECT_EQ(p.r, 0) << p; // the light's colour, no red
            ++drawn;
        }
        return drawn;
    }
};

TEST_F(LightGizmoGpuTest, EveryKindDrawsItsOutlineOnlyWhenShown)
{
    for (int32_t kind : {SG::kLightDirectional, SG::kLightOmni, SG::kLightSpot, SG::kLightArea}) {
        EXPECT_GT(DrawnPixels(kind, true), 0) << kind;
        EXPECT_EQ(DrawnPixels(kind, false), 0) << kind;
    }
}
