#pragma once
// The render device over the GPU layer: the one device of the process
// (m_instance), with its immediate context, its factory, one swap chain per
// output window and the device's own frame targets. Every GPU resource of
// this component reaches the device and the context through the singleton
// and follows it as a listener (AddListener / RemoveListener of the base).
//
//   RenderDevice* device = RenderDevice::GetInstance();
//   Platform::Gpu::Device* gpu = device ? device->GetDevice() : nullptr;
//
// Windows without a platform surface (null windows, windows never created)
// run headless: the device's context is an offscreen one, such a window gets
// no swap chain, and frames are drawn into the frame render target only.
//
// The capture, camera, tracking and headset handlers that the device would
// create and follow are optional modules of other components; none is built
// in, so their pointers stay null and the handler operations answer as for
// a missing handler. Main thread only.

#include "core/renderer/BaseRenderDevice.h"
#include "d3d11/RenderTargetStack.h"
#include "platform/gpu/GpuTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::Platform::Gpu {
class Adapter;
class Factory;
} // namespace Tessarine::Platform::Gpu

namespace Tessarine::D3D11 {

class DepthStencil;
class GPUTimer;
class RenderTarget;
class RenderTargetCache;
class SwapChain;
class TimeStampQuery;

class RenderDevice : public Core::BaseRenderDevice {
public:
    static constexpr uint32_t kMinSize = 4;
    static constexpr uint32_t kMaxSize = 16384;
    static constexpr uint32_t kFeatureLevel9_1 = 0x9100;
    static constexpr uint32_t kFeatureLevel11_0 = 0xB000;

    // What SetTextureSharing makes: image-input nodes skip their capture
    // device while its list is not empty.
    struct TextureSharing {
        uint32_t m_words[3] = {0, 0, 0};
        std::string m_name;
        std::vector<std::string> m_list;
    };

    // Which of the capable adapters (lower-case descriptions, in the
    // factory's order) the device uses: the last one named as asked (in any
    // letter case), else the first discrete one (a name containing nvidia,
    // geforce, quadro, radeon, firepro or amd), else the first; -1 for none.
    static int32_t ChooseAdapter(const std::vector<std::string>& lowerCaseDescriptions,
                                 const std::string& requestedName);

    // The one device of the process, or null.
    static RenderDevice* GetInstance() { return m_instance; }
    // The singleton's GPU device and immediate context; null without a
    // device or before it has been created.
    static Platform::Gpu::Device* GetGpuDevice() { return m_instance ? m_instance->m_device : nullptr; }
    static Platform::Gpu::Context* GetGpuContext() { return m_instance ? m_instance->m_context : nullptr; }
    // Adds the listener to the singleton's list, or removes it; nothing
    // happens without a device.
    static void Follow(Core::RenderDeviceListener* listener);
    static void Unfollow(Core::RenderDeviceListener* listener);

    // Becomes the singleton; a second device is reported and replaces the
    // first.
    RenderDevice();
    ~RenderDevice() override;

    bool OnLostDevice() override;
    bool OnResetDevice() override;
    // Adopts a device and context made by the caller (one reference each).
    bool CreateFromDevice(Platform::Gpu::Device* device, Platform::Gpu::Context* context) override;
    bool Create(const Core::RenderDeviceSettings& settings, const std::vector<Core::Window*>& windows) override;
    void Close() override;
    bool ToggleFullscreen() override;
    // Fills the list with the usable adapters (the flag is not read).
    bool EnumDevices(DynamicArray<Core::AdapterInfo>& adapters, bool flag) override;
    void ReleaseResources() override;
    bool CreateKinectHandler() override;
    bool ReleaseKinectHandler() override;
    bool CreateKinect2Handler() override;
    bool ReleaseKinect2Handler() override;
    bool CreateRealsenseHandler() override;
    bool ReleaseRealsenseHandler() override;
    int32_t GetDeviceType() override; // 2
    TessarineVideo::DirectShowHandler* GetDirectShowHandler() override;
    TessarineVideo::MediaFoundationHandler* GetMediaFoundationHandler() override;
    TessarineVideo::DirectShowHandler* CreateDirectShowHandler() override;
    TessarineVideo::MediaFoundationHandler* CreateMediaFoundationHandler() override;
    void ReleaseDirectShowHandler() override;
    void ReleaseMediaFoundationHandler() override;
    // 0 made or already present, 1 initialisation failed, 2 connection
    // failed, 3 no headset output of that kind.
    int32_t CreateHMD(int32_t kind) override;
    bool ReleaseHMD(int32_t argument) override;
    Core::BaseHMD* GetHMD() override;
    // The GPU timer's capture, copied while profiling is on.
    bool GetProfilerCapture(Core::ProfilerCapture& capture) override;
    void SetProfilingEnabled(bool enabled) override;
    bool IsProfilingEnabled() override;
    Core::NDIHandler* GetNDIHandler() override;
    void SetTextureSharing(uint32_t ignored, bool keep, bool create) override;
    bool IsTextureSharingEnabled() override;
    bool IsTextureSharingAvailable() override;
    bool IsDeviceLost() override;
    // The device viewport's rectangle (stored, not applied).
    void SetViewportRect(uint32_t x, uint32_t y, uint32_t width, uint32_t height) override;
    void GetViewportRect(uint32_t& x, uint32_t& y, uint32_t& width, uint32_t& height) override;

