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
#include "core/system/Ref.h"
#include "d3d11/RenderTargetStack.h"
#include "platform/gpu/GpuTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::Platform::Gpu {
class Adapter;
class DepthStencilView;
class Factory;
class RenderTargetView;
class Texture2D;
} // namespace Tessarine::Platform::Gpu

namespace Tessarine::Core {
struct OutputFeed;
}

namespace Tessarine::D3D11 {

class BitmapText;
class DepthStencil;
class DrawContext;
class DrawTexturedQuad;
class ShaderCache;
class NDIHandler;
class DirectShowHandler;
class GPUTimer;
class Kinect2Handler;
class KinectHandler;
class MediaFoundationHandler;
class NCAMHandler;
class Realsense2Handler;
class Realsense2StreamerHandler;
class RenderTarget;
class RenderTargetCache;
class ScreenCapture;
class SwapChain;
class Texture;
class TimeStampQuery;
class Query;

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
    // Whether the singleton's context rasterizes its draws (see
    // Context::SetDrawsRasterized); true without a context.
    static bool DrawsRasterized();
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
    // The mocap stream managers, made with the device and stepped by BeginFrame.
    Core::PerceptionNeuronManager* GetPerceptionNeuronManager() override;
    Core::EnlivenManager* GetEnlivenManager() override;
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

    // ---- frames: BeginFrame, drawing into the stack's top, EndFrame, then
    // Present or PresentFeeds once.
    // Pushes and clears the frame targets (or the external target with a
    // borrowed depth stencil), issues a frame timestamp. True.
    bool BeginFrame() override;
    // Pops the frame targets, resolves a multisampled frame, unbinds the
    // shaders, tells the listeners. False once the device is lost.
    bool EndFrame() override;
    // Draws the frame into every window's back buffer with the fit rule and
    // presents. False once the device is lost.
    bool Present() override;
    // Cuts the feed regions of the frame onto the displays' windows; falls
    // back to Present without feeds, displays or a fit mode.
    bool PresentFeeds(Core::OutputFeedManager* feeds) override;
    // New frame size (clamped to 4..16384) and swap-chain buffers; a size
    // of 0 is refused. With the size-from-window setting the window's size
    // is used for the buffers.
    bool Reset(uint32_t width, uint32_t height, Platform::NativeWindow* window) override;
    // Gives back the frame targets of another size; borrows them anew at
    // this size when the frame targets were in use.
    void ResizeFrameTargets(uint32_t width, uint32_t height) override;
    bool SetExternalRenderTarget(Platform::Gpu::Texture2D* texture, Platform::Gpu::RenderTargetView* view) override;
    void SaveRenderTargets() override;
    void RestoreRenderTargets() override;
    void Flush() override;
    void FlushRenderTargetCache() override;
    // budget in MiB; -1 for none.
    void TrimRenderTargetCache(int32_t budget) override;
    uint64_t GetRenderTargetCacheMemory() override;
    // The device's immediate-mode drawing (made with the device).
    Core::BaseDrawContext* GetDrawContext() override;
    // Clears the stack top's first target.
    void ClearTarget(const Core::Colour& colour) override;

    // ---- extra windows: their own swap chains, drawn between
    // BeginFrameOnTarget and EndFrameOnTarget, never presented by Present.
    Core::BaseSwapChain* CreateSwapChain(Core::Window* window) override;
    void RemoveSwapChain(Core::BaseSwapChain* swapChain) override;
    bool BeginFrameOnTarget(Core::BaseSwapChain* swapChain) override;
    void EndFrameOnTarget(Core::BaseSwapChain* swapChain) override;

    // ---- statistics
    // Measures the GPU frame rate from the timestamps five and six issues
    // old (once seven have been issued) into the 30-frame ring.
    void UpdateGPUFrameRate() override;
    // Mean of the ring (entries not yet measured count as 0).
    double GetAverageFrameRate() override;
    // Seconds: 1 / max(mean rate, 1e-5).
    double GetAverageFrameTime() override;
    double GetGPUFrameRate() const { return m_gpuFrameRate; }
    // Queues the overlay's lines (frame rate, memory, viewport, Art-Net,
    // then the extra lines) with the bitmap text and renders them into the
    // stack's top; the bitmap text's answer.
    bool DrawStatistics(const char** extraLines, uint32_t lineCount) override;
    // The capture handler's statistics lines (none without a capture path).
    std::vector<std::string> GetCaptureStatistics() const;
    // The overlay's layout for a viewport: the line step and the text size
    // argument of the bitmap text (characters 0.03 / f high).
    static void StatisticsLayout(float viewportWidth, float viewportHeight, float& lineStep, float& sizeFactor);
    // The frame rate of a measured frame time in seconds: 0 when not above
    // 1e-5 s, else 1 / seconds capped at 5000.
    static double FrameRateOfSeconds(double seconds);
    // The process's resident memory in bytes (0 when unknown).
    static uint64_t GetWorkingSetBytes();

