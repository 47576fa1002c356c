// The renderer's call of the camera's layer resolve: once per layer, after
// the multisample resolve and before linear colour is turned into display
// values, on the layer's own camera or else the frame's, in deferred frames
// and in forward frames seen through several views. What the camera leaves
// in the layer is what reaches the output; a camera that converts to
// display values itself clears the pending flag and is not converted twice.

#include "FwdTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "fwd/deferred/DeferredRenderer.h"

#include <memory>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

// A camera whose resolve records what it was handed and replaces the
// layer's image by a grey target of its own.
class ResolveRecordingCamera : public Tessarine::Scenegraph::BaseCameraNode {
public:
    void ResolveRenderLayer(Tessarine::Scenegraph::RenderContext* context,
                            Tessarine::Scenegraph::BaseRenderManager* manager) override
    {
        ++m_calls;
        auto* c = static_cast<Fwd::RenderContext*>(context);
        auto* m = static_cast<Fwd::RenderManager*>(manager);
        m_layer = c->m_currentRenderLayer;
        m_pendingSeen = m->m_linearToGammaPending;
        D3D11::RenderTarget* composite = m_layer ? m_layer->GetCompositionBuffer() : nullptr;
        if (!composite) return;
        m_samplesSeen = composite->GetSampleCount();
        D3D11::RenderTargetCache* cache = D3D11::RenderDevice::GetInstance()->GetRenderTargetCache();
        D3D11::RenderTarget* own = cache->GetRenderTarget(int32_t(composite->GetWidth()),
                                                          int32_t(composite->GetHeight()), composite->GetFormat(), 1);
        if (!own) return;
        own->Clear(0.5f, 0.5f, 0.5f, 1.0f);
        cache->UnlockRenderTarget(composite);
        m_layer->m_compositionBuffer = own;
        if (m_convertsItself) m->m_linearToGammaPending = false;
    }

    bool m_convertsItself = false;
    int m_calls = 0;
    Fwd::RenderLayer* m_layer = nullptr;
    bool m_pendingSeen = false;
    uint32_t m_samplesSeen = 0;
};

class CameraResolveGpuTest : public FwdGpuFixture {
protected:
    void TearDown() override
    {
        if (m_manager && m_manager->GetDeferredRenderer()) m_manager->GetDeferredRenderer()->SetOutputIsLinear(false);
        FwdGpuFixture::TearDown();
    }
};

TEST_F(CameraResolveGpuTest, TheCamerasResolveRunsAfterTheMultisampleResolveAndBeforeGamma)
{
    struct Case {
        const char* name;
        bool deferred;     // else a forward frame of two views
        bool multisampled; // the layer's output
        bool linear;       // the layer holds linear colour
        bool converts;     // the camera turns it into display values itself
        bool onLayer;      // the layer has its own camera (else the frame's is used)
        bool pending;      // what the camera finds
        int grey;          // the output's value
    };
    const Case cases[] = {
        {"deferred", true, false, false, false, false, false, 128},
        {"linear: converted after the camera", true, false, true, false, false, true, 187},
        {"linear, the camera converts", true, false, true, true, false, true, 128},
        {"multisampled: resolved first", true, true, false, false, false, false, 128},
        {"multisampled linear: the resolve converted", true, true, true, false, false, false, 128},
        {"the layer's own camera", true, false, false, false, true, false, 128},
        {"forward frame of two views", false, false, false, false, false, false, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResolveRecordingCamera frameCamera, layerCamera;
        frameCamera.m_projection = layerCamera.m_projection = m_camera->m_projection;
        ResolveRecordingCamera& resolving = c.onLayer ? layerCamera : frameCamera;
        resolving.m_convertsItself = c.converts;
        const float background[4] = {0, 0, 1, 1};
        BeginFrame(c.deferred ? std::vector<int32_t>{-5, 1} : std::vector<int32_t>{0, 1}, background);
        m_context->m_camera = &frameCamera;
        m_layer->m_camera = c.onLayer ? &layerCamera : nullptr;
        m_layer->m_viewState.Reset();
        if (!c.deferred) {
            m_layer->m_viewState.m_viewCount = 2;
            m_layer->m_viewState.m_viewWidth = kSize / 2;
            m_layer->m_viewState.m_viewHeight = kSize;
            for (int v = 0; v < 2; ++v)
                m_layer->m_viewState.m_viewports[v] = {float(v * kSize / 2), 0, float(kSize / 2), float(kSize), 0, 1};
        }
        if (c.multisampled) {
            ASSERT_GE(m_manager->GetMSAASampleCount(), 2u) << "the device has no multisampling";
            m_manager->m_msaa = true;
            m_layer->m_multisample = 1;
        } else {
            m_layer->m_multisample = 0;
        }
        m_manager->GetDeferredRenderer()->SetOutputIsLinear(c.linear);
        RunFrame();
        EXPECT_EQ(resolving.m_calls, 1);
        EXPECT_EQ((c.onLayer ? frameCamera : layerCamera).m_calls, 0);
        EXPECT_EQ(resolving.m_layer, m_layer.get());
        EXPECT_EQ(resolving.m_pendingSeen, c.pending);
        EXPECT_EQ(resolving.m_samplesSeen, 1u);
        const std::vector<Rgba> pixels = ReadPixels();
        EXPECT_PRED3(NearBy, Pixel(pixels, 20, 20), (Rgba{c.grey, c.grey, c.grey, 255}), 2) << Pixel(pixels, 20, 20);
        m_layer->m_camera = nullptr;
        m_context->m_camera = m_camera.get();
        m_manager->ResetFrame();
    }
}

} // namespace
