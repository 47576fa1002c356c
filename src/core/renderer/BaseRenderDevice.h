#pragma once
// The engine's abstract render device: a process-wide singleton (m_instance)
// that holds the windows it renders into, its creation settings, its swap
// chains and the listeners that follow it through device loss and reset.
// Most operations do nothing here; the Direct3D 11-shaped device implements
// them. Main thread only.
//
// Broadcasts: a loss is told from the last registered listener to the
// first, a reset and the end of a frame from the first to the last; a loss
// or reset broadcast stops at the first listener that answers false.

#include "core/renderer/RenderDeviceSettings.h"
#include "core/system/DynamicArray.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::Platform {
class NativeWindow;
namespace Gpu {
class Context;
class Device;
class RenderTargetView;
class Texture2D;
} // namespace Gpu
} // namespace Tessarine::Platform

namespace Tessarine::TessarineVideo {
class DirectShowHandler;
class MediaFoundationHandler;
} // namespace Tessarine::TessarineVideo

namespace Tessarine::Core {

struct AdapterInfo;
class BaseDrawContext;
class BaseHMD;
class BaseRenderReadbackHandler;
class BaseSwapChain;
class BaseVRUserInterface;
class Benchmark;
struct Colour;
class EnlivenManager;
class NDIHandler;
class OutputFeedManager;
class PerceptionNeuronManager;
class ProfilerCapture;
class QuickTimeMovie;
class RenderDeviceListener;
class Window;

class BaseRenderDevice {
public:
    static BaseRenderDevice* m_instance;

    // Becomes the singleton (without checking for an earlier device).
    BaseRenderDevice();
    // Frees the read-back buffer and clears the singleton. Does not release
    // the windows: Close must have run before.
    virtual ~BaseRenderDevice();

    BaseRenderDevice(const BaseRenderDevice&) = delete;
    BaseRenderDevice& operator=(const BaseRenderDevice&) = delete;