    // ---- read-back and screenshots
    // A staging copy of the frame's size (frame targets made at the given
    // size when missing) and a pixel buffer of width x height x 4 bytes.
    void CreateReadback(uint32_t width, uint32_t height) override;
    // Copies the frame into the read-back texture and, when the GPU is done
    // already, into the pixel buffer (rows top first, RGBA8). True unless
    // there is nothing to read into or from.
    bool ReadbackFrame() override;
    // Waits for the last ReadbackFrame's copy and fills the pixel buffer.
    bool WaitForReadback();
    void ReleaseReadback() override;
    // Saves the read-back texture; the format follows the extension
    // (.tga, .tif, .jpg, .png, .bmp, else DDS). False when writing fails.
    bool SaveScreenshot(const char* path) override;
    // The same file from a staging copy of its own, written from the copy's
    // mapped rows: no pixel buffer is made or filled.
    bool SaveFrame(const char* path) override;
    // Saves the centre of the frame, at most 256 x 256 (unknown extensions
    // as PNG). False when writing fails.
    bool SaveThumbnail(const char* path) override;
    // Grabs the window, as the device last presented to it, into the screen
    // capture's texture (made on first use).
    bool CreateScreenCapture(Platform::NativeWindow* window) override;
    ScreenCapture* GetScreenCapture() const { return m_screenCapture; }
    const uint8_t* GetReadbackBuffer() const { return m_readbackBuffer; }
    Texture* GetReadbackTexture() const { return m_readbackTexture; }

    // ---- how the frame is fitted into a window
    // The quad scale of a frame in a back buffer: fit mode 1 (or a headset)
    // keeps the frame's aspect, 2 draws it at its own pixel size, anything
    // else stretches; each starts from the output scale.
    static void ComputeFitScale(int32_t fitMode, bool keepAspect, float frameWidth, float frameHeight,
                                float targetWidth, float targetHeight, float scaleX, float scaleY, float& sx,
                                float& sy);
    // A feed region as source and destination rectangles in 0..1 (v and the
    // destination's y growing upwards).
    static void ComputeFeedRects(const Core::OutputFeed& feed, float frameWidth, float frameHeight,
                                 float displayWidth, float displayHeight, float source[4], float destination[4]);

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
    // With a frame render target and a cache, no external target and the
    // frame target on top of the stack: the given target (borrowed from
    // the cache) becomes the frame render target. False otherwise.
    static bool ReplaceFrameRenderTarget(RenderTarget* target);
    RenderTarget* GetExternalRenderTarget() const { return m_externalRenderTarget; }
    // Binds a caller's render target. Index 0 makes it the external target
    // the next frames are drawn into (null releases it; SaveRenderTargets
    // and RestoreRenderTargets then work on it); a higher index sets that
    // output slot of the pipeline and keeps the other slots. False for an
    // index beyond the pipeline's slots.
    bool BindRenderTarget(RenderTarget* target, uint32_t index);

