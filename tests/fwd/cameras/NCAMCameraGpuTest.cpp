// The hardware tracking camera's pictures with a stand-in tracking
// instance: the live image composited behind the drawn geometry, or at the
// live depth image's distance against geometry nearer and further, and the
// layer warped by a distortion map; nothing of it without tracking data,
// and a warp effect without its technique leaves a transparent image.
#include "FwdTestSupport.h"

#include "core/system/NCAMManager.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/NCAMHandler.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/StagedTexture.h"
#include "fwd/cameras/NCAMCameraNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ShaderInclude.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

namespace Gpu = Tessarine::Platform::Gpu;

class NCAMStandInInstance : public Tessarine::Core::NCAMManager::BaseNCAMInstance {
public:
    explicit NCAMStandInInstance(bool valid) : m_valid(valid) {}
    bool IsValid() override { return m_valid; }
    bool m_valid;
};

// Stands for the scene's geometry: fills the layer with its colour at one
// view depth before the composite runs.
class NCAMGeometryJob : public Fwd::RenderJob {
public:
    int32_t GetPriority() override { return 100; }
    void Execute(Fwd::RenderContext* context, Fwd::RenderManager*) override
    {
        Fwd::RenderLayer* layer = context->m_currentRenderLayer;
        if (!layer || !layer->GetCompositionBuffer()) return;
        if (m_drawn) layer->GetCompositionBuffer()->Clear(0.0f, 1.0f, 0.0f, 1.0f);
        if (D3D11::DepthStencil* depth = layer->GetDepthStencil(context)) depth->Clear(m_depth);
    }
    bool m_drawn = false;
    float m_depth = 1.0f;
};

constexpr float kNCAMNear = 0.5f, kNCAMFar = 10.0f;

// The depth buffer's value for a view depth under the test's projection.
float NCAMDepthOf(float z) { return (z * kNCAMFar / (kNCAMFar - kNCAMNear) - kNCAMNear * kNCAMFar / (kNCAMFar - kNCAMNear)) / z; }

class NCAMCameraGpuTest : public FwdGpuFixture {
protected:
    void TearDown() override
    {
        TearDownTracking();
        FwdGpuFixture::TearDown();
    }

    // No tracking manager and empty slots, as without a tracking system.
    void TearDownTracking()
    {
        if (D3D11::NCAMHandler* handler = D3D11::NCAMHandler::GetInstance())
            for (uint32_t slot = 0; slot < D3D11::NCAMHandler::kTextureSlots; ++slot)
                handler->GetStagedTexture(slot)->Release();
        m_tracking.reset();
    }