    // The same listener may be added twice. Null is refused with a record.
    virtual bool AddListener(RenderDeviceListener* listener);
    // Removes the first entry equal to the listener; false when not listed.
    virtual bool RemoveListener(RenderDeviceListener* listener);
    virtual bool OnLostDevice();
    virtual bool OnResetDevice();
    virtual bool Reset(uint32_t width, uint32_t height, Platform::NativeWindow* window);
    virtual bool CreateFromDevice(Platform::Gpu::Device* device, Platform::Gpu::Context* context);
    // Copies the settings and takes a reference to each window (releasing
    // those held before); switches them to full screen when asked.
    // Implementations call it first, then make their native device.
    virtual bool Create(const RenderDeviceSettings& settings, const std::vector<Window*>& windows);
    virtual bool SetExternalRenderTarget(Platform::Gpu::Texture2D* texture, Platform::Gpu::RenderTargetView* view);
    virtual void SaveRenderTargets();
    virtual void RestoreRenderTargets();
    // Releases the windows.
    virtual void Close();
    virtual bool ToggleFullscreen();
    virtual bool BeginFrame();
    virtual bool EndFrame();
    virtual bool Present();
    // Here: a warning, then Present (the feeds are ignored).
    virtual bool PresentFeeds(OutputFeedManager* feeds);
    virtual void Flush();
    virtual void FlushRenderTargetCache();
    virtual void TrimRenderTargetCache(int32_t budget); // -1: no budget
    virtual bool DrawStatistics(const char** extraLines, uint32_t lineCount);
    virtual void UpdateGPUFrameRate();
    virtual void CreateReadback(uint32_t width, uint32_t height);
    virtual bool ReadbackFrame();
    virtual bool ReadbackCompressedFrame(bool mode);
    virtual void ReleaseReadback();
    virtual bool SaveScreenshot(const char* path);
    // The frame (the viewport's size) saved to a file, as CreateReadback,
    // ReadbackFrame, SaveScreenshot and ReleaseReadback do in turn.
    virtual bool SaveFrame(const char* path);
    virtual bool SaveThumbnail(const char* path);
    virtual void SetViewportRect(uint32_t x, uint32_t y, uint32_t width, uint32_t height);
    // Here: 0, 0 and the settings' width and height.
    virtual void GetViewportRect(uint32_t& x, uint32_t& y, uint32_t& width, uint32_t& height);
    virtual bool EnumDevices(DynamicArray<AdapterInfo>& adapters, bool flag);
    virtual int32_t ReservedQuery(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
    virtual bool CreateKinectHandler();
    virtual bool ReleaseKinectHandler();
    virtual bool CreateKinect2Handler();
    virtual bool ReleaseKinect2Handler();
    virtual bool CreateRealsenseHandler();
    virtual bool ReleaseRealsenseHandler();
    virtual double GetAverageFrameTime();
    virtual int32_t GetDeviceType(); // 0 here
    virtual TessarineVideo::DirectShowHandler* GetDirectShowHandler();
    virtual QuickTimeMovie* CreateQuickTimeMovie();
    virtual TessarineVideo::MediaFoundationHandler* GetMediaFoundationHandler();
    virtual TessarineVideo::DirectShowHandler* CreateDirectShowHandler();
    virtual TessarineVideo::MediaFoundationHandler* CreateMediaFoundationHandler();
    virtual void ReleaseDirectShowHandler();
    virtual void ReleaseMediaFoundationHandler();
    virtual bool CreateScreenCapture(Platform::NativeWindow* window);
    virtual void ReservedCommand(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
    virtual void ResizeFrameTargets(uint32_t width, uint32_t height);
    virtual double GetAverageFrameRate();
    virtual uint64_t GetRenderTargetCacheMemory();
    virtual BaseSwapChain* CreateSwapChain(Window* window);
    virtual void RemoveSwapChain(BaseSwapChain* swapChain);
    virtual bool BeginFrameOnTarget(BaseSwapChain* swapChain);
    virtual void ClearTarget(const Colour& colour);
    virtual void EndFrameOnTarget(BaseSwapChain* swapChain);
    virtual BaseDrawContext* GetDrawContext();
    virtual BaseRenderReadbackHandler* CreateRenderReadbackHandler();
    virtual int32_t CreateHMD(int32_t kind); // 0 Oculus, 1 OpenVR; 3: none made
    // The argument is passed on to the headset's shutdown.
    virtual bool ReleaseHMD(int32_t argument);
    virtual BaseHMD* GetHMD();
    virtual bool GetProfilerCapture(ProfilerCapture& capture);
    virtual void SetProfilingEnabled(bool enabled);
    virtual bool IsProfilingEnabled();
    virtual void SetTextureSharing(uint32_t ignored, bool keep, bool create);
    virtual bool IsTextureSharingEnabled();
    virtual bool IsTextureSharingAvailable();
    virtual NDIHandler* GetNDIHandler();
    virtual BaseVRUserInterface* GetVRUserInterface();
    virtual PerceptionNeuronManager* GetPerceptionNeuronManager();
    virtual EnlivenManager* GetEnlivenManager();
    virtual bool IsDeviceLost();
    virtual void ReleaseResources();
    virtual Benchmark* CreateBenchmark();
    virtual std::string GetUsedShaderPermutations();
    virtual void PrecompileShaderPermutations(const std::string& permutations);
    // What the document's text says of its objects' draws, guessed before
    // anything loads.
    struct ObjectDrawGuess {
        bool m_objects = false;               // it holds 3D objects
        bool m_directionalLightsOnly = false; // lit by directional lights only
        bool m_panoramaCamera = false;        // a camera that moves a second eye
        bool m_bakedLighting = false;         // a node that bakes light onto objects
    };
    // Starts compiling in the background, before the document's resources
    // load, the permutations the list names and, when the document holds 3D
    // objects, the one their default-material meshes draw with (as the guess
    // says); the permutations are then made where they would have been. The
    // base does nothing.
    virtual void StartShaderPermutations(const std::string& permutations, const ObjectDrawGuess& guess);
    virtual void ClearResourceCache();
    // Makes the headset user interface when there is none (GetVRUserInterface
    // then hands it out); the base makes none.
    virtual void CreateVRUserInterface();

    // Sets the viewport to the largest rectangle of the settings' aspect
    // code's ratio that fits the settings' size, centred.
    void SetViewportForAspect();
    // The viewport from left, top, right, bottom; negative values become 0.
    void SetViewportFromRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // Tells every listener, in registration order, that a frame has ended
    // (implementations call it from EndFrame).
    void BroadcastEndFrame();

    const RenderDeviceSettings& GetSettings() const { return m_settings; }
    const std::vector<RenderDeviceListener*>& GetListeners() const { return m_listeners; }
    const DynamicArray<Window*>& GetWindows() const { return m_windows; }
    const DynamicArray<BaseSwapChain*>& GetSwapChains() const { return m_swapChains; }
    bool IsInFrame() const { return m_inFrame != 0; }
    void SetOutputScale(float x, float y)
    {
        m_outputScaleX = x;
        m_outputScaleY = y;
    }
    void SetOutputOffset(float x, float y)
    {
        m_outputOffsetX = x;
        m_outputOffsetY = y;
    }
    // 1 keeps the frame's aspect ratio inside each window, 2 draws it at its
    // own size times the output scale, anything else stretches it by the
    // output scale (and with 0 the output feeds are not used).
    void SetOutputFitMode(int32_t mode) { m_outputFitMode = mode; }
    float GetOutputScaleX() const { return m_outputScaleX; }
    float GetOutputScaleY() const { return m_outputScaleY; }
    float GetOutputOffsetX() const { return m_outputOffsetX; }
    float GetOutputOffsetY() const { return m_outputOffsetY; }
    int32_t GetOutputFitMode() const { return m_outputFitMode; }
    const std::string& GetShaderCacheFolder() const { return m_shaderCacheFolder; }
    void SetShaderCacheFolder(const std::string& folder) { m_shaderCacheFolder = folder; }
    const std::string& GetAdapterName() const { return m_adapterName; }

protected:
    std::vector<RenderDeviceListener*> m_listeners; // not owned
    DynamicArray<Window*> m_windows;                // one reference each
    RenderDeviceSettings m_settings;
    int32_t m_reserved1 = 0;
    uint8_t* m_readbackBuffer = nullptr; // allocated with new[]
    uint8_t m_inFrame = 0;
    float m_outputScaleX = 1.0f;
    float m_outputScaleY = 1.0f;
    float m_outputOffsetX = 0.0f;
    float m_outputOffsetY = 0.0f;
    int32_t m_outputFitMode = 0;
    int32_t m_reserved2 = 100;
    std::string m_shaderCacheFolder;
    std::string m_adapterName; // the adapter in use
    DynamicArray<BaseSwapChain*> m_swapChains; // in creation order
};

} // namespace Tessarine::Core
