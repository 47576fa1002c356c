/*
 * Keeps the state shared by render devices: the singleton pointer, the settings, the referenced
 * windows and the listener list. Create fills the settings and windows, the broadcasts walk the
 * listeners, and Close gives the windows back. The viewport helpers compute a rectangle from the
 * settings or from edges and hand it to the virtual SetViewportRect, so the implementing device
 * applies it. Most other operations are inert defaults that report failure, nothing or a plain
 * success.
 */
#include "core/renderer/BaseRenderDevice.h"

#include "core/renderer/RenderDeviceListener.h"
#include "core/system/LogMessage.h"
#include "core/system/Window.h"

#include <algorithm>

namespace Tessarine::Core {

namespace {
const char* const kSource = "Renderer\\BaseRenderDevice";

// Drops the one reference held per window, then empties the array, so a second Close, or a Create
// after Close, releases nothing twice.
void ReleaseWindows(DynamicArray<Window*>& windows)
{
    for (Window* window : windows) window->Release();
    windows.SetCount(0);
}
} // namespace

BaseRenderDevice* BaseRenderDevice::m_instance = nullptr;

// Set in the base constructor, so the singleton is already visible while a derived constructor
// runs.
BaseRenderDevice::BaseRenderDevice() { m_instance = this; }

BaseRenderDevice::~BaseRenderDevice()
{
    // Deleting null does nothing, so a device that never made the buffer needs no check. A derived
    // class that frees it earlier must also set it to null, or it would be freed again here.
    delete[] m_readbackBuffer;
    m_readbackBuffer = nullptr;
    if (m_instance != this) TESS_LOG(2, kSource, "m_instance == this") << "";
    m_instance = nullptr;
}

bool BaseRenderDevice::AddListener(RenderDeviceListener* listener)
{
    if (!listener) {
        TESS_LOG(2, kSource, "listener != 0") << "invalid listener ptr";
        return false;
    }
    // Only the pointer is kept, so a listener must be removed before it is destroyed. One added
    // twice is told twice and needs two removals.
    m_listeners.push_back(listener);
    return true;
}

bool BaseRenderDevice::RemoveListener(RenderDeviceListener* listener)
{
    auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it == m_listeners.end()) return false;
    m_listeners.erase(it);
    return true;
}

// The broadcasts index the live list, so a listener that removes itself (or
// another) while being told never leaves a dangling entry behind.
bool BaseRenderDevice::OnLostDevice()
{
    TESS_LOG(0, kSource, "") << "lost renderdevice";
    for (size_t i = m_listeners.size(); i-- > 0;) {
        // The list may shrink by more than one entry during a call. If the listener at index 2 of
        // three removes itself and another, the size is 1, so index 1 is skipped and index 0 is
        // still told.
        if (i >= m_listeners.size()) continue;
        if (!m_listeners[i]->OnLostDevice()) return false;
    }
    return true;
}

bool BaseRenderDevice::OnResetDevice()
{
    // The size is read again on each pass, so a listener appended during the broadcast is told as
    // well.
    for (size_t i = 0; i < m_listeners.size(); ++i)
        if (!m_listeners[i]->OnResetDevice()) return false;
    return true;
}

void BaseRenderDevice::BroadcastEndFrame()
{
    for (size_t i = 0; i < m_listeners.size(); ++i) m_listeners[i]->OnEndFrame();
}

bool BaseRenderDevice::Reset(uint32_t, uint32_t, Platform::NativeWindow*) { return true; }

bool BaseRenderDevice::CreateFromDevice(Platform::Gpu::Device*, Platform::Gpu::Context*) { return false; }

bool BaseRenderDevice::Create(const RenderDeviceSettings& settings, const std::vector<Window*>& windows)
{
    // Checked before anything is changed, so a refused call leaves the earlier settings and
    // windows in place.
    if (windows.empty()) {
        TESS_LOG(2, kSource, "windows.size()") << "invalid window";
        return false;
    }
    m_settings = settings;
    ReleaseWindows(m_windows);
    for (Window* window : windows) {
        // Null entries are passed over, so m_windows can hold fewer windows than the list given.
        if (!window) continue;
        window->AddRef();
        m_windows.PushBack(window);
    }
    if (m_settings.m_fullscreen)
        for (Window* window : m_windows) window->SetFullscreen(true);
    return true;
}

bool BaseRenderDevice::SetExternalRenderTarget(Platform::Gpu::Texture2D*, Platform::Gpu::RenderTargetView*)
{
    return false;
}

void BaseRenderDevice::SaveRenderTargets() {}

void BaseRenderDevice::RestoreRenderTargets() {}

void BaseRenderDevice::Close()
{
    TESS_LOG(0, kSource, "") << "BaseRenderDevice.Close";
    ReleaseWindows(m_windows);
}