    // A slot's texture of kSize x kSize, each pixel's bytes from the function.
    template <class Fill> void NCAMFillSlot(uint32_t slot, Gpu::Format format, uint32_t bytesPerPixel, Fill fill)
    {
        D3D11::StagedTexture* texture = D3D11::NCAMHandler::GetInstance()->GetStagedTexture(slot);
        ASSERT_TRUE(texture->Create(kSize, kSize, format, 1));
        void* data = nullptr;
        uint32_t pitch = 0;
        ASSERT_TRUE(texture->Map(&data, &pitch));
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) fill(static_cast<uint8_t*>(data) + y * pitch + x * bytesPerPixel, x, y);
        texture->Unmap();
        texture->CopyToTexture();
    }

    // The live picture: left half (10, 200, 30), right half (200, 40, 90),
    // delivered with red and blue exchanged; the live depth, 2 everywhere.
    void NCAMLivePictures(bool withDepth)
    {
        NCAMFillSlot(D3D11::NCAMHandler::kColourSlot, Gpu::FORMAT_R8G8B8A8_UNORM, 4, [](uint8_t* p, uint32_t x, uint32_t) {
            const uint8_t left[4] = {30, 200, 10, 255}, right[4] = {90, 40, 200, 255};
            std::memcpy(p, x < kSize / 2 ? left : right, 4);
        });
        if (withDepth)
            NCAMFillSlot(D3D11::NCAMHandler::kDepthSlot, Gpu::FORMAT_R32_FLOAT, 4, [](uint8_t* p, uint32_t, uint32_t) {
                const float d = 2.0f;
                std::memcpy(p, &d, 4);
            });
    }

    // One frame through the camera with the geometry job, forward (pass 0)
    // or deferred (the lighting pass -5, whose layers the renderer
    // resolves); the layer's final image.
    std::vector<Rgba> NCAMFrame(Fwd::NCAMCameraNode& camera, NCAMGeometryJob& geometry, bool deferred = false)
    {
        const float background[4] = {0, 0, 1, 1};
        BeginFrame(deferred ? std::vector<int32_t>{-5, 1} : std::vector<int32_t>{0}, background);
        camera.m_projection.SetPerspectiveFovLH(1.0f, 1.0f, kNCAMNear, kNCAMFar);
        m_context->m_camera = &camera;
        m_context->m_projection = camera.m_projection;
        m_context->UpdateViewMatrices();
        m_manager->GetRenderPass(deferred ? -5 : 0)->AddPostRenderJob(&geometry);
        camera.Render(m_context.get(), m_manager);
        RunFrame();
        std::vector<Rgba> pixels = ReadPixels();
        m_context->m_camera = m_camera.get();
        m_manager->ResetFrame();
        return pixels;
    }

    void NCAMTrack(int instances, bool valid)
    {
        m_tracking = std::make_unique<Tessarine::Core::NCAMManager>();
        for (int i = 0; i < instances; ++i) m_tracking->AddInstance(new NCAMStandInInstance(valid));
    }

    std::unique_ptr<Tessarine::Core::NCAMManager> m_tracking;
};

const Rgba kNCAMLiveLeft{10, 200, 30, 255}, kNCAMLiveRight{200, 40, 90, 255};
const Rgba kNCAMGeometry{0, 255, 0, 255}, kNCAMBackground{0, 0, 255, 255};