    // Pushes an entry on the render-target stack and binds it (true).
    bool PushRenderTargets(RenderTarget* const* targets, uint32_t count, DepthStencil* depthStencil,
                           bool readOnlyDepth);
    // Pops the stack and binds the entry below; false on an empty stack.
    bool PopRenderTargets();
    RenderTargetStack& GetRenderTargetStack() { return m_renderTargetStack; }
    GPUTimer* GetGPUTimer() const { return m_gpuTimer; }
    DrawTexturedQuad* GetQuadDrawer() const { return m_quadDrawer; }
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
    // Frames the CPU may hand the GPU before the end of a frame waits for
    // the oldest.
    static constexpr uint32_t kMaxQueuedFrames = 2;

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
    // Releases the screen capture, the bitmap text, the textured-quad drawer
    // and the draw context.
    void ReleaseDrawers();
    // Releases the frame timestamps and frame ends, and deletes the GPU timer.
    void ReleaseTimers();
    // The NCAM and RealSense stream handlers, then the camera handlers made
    // on request: their textures belong to the device.
    void ReleaseDeviceHandlers();
    // One timestamp of the eight-slot ring (BeginFrame and EndFrame each
    // issue one).
    void IssueFrameTimeStamp();
    void BoundQueuedFrames();
    // Copies the mapped read-back texture into the pixel buffer.
    bool CopyReadbackRows(bool wait);
    // A staging texture of the frame target's size, once the targets are
    // made for the given size (null without a target).
    Texture* MakeFrameStagingCopy(uint32_t width, uint32_t height);
    // The frame (or the external target) copied into a staging texture of
    // its size; false, nothing copied, for another size or no frame.
    bool CopyFrameInto(Texture* copy);
    // Clears a back buffer, pushes it with its viewport; PopRenderTargets
    // after drawing.
    void PushBackBuffer(RenderTarget* backBuffer);
    // Presents the window swap chains; false (device lost) at the first
    // that reports the loss.
    bool PresentSwapChains();
    // The frame texture Present and the screenshots read.
    RenderTarget* GetFrameTexture() const;
    // Draws a texture as a quad of the scale and offset into the bound target.
    void DrawFrameQuad(RenderTarget* frame, float sx, float sy, float ox, float oy);
    // Draws a rectangle of a texture into a rectangle of the bound target.
    void DrawFrameRect(RenderTarget* frame, const float source[4], const float destination[4]);
    void ReleaseExternalRenderTarget();
    // Takes over a reference on the target; the frames follow its size.
    void AdoptExternalRenderTarget(RenderTarget* target);

    // 0 Oculus output, 1 OpenVR output, null for any other kind.
    static Core::BaseHMD* MakeHMD(int32_t kind);

    Platform::Gpu::Device* m_device = nullptr;
    Platform::Gpu::Context* m_context = nullptr;
    Platform::Gpu::Factory* m_factory = nullptr;
    // The process's compiled effects, kept while the device lives.
    Core::Ref<ShaderCache> m_shaderCache;
    Platform::Gpu::SwapChainDesc m_swapChainDesc;
    uint32_t m_featureLevel = kFeatureLevel9_1;
    bool m_deviceLost = false;
    Platform::Gpu::Viewport m_viewport;
    RenderTargetCache* m_renderTargetCache = nullptr;
    RenderTarget* m_frameRenderTarget = nullptr;
    RenderTarget* m_resolveRenderTarget = nullptr;
    DepthStencil* m_frameDepthStencil = nullptr;
    Core::BaseHMD* m_hmd = nullptr;
    NDIHandler* m_ndiHandler = nullptr; // owned; null when its Initialise failed
    // Capture handlers: at most one of the two exists.
    DirectShowHandler* m_directShowHandler = nullptr;
    MediaFoundationHandler* m_mediaFoundationHandler = nullptr;
    // Depth-camera and tracking handlers (owned): the streamer and NCAM
    // handlers live with the device objects, the others are made on request.
    KinectHandler* m_kinectHandler = nullptr;
    Kinect2Handler* m_kinect2Handler = nullptr;
    Core::PerceptionNeuronManager* m_perceptionNeuronManager = nullptr; // owned
    Core::EnlivenManager* m_enlivenManager = nullptr;                   // owned
    Realsense2Handler* m_realsenseHandler = nullptr;
    Realsense2StreamerHandler* m_realsenseStreamerHandler = nullptr;
    NCAMHandler* m_ncamHandler = nullptr;
    RenderTargetStack m_renderTargetStack;
    GPUTimer* m_gpuTimer = nullptr;
    TimeStampQuery* m_frameTimeStamps[kFrameTimeStamps] = {};
    int32_t m_timestampCounter = 0;
    Query* m_frameEnds[kMaxQueuedFrames] = {};
    uint32_t m_frameEndCounter = 0;
    TextureSharing* m_textureSharing = nullptr;
    RenderTarget* m_externalRenderTarget = nullptr;
    DepthStencil* m_tempDepthStencil = nullptr;
    Texture* m_readbackTexture = nullptr;
    static constexpr int32_t kFrameRateRing = 30;
    double m_gpuFrameRate = 0.0;
    double m_frameRates[kFrameRateRing] = {};
    int32_t m_frameRateIndex = 0;
    BitmapText* m_bitmapText = nullptr;
    ScreenCapture* m_screenCapture = nullptr;
    DrawTexturedQuad* m_quadDrawer = nullptr;
    DrawContext* m_drawContext = nullptr;
    Platform::Gpu::RenderTargetView* m_savedRenderTargetView = nullptr;
    Platform::Gpu::DepthStencilView* m_savedDepthStencilView = nullptr;
};

} // namespace Tessarine::D3D11