bool BaseRenderDevice::ToggleFullscreen() { return true; }

bool BaseRenderDevice::BeginFrame() { return true; }

bool BaseRenderDevice::EndFrame() { return true; }

bool BaseRenderDevice::Present() { return true; }

bool BaseRenderDevice::PresentFeeds(OutputFeedManager*)
{
    TESS_LOG(1, kSource, "") << "No implementation of PresentFeeds() - falling back to Present()";
    // Present is virtual, so a device that overrides it but not this method still shows its frame.
    return Present();
}

void BaseRenderDevice::Flush() {}

void BaseRenderDevice::FlushRenderTargetCache() {}

void BaseRenderDevice::TrimRenderTargetCache(int32_t) {}

bool BaseRenderDevice::DrawStatistics(const char**, uint32_t) { return false; }

void BaseRenderDevice::UpdateGPUFrameRate() {}

void BaseRenderDevice::CreateReadback(uint32_t, uint32_t) {}

bool BaseRenderDevice::ReadbackFrame() { return false; }

bool BaseRenderDevice::ReadbackCompressedFrame(bool) { return false; }

void BaseRenderDevice::ReleaseReadback() {}

bool BaseRenderDevice::SaveScreenshot(const char*) { return false; }

bool BaseRenderDevice::SaveFrame(const char* path)
{
    uint32_t x = 0, y = 0, width = 0, height = 0;
    // Asks through the virtual call, so the read-back takes the size of the device's actual
    // viewport where the device overrides it.
    GetViewportRect(x, y, width, height);
    CreateReadback(width, height);
    // A failed read-back skips SaveScreenshot, so no file is attempted. The result is kept in a
    // variable because ReleaseReadback has to run after success and failure alike.
    const bool saved = ReadbackFrame() && SaveScreenshot(path);
    ReleaseReadback();
    return saved;
}

bool BaseRenderDevice::SaveThumbnail(const char*) { return false; }

void BaseRenderDevice::SetViewportRect(uint32_t, uint32_t, uint32_t, uint32_t) {}

void BaseRenderDevice::GetViewportRect(uint32_t& x, uint32_t& y, uint32_t& width, uint32_t& height)
{
    x = 0;
    y = 0;
    width = m_settings.m_width;
    height = m_settings.m_height;
}

bool BaseRenderDevice::EnumDevices(DynamicArray<AdapterInfo>&, bool) { return false; }

int32_t BaseRenderDevice::ReservedQuery(uint32_t, uint32_t, uint32_t, uint32_t) { return 0; }

// From here to CreateVRUserInterface the defaults neither read nor change a member, so a device
// overrides just the features it supports.
bool BaseRenderDevice::CreateKinectHandler() { return false; }

bool BaseRenderDevice::ReleaseKinectHandler() { return false; }

bool BaseRenderDevice::CreateKinect2Handler() { return false; }

bool BaseRenderDevice::ReleaseKinect2Handler() { return false; }

bool BaseRenderDevice::CreateRealsenseHandler() { return false; }

bool BaseRenderDevice::ReleaseRealsenseHandler() { return false; }

double BaseRenderDevice::GetAverageFrameTime() { return 0.0; }

int32_t BaseRenderDevice::GetDeviceType() { return 0; }

TessarineVideo::DirectShowHandler* BaseRenderDevice::GetDirectShowHandler() { return nullptr; }

QuickTimeMovie* BaseRenderDevice::CreateQuickTimeMovie() { return nullptr; }

TessarineVideo::MediaFoundationHandler* BaseRenderDevice::GetMediaFoundationHandler() { return nullptr; }

TessarineVideo::DirectShowHandler* BaseRenderDevice::CreateDirectShowHandler() { return nullptr; }

TessarineVideo::MediaFoundationHandler* BaseRenderDevice::CreateMediaFoundationHandler() { return nullptr; }

void BaseRenderDevice::ReleaseDirectShowHandler() {}

void BaseRenderDevice::ReleaseMediaFoundationHandler() {}

bool BaseRenderDevice::CreateScreenCapture(Platform::NativeWindow*) { return false; }

void BaseRenderDevice::ReservedCommand(uint32_t, uint32_t, uint32_t, uint32_t) {}

void BaseRenderDevice::ResizeFrameTargets(uint32_t, uint32_t) {}

double BaseRenderDevice::GetAverageFrameRate() { return 0.0; }

uint64_t BaseRenderDevice::GetRenderTargetCacheMemory() { return 0; }

BaseSwapChain* BaseRenderDevice::CreateSwapChain(Window*) { return nullptr; }

void BaseRenderDevice::RemoveSwapChain(BaseSwapChain*) {}