    // Borrows from the render-target cache whichever frame target is
    // missing: the frame render target (R8G8B8A8_UNORM), its depth stencil
    // (D24_UNORM_S8_UINT) and the single-sample resolve target.
    void EnsureFrameTargets(uint32_t width, uint32_t height);
    // The frame's colour target: the frame render target, or its resolve
    // target when the frame render target is multisampled. Null without a
    // device or before the frame targets exist.
    static RenderTarget* GetFrameRenderTarget();

    // Binds up to eight targets of one size and a depth stencil of the same
    // size (its read-only view on request) on the singleton's context;
    // refuses more than eight targets or mismatched sizes with a record and
    // leaves the previous binding. A count of 0 unbinds every target.
    static bool SetRenderTargets(RenderTarget* const* targets, uint32_t count, DepthStencil* depthStencil,
                                 bool readOnlyDepth);
    // Pushes an entry on the render-target stack and binds it (true).
    bool PushRenderTargets(RenderTarget* const* targets, uint32_t count, DepthStencil* depthStencil,
                           bool readOnlyDepth);
    // Pops the stack and binds the entry below; false on an empty stack.
    bool PopRenderTargets();
    RenderTargetStack& GetRenderTargetStack() { return m_renderTargetStack; }
    GPUTimer* GetGPUTimer() const { return m_gpuTimer; }
    // One of the eight frame timestamps (slot modulo 8); null before creation.
    TimeStampQuery* GetFrameTimeStamp(uint32_t slot) const { return m_frameTimeStamps[slot % kFrameTimeStamps]; }

    Platform::Gpu::Device* GetDevice() const { return m_device; }
    Platform::Gpu::Context* GetContext() const { return m_context; }
    Platform::Gpu::Factory* GetFactory() const { return m_factory; }
    RenderTargetCache* GetRenderTargetCache() const { return m_renderTargetCache; }
    DepthStencil* GetFrameDepthStencil() const { return m_frameDepthStencil; }
    const Platform::Gpu::SwapChainDesc& GetSwapChainDesc() const { return m_swapChainDesc; }
    const Platform::Gpu::Viewport& GetViewport() const { return m_viewport; }
    uint32_t GetFeatureLevel() const { return m_featureLevel; }
    const TextureSharing* GetTextureSharing() const { return m_textureSharing; }

protected:
    static RenderDevice* m_instance;
    static constexpr uint32_t kFrameTimeStamps = 8;

    // Creates the objects the device owns (replacing earlier ones).
    void CreateDeviceObjects();
    // Creates the factory when there is none; false when that fails.
    bool EnsureFactory();
    // Feature level of a device made on the adapter; false when none can be made.
    bool ProbeAdapter(Platform::Gpu::Adapter* adapter, uint32_t& featureLevel);
    // One swap chain per window that has a surface; answers the result of
    // the last output description read (else the result passed in).
    Platform::Gpu::HRESULT CreateSwapChains(Platform::Gpu::Adapter* adapter, Platform::Gpu::HRESULT result);
    void ReleaseSwapChains();
    // Gives the frame targets back to the cache.
    void ReleaseFrameTargets();
    void ReleaseRenderTargetCache();
    // Releases the frame timestamps and deletes the GPU timer.
    void ReleaseTimers();
    // 0 Oculus output, 1 OpenVR output, null for any other kind.
    static Core::BaseHMD* MakeHMD(int32_t kind);

    Platform::Gpu::Device* m_device = nullptr;
    Platform::Gpu::Context* m_context = nullptr;
    Platform::Gpu::Factory* m_factory = nullptr;
    Platform::Gpu::SwapChainDesc m_swapChainDesc;
    uint32_t m_featureLevel = kFeatureLevel9_1;
    bool m_deviceLost = false;
    Platform::Gpu::Viewport m_viewport;
    RenderTargetCache* m_renderTargetCache = nullptr;
    RenderTarget* m_frameRenderTarget = nullptr;
    RenderTarget* m_resolveRenderTarget = nullptr;
    DepthStencil* m_frameDepthStencil = nullptr;
    Core::BaseHMD* m_hmd = nullptr;
    RenderTargetStack m_renderTargetStack;
    GPUTimer* m_gpuTimer = nullptr;
    TimeStampQuery* m_frameTimeStamps[kFrameTimeStamps] = {};
    int32_t m_timestampCounter = 0;
    TextureSharing* m_textureSharing = nullptr;
};

} // namespace Tessarine::D3D11