TEST_F(NCAMCameraGpuTest, TheLivePictureLiesBehindOrAmongTheGeometry)
{
    const struct {
        const char* name;
        int instances;
        bool valid, useColour, useDepth, depthImage, geometry;
        float geometryDepth; // view depth; 0: nothing drawn
        bool live;           // else what the scene drew
    } cases[] = {
        {"behind nothing", 1, true, true, false, true, false, 0, true},
        {"behind geometry", 1, true, true, false, true, true, 3, false},
        {"live depth 2 before geometry at 3", 1, true, true, true, true, true, 3, true},
        {"live depth 2 behind geometry at 1", 1, true, true, true, true, true, 1, false},
        {"depth wanted, no depth image", 1, true, true, true, false, true, 3, false},
        {"colour data off", 1, true, false, false, true, false, 0, false},
        {"no tracking instance", 0, true, true, false, true, false, 0, false},
        {"instance not ready", 1, false, true, false, true, false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NCAMTrack(c.instances, c.valid);
        NCAMLivePictures(c.depthImage);
        Fwd::NCAMCameraNode camera;
        camera.m_useColourData = c.useColour;
        camera.m_useDepthData = c.useDepth;
        camera.m_useDistortData = false;
        NCAMGeometryJob geometry;
        geometry.m_drawn = c.geometry;
        geometry.m_depth = c.geometryDepth > 0 ? NCAMDepthOf(c.geometryDepth) : 1.0f;
        const std::vector<Rgba> pixels = NCAMFrame(camera, geometry);
        const Rgba scene = c.geometry ? kNCAMGeometry : kNCAMBackground;
        EXPECT_PRED3(NearBy, Pixel(pixels, 8, 32), c.live ? kNCAMLiveLeft : scene, 2) << Pixel(pixels, 8, 32);
        EXPECT_PRED3(NearBy, Pixel(pixels, 56, 32), c.live ? kNCAMLiveRight : scene, 2) << Pixel(pixels, 56, 32);
        TearDownTracking();
    }
}

TEST_F(NCAMCameraGpuTest, TheLensMapShiftsTheLayersImage)
{
    const struct {
        const char* name;
        bool useDistort;
        bool builtInEffect; // else a "Shader" without the warp
        float shift;        // of the map's source positions, in u
        Rgba at8, at24, at56;
    } cases[] = {
        {"unwarped", false, true, 0.25f, kNCAMLiveLeft, kNCAMLiveLeft, kNCAMLiveRight},
        {"identity map", true, true, 0.0f, kNCAMLiveLeft, kNCAMLiveLeft, kNCAMLiveRight},
        {"shifted a quarter", true, true, 0.25f, kNCAMLiveLeft, kNCAMLiveRight, kNCAMLiveRight},
        {"shifted back a quarter", true, true, -0.25f, kNCAMLiveLeft, kNCAMLiveLeft, kNCAMLiveRight},
        {"no warp technique", true, false, 0.25f, Rgba{0, 0, 0, 0}, Rgba{0, 0, 0, 0}, Rgba{0, 0, 0, 0}},
    };
    const std::string source = ReadTestData("fwd/ncam-composite-only.fx");
    Fwd::ShaderInclude include;
    Tessarine::Core::Ref<Fwd::BaseShader> compositeOnly(new Fwd::BaseShader());
    ASSERT_TRUE(compositeOnly->CreateFromSource("ncam-composite-only.fx", source.c_str(), source.size(), &include,
                                                nullptr, 0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NCAMTrack(1, true);
        NCAMLivePictures(false);
        const float shift = c.shift;
        NCAMFillSlot(D3D11::NCAMHandler::kDistortionSlot, Gpu::FORMAT_R32G32_FLOAT, 8,
                     [shift](uint8_t* p, uint32_t x, uint32_t y) {
                         const float uv[2] = {(float(x) + 0.5f) / kSize + shift, (float(y) + 0.5f) / kSize};
                         std::memcpy(p, uv, 8);
                     });
        Fwd::NCAMCameraNode camera;
        camera.m_useDepthData = false;
        camera.m_useDistortData = c.useDistort;
        if (!c.builtInEffect) camera.SetOverrideEffect(compositeOnly.Get());
        NCAMGeometryJob geometry;
        // A frame first, so that a lent target would hold an earlier image.
        NCAMFrame(camera, geometry, true);
        const std::vector<Rgba> pixels = NCAMFrame(camera, geometry, true);
        EXPECT_PRED3(NearBy, Pixel(pixels, 8, 32), c.at8, 2) << Pixel(pixels, 8, 32);
        EXPECT_PRED3(NearBy, Pixel(pixels, 24, 32), c.at24, 2) << Pixel(pixels, 24, 32);
        EXPECT_PRED3(NearBy, Pixel(pixels, 56, 32), c.at56, 2) << Pixel(pixels, 56, 32);
        camera.SetOverrideEffect(nullptr);
        TearDownTracking();
    }
}

TEST_F(NCAMCameraGpuTest, OnlyTheCameraLookedThroughQueuesItsJob)
{
    NCAMTrack(1, true);
    Fwd::NCAMCameraNode current, other;
    const float background[4] = {0, 0, 1, 1};
    BeginFrame({-5, 0}, background);
    m_context->m_camera = &current;
    current.Render(m_context.get(), m_manager);
    other.Render(m_context.get(), m_manager);
    EXPECT_EQ(current.GetJob()->GetUsageCount(), 1u);
    EXPECT_EQ(other.GetJob()->GetUsageCount(), 0u);
    current.m_enabled = 0;
    m_manager->ResetFrame();
    BeginFrame({-5, 0}, background);
    m_context->m_camera = &current;
    current.Render(m_context.get(), m_manager);
    EXPECT_EQ(current.GetJob()->GetUsageCount(), 0u);
    m_context->m_camera = m_camera.get();
    m_manager->ResetFrame();
}

} // namespace