bool BaseRenderDevice::BeginFrameOnTarget(BaseSwapChain*) { return false; }

void BaseRenderDevice::ClearTarget(const Colour&) {}

void BaseRenderDevice::EndFrameOnTarget(BaseSwapChain*) {}

BaseDrawContext* BaseRenderDevice::GetDrawContext() { return nullptr; }

BaseRenderReadbackHandler* BaseRenderDevice::CreateRenderReadbackHandler() { return nullptr; }

int32_t BaseRenderDevice::CreateHMD(int32_t) { return 3; }

bool BaseRenderDevice::ReleaseHMD(int32_t) { return false; }

BaseHMD* BaseRenderDevice::GetHMD() { return nullptr; }

bool BaseRenderDevice::GetProfilerCapture(ProfilerCapture&) { return false; }

void BaseRenderDevice::SetProfilingEnabled(bool) {}

bool BaseRenderDevice::IsProfilingEnabled() { return false; }

void BaseRenderDevice::SetTextureSharing(uint32_t, bool, bool) {}

bool BaseRenderDevice::IsTextureSharingEnabled() { return false; }

bool BaseRenderDevice::IsTextureSharingAvailable() { return false; }

NDIHandler* BaseRenderDevice::GetNDIHandler() { return nullptr; }

BaseVRUserInterface* BaseRenderDevice::GetVRUserInterface() { return nullptr; }

PerceptionNeuronManager* BaseRenderDevice::GetPerceptionNeuronManager() { return nullptr; }

EnlivenManager* BaseRenderDevice::GetEnlivenManager() { return nullptr; }

bool BaseRenderDevice::IsDeviceLost() { return false; }

void BaseRenderDevice::ReleaseResources() {}

Benchmark* BaseRenderDevice::CreateBenchmark() { return nullptr; }

std::string BaseRenderDevice::GetUsedShaderPermutations() { return std::string(); }

void BaseRenderDevice::PrecompileShaderPermutations(const std::string&) {}
void BaseRenderDevice::StartShaderPermutations(const std::string&, const ObjectDrawGuess&) {}

void BaseRenderDevice::ClearResourceCache() {}
void BaseRenderDevice::CreateVRUserInterface() {}

void BaseRenderDevice::SetViewportForAspect()
{
    // Width and height parts indexed by the aspect code: 1 is 16:9, 6 is 9:16, 11 is square. Code
    // 12 uses the settings' own size as the ratio, and higher codes keep the 16:9 set below. A new
    // entry shifts the meaning of 12, so the table size and both comparisons must change together.
    static const uint32_t kRatios[12][2] = {
        {16, 12}, {16, 9}, {16, 8}, {16, 6}, {16, 4}, {32, 9}, {9, 16}, {9, 32}, {32, 8}, {8, 16}, {8, 32}, {1, 1},
    };
    // Widened to 64 bits so that the products W * b and H * a cannot wrap for 32-bit sizes.
    const uint64_t W = m_settings.m_width;
    const uint64_t H = m_settings.m_height;
    uint64_t a = 16, b = 9;
    if (m_settings.m_aspectCode < 12) {
        a = kRatios[m_settings.m_aspectCode][0];
        b = kRatios[m_settings.m_aspectCode][1];
    } else if (m_settings.m_aspectCode == 12) {
        a = W;
        b = H;
    }
    // The window's own ratio of an empty size: nothing to fit, and no
    // division by zero.
    if (a == 0 || b == 0) {
        SetViewportRect(0, 0, uint32_t(W), uint32_t(H));
        return;
    }
    // The height the ratio needs at full width. For 16:9 in 1920 by 1200 it is 1080, which fits,
    // so the viewport starts at y = 60 with equal bars above and below.
    const uint64_t h = W * b / a;
    if (h <= H) {
        SetViewportRect(0, uint32_t((H - h) / 2), uint32_t(W), uint32_t(h));
    } else {
        // Full width would be too tall, so the height is filled instead. For 16:9 in 2560 by 1080,
        // h is 1440, so w becomes 1920 and the viewport starts at x = 320.
        const uint64_t w = H * a / b;
        SetViewportRect(uint32_t((W - w) / 2), 0, uint32_t(w), uint32_t(H));
    }
}

void BaseRenderDevice::SetViewportFromRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // Takes 64-bit values because the difference of two 32-bit edges can exceed the signed 32-bit
    // range. Edges 10, 20, 110, 70 give position 10, 20 and size 100 by 50; a right edge left of
    // the left one gives width 0 instead of a huge unsigned number.
    auto positive = [](int64_t v) { return uint32_t(v < 0 ? 0 : v); };
    SetViewportRect(positive(left), positive(top), positive(int64_t(right) - left), positive(int64_t(bottom) - top));
}

} // namespace Tessarine::Core
