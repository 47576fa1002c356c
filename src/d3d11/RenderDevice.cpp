/*
 * Owns the graphics device, its context, the swap chains and the helpers made on them, and carries
 * a frame from its start to the windows. Create picks an adapter, makes the device and then the
 * helpers. BeginFrame pushes the frame targets, EndFrame pops and resolves them, and Present or
 * PresentFeeds draws the result into the back buffers. An external render target, while set,
 * replaces the frame targets between BeginFrame and EndFrame. Close releases what belongs to the
 * device before the device itself.
 */
#include "d3d11/RenderDevice.h"

#include "core/renderer/AdapterInfo.h"
#include "core/renderer/BaseHMD.h"
#include "core/renderer/BaseSwapChain.h"
#include "core/renderer/RenderDeviceListener.h"
#include "core/math/Colour.h"
#include "core/system/ArtnetManager.h"
#include "core/system/LogMessage.h"
#include "core/system/NatNetManager.h"
#include "core/system/EnlivenManager.h"
#include "core/system/PerceptionNeuronManager.h"
#include "core/system/OutputDisplay.h"
#include "core/system/OutputFeed.h"
#include "core/system/OutputFeedManager.h"
#include "core/system/Ref.h"
#include "core/system/StringUtils.h"
#include "core/system/Window.h"
#include "d3d11/BaseHMD.h"
#include "core/math/Vector2.h"
#include "core/math/Vector4.h"
#include "d3d11/BitmapText.h"
#include "d3d11/NDIHandler.h"
#include "d3d11/CaptureHandlers.h"
#include "d3d11/Kinect2Handler.h"
#include "d3d11/KinectHandler.h"
#include "d3d11/MediaFoundationCaptureTexture.h"
#include "d3d11/NCAMHandler.h"
#include "core/system/NCAMManager.h"
#include "d3d11/Realsense2Handler.h"
#include "d3d11/Realsense2StreamerHandler.h"
#include "d3d11/TextureTransformVideoFilter.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/DrawContext.h"
#include "d3d11/DrawTexturedQuad.h"
#include "d3d11/GPUTimer.h"
#include "d3d11/Query.h"
#include "d3d11/OculusRift.h"
#include "d3d11/OpenVR.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ScreenCapture.h"
#include "d3d11/ShaderCache.h"
#include "d3d11/SwapChain.h"
#include "d3d11/Texture.h"
#include "d3d11/TimeStampQuery.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Factory.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/SwapChain.h"
#include "platform/gpu/View.h"
#include "platform/gpu/image/TextureFile.h"
#include "platform/os/DebugCheck.h"
#include "platform/window/NativeWindow.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace Tessarine::D3D11 {

using namespace Platform::Gpu;

namespace {

const char* const kRenderDeviceSource = "RenderDevice";
// EnumDevices compares a description with this exact spelling, while Create compares lowered text
// with a lower-case literal of its own. A change to one has to be made in the other.
const char* const kBasicRenderDriver = "Microsoft Basic Render Driver";
const size_t kMaxDescriptionBytes = 512;

// An adapter description as UTF-8 text of at most 512 bytes (the layer's
// descriptions are UTF-8 already).
std::string DescriptionText(const AdapterDesc& desc)
{
    // Bounded by the array, so a description without a terminator is not read past its end. The
    // result is at most 511 bytes, one less than the limit.
    size_t length = strnlen(desc.Description, sizeof(desc.Description));
    return std::string(desc.Description, std::min(length, kMaxDescriptionBytes - 1));
}

std::string OutputName(const OutputDesc& desc)
{
    return std::string(desc.DeviceName, strnlen(desc.DeviceName, sizeof(desc.DeviceName)));
}

// Looks for the words anywhere in the text, and only in lower case, so the caller has to lower the
// description first, as Create does.
bool IsDiscreteAdapter(const std::string& lowerCaseDescription)
{
    static const char* const kWords[] = {"nvidia", "geforce", "quadro", "radeon", "firepro", "amd"};
    for (const char* word : kWords)
        if (lowerCaseDescription.find(word) != std::string::npos) return true;
    return false;
}

uint32_t ClampSize(uint32_t value, uint32_t low, uint32_t high) { return std::clamp(value, low, high); }

// The SDL window a device or swap chain presents to; null for a headless window.
void* SurfaceOf(Core::Window* window)
{
    if (!window || !window->GetHandle()) return nullptr;
    return window->GetHandle()->GetSdlWindow();
}

} // namespace

RenderDevice* RenderDevice::m_instance = nullptr;

bool RenderDevice::DrawsRasterized()
{
    // With no context yet the answer is true, the same as for a context that does rasterize.
    const Context* context = GetGpuContext();
    return !context || context->GetDrawsRasterized();
}

RenderDevice::RenderDevice() : m_shaderCache(ShaderCache::Acquire())
{
    // A second instance is logged but not refused: it takes over m_instance. The destructor of the
    // first then finds another pointer there and leaves it alone.
    if (m_instance) TESS_LOG(2, kRenderDeviceSource, "g_renderDevice == 0") << "renderdevice instance already created";
    m_instance = this;
    // Compiled effects persist in the user's cache folder unless the
    // environment names another or none; the player's option may replace it.
    SetShaderCacheFolder(ShaderCache::FolderFromEnvironment());
    m_perceptionNeuronManager = new Core::PerceptionNeuronManager();
    m_enlivenManager = new Core::EnlivenManager();
}

void RenderDevice::Follow(Core::RenderDeviceListener* listener)
{
    // While no device exists the call does nothing, so an object made earlier is not registered by
    // it and hears of no loss or reset.
    if (m_instance) m_instance->AddListener(listener);
}

void RenderDevice::Unfollow(Core::RenderDeviceListener* listener)
{
    if (m_instance) m_instance->RemoveListener(listener);
}

// Releases resources, checks the listener list and then closes. m_instance is cleared only after
// Close, so objects that go away during the release can still reach Unfollow through it.
RenderDevice::~RenderDevice()
{
    TESS_LOG(0, kRenderDeviceSource, "") << "RenderDevice::Destructor";
    delete m_perceptionNeuronManager;
    m_perceptionNeuronManager = nullptr;
    delete m_enlivenManager;
    m_enlivenManager = nullptr;
    ReleaseResources();
    if (!m_listeners.empty()) {
        TESS_LOG(1, kRenderDeviceSource, "") << "Not all render device listeners were removed.";
        TESS_LOG(2, kRenderDeviceSource, "m_listeners.size() == 0") << "not all listeners removed (possible memleak)";
    }
    Close();
    if (m_instance == this) m_instance = nullptr;
    SafeRelease(m_factory);
}

bool RenderDevice::EnsureFactory()
{
    // The factory is made on first need and kept until Close. EnumDevices can therefore run before
    // Create, and both then share the same one.
    if (m_factory) return true;
    return SUCCEEDED(CreateFactory(&m_factory)) && m_factory;
}

bool RenderDevice::ProbeAdapter(Adapter* adapter, uint32_t& featureLevel)
{
    (void)adapter; // the layer has one adapter: its device is the one probed
    // Zeroed first, so a failed probe leaves level 0, which is below the minimum the callers
    // accept. The null arguments mean that no device or context is handed back; only the feature
    // level is wanted.
    featureLevel = 0;
    return SUCCEEDED(CreateDevice(nullptr, nullptr, &featureLevel, nullptr));
}

// Returns an index into the list, or -1 when it is empty. The requested name comes first, then a
// discrete adapter, then entry 0. With three names of which the second is discrete and the third
// is requested, the answer is 2; without a request it is 1. A request that matches nothing falls
// through to the other rules.
int32_t RenderDevice::ChooseAdapter(const std::vector<std::string>& lowerCaseDescriptions,
                                    const std::string& requestedName)
{
    int32_t requested = -1, discrete = -1;
    for (size_t i = 0; i < lowerCaseDescriptions.size(); ++i) {
        const std::string& name = lowerCaseDescriptions[i];
        // No break here: among equal names the last one wins, whereas the test for a discrete
        // adapter keeps the first.
        if (!requestedName.empty() && Core::CompareNoCase(requestedName, name) == 0) requested = int32_t(i);
        if (discrete < 0 && IsDiscreteAdapter(name)) discrete = int32_t(i);
    }
    if (requested >= 0) return requested;
    if (discrete >= 0) return discrete;
    return lowerCaseDescriptions.empty() ? -1 : 0;
}

// Appends to the caller's list without emptying it. False means only that no factory could be
// made; a machine without a suitable adapter gives true and adds nothing.
bool RenderDevice::EnumDevices(DynamicArray<Core::AdapterInfo>& adapters, bool)
{
    TESS_LOG(0, kRenderDeviceSource, "") << "RenderDevice.EnumDevices";
    if (!EnsureFactory()) return false;
    int32_t accepted = 0;
    for (uint32_t i = 0;; ++i) {
        Adapter* adapter = nullptr;
        // A null adapter also ends the loop, so an error other than "not found" cannot keep it
        // running for ever.
        if (m_factory->EnumAdapters1(i, &adapter) == DXGI_ERROR_NOT_FOUND || !adapter) break;
        AdapterDesc desc;
        adapter->GetDesc1(&desc);
        uint32_t level = 0;
        const std::string description = DescriptionText(desc);
        if (!ProbeAdapter(adapter, level) || level < kFeatureLevel11_0 || description == kBasicRenderDriver) {
            adapter->Release();
            continue;
        }
        Core::AdapterInfo info;
        info.m_name = description;
        info.m_description = description;
        // Counts accepted adapters, not enumerated ones: if adapter 0 is turned down, adapter 1 is
        // listed with index 0. The outputs below keep their enumeration index.
        info.m_index = accepted++;
        for (uint32_t j = 0;; ++j) {
            Output* output = nullptr;
            if (adapter->EnumOutputs(j, &output) == DXGI_ERROR_NOT_FOUND || !output) break;
            OutputDesc outputDesc;
            output->GetDesc(&outputDesc);
            Core::OutputInfo outputInfo;
            outputInfo.m_name = OutputName(outputDesc);
            outputInfo.m_index = int32_t(j);
            outputInfo.m_left = outputDesc.DesktopCoordinates.left;
            outputInfo.m_top = outputDesc.DesktopCoordinates.top;
            outputInfo.m_right = outputDesc.DesktopCoordinates.right;
            outputInfo.m_bottom = outputDesc.DesktopCoordinates.bottom;
            info.m_outputs.PushBack(outputInfo);
            output->Release();
        }
        adapters.PushBack(info);
        adapter->Release();
    }
    return true;
}

// Has to run on the main thread with at least one list entry. The order is fixed: adapter, device,
// swap chains, device objects, frame targets, fullscreen, since each step uses what the earlier
// ones made.
bool RenderDevice::Create(const Core::RenderDeviceSettings& settings, const std::vector<Core::Window*>& windows)
{
    TESS_CHECK_MAIN_THREAD();
    TESS_GUARD_FALSE(!windows.empty(), Error, kRenderDeviceSource, "windows.size()", "invalid window");
    m_adapterName.clear();
    if (!EnsureFactory()) return false;

    m_settings = settings;
    for (Core::Window* window : m_windows) window->Release();
    m_windows.SetCount(0);
    // Null entries are left out, so m_windows can be shorter than the list given. Each window kept
    // holds one reference, which the next Create or Close gives back.
    for (Core::Window* window : windows) {
        if (!window) continue;
        window->AddRef();
        m_windows.PushBack(window);
    }

    TESS_LOG(0, kRenderDeviceSource, "") << "Adapters:";
    // The two lists grow together, so the index ChooseAdapter returns for a name is also the index
    // of its adapter.
    std::vector<Core::Ref<Adapter>> capable;
    std::vector<std::string> names;
    for (uint32_t i = 0;; ++i) {
        Core::Ref<Adapter> adapter;
        if (m_factory->EnumAdapters1(i, adapter.Put()) == DXGI_ERROR_NOT_FOUND || !adapter) break;
        AdapterDesc desc;
        adapter->GetDesc1(&desc);
        const std::string lower = Core::ToLower(DescriptionText(desc));
        uint32_t level = 0;
        // The name is tested first, which spares the software driver a probe. An adapter that is
        // passed over is let go by its Ref at the end of the turn.
        if (lower == "microsoft basic render driver" || !ProbeAdapter(adapter, level) || level < kFeatureLevel11_0)
            continue;
        TESS_LOG(0, kRenderDeviceSource, "") << "Found adapter: " << lower;
        capable.push_back(std::move(adapter));
        names.push_back(lower);
    }
    const int32_t choice = ChooseAdapter(names, m_settings.m_adapterName);
    Core::Ref<Adapter> chosen = choice >= 0 ? capable[size_t(choice)] : nullptr;
    // Drops the references to the adapters that were not chosen; the chosen one is held by its own
    // Ref.
    capable.clear();
    TESS_GUARD_FALSE(chosen, Warning, kRenderDeviceSource, "", "No DX11-compatible DirectX device found.");

    TESS_LOG(0, kRenderDeviceSource, "") << "Creating DirectX device.";
    AdapterDesc chosenDesc;
    chosen->GetDesc1(&chosenDesc);
    m_adapterName = DescriptionText(chosenDesc);
    TESS_LOG(0, kRenderDeviceSource, "") << "Using adapter: " << Core::ToLower(m_adapterName);

    uint32_t level = 0;
    // Probed once more while the previous device and context are still in place: they are released
    // only after both checks have passed.
    if (!ProbeAdapter(chosen, level)) {
        TESS_LOG(1, kRenderDeviceSource, "") << "Unable to get DirectX feature level.";
        TESS_LOG(2, kRenderDeviceSource, "false") << "unable to create device";
        return false;
    }
    if (level < kFeatureLevel11_0) {
        TESS_LOG(1, kRenderDeviceSource, "") << "Device does not support DirectX11. Unable to continue.";
        TESS_LOG(2, kRenderDeviceSource, "false") << "DirectX11 device required.";
        return false;
    }

    // A sample count of 0 is taken as 1, because the swap chain description needs at least one
    // sample.
    if (m_settings.m_sampleCount == 0) m_settings.m_sampleCount = 1;
    const uint32_t width = ClampSize(m_settings.m_width, kMinSize, kMaxSize);
    const uint32_t height = ClampSize(m_settings.m_height, kMinSize, kMaxSize);
    // The description outlives this call. CreateSwapChains reuses it for each window, Reset reads
    // its buffer count and format, and ReleaseHMD goes back to its width and height.
    m_swapChainDesc = SwapChainDesc{};
    m_swapChainDesc.BufferDesc.Width = width;
    m_swapChainDesc.BufferDesc.Height = height;
    m_swapChainDesc.BufferDesc.Format = FORMAT_R8G8B8A8_UNORM;
    m_swapChainDesc.SampleDesc.Count = m_settings.m_sampleCount;
    m_swapChainDesc.SampleDesc.Quality = 0;
    m_swapChainDesc.BufferUsage = USAGE_RENDER_TARGET_OUTPUT;
    m_swapChainDesc.BufferCount = 4;
    m_swapChainDesc.OutputWindow = SurfaceOf(m_windows.GetCount() ? m_windows[0] : nullptr);
    m_swapChainDesc.Windowed = true;
    m_swapChainDesc.SwapEffect = 0;
    m_swapChainDesc.Flags = 0;

    // A device made on the first window's surface presents there; without a
    // surface it is headless.
    DeviceCreateParams params;
    params.Window = m_swapChainDesc.OutputWindow;
    SafeRelease(m_context);
    SafeRelease(m_device);
    uint32_t createdLevel = 0;
    HRESULT hr = CreateDevice(&params, &m_device, &createdLevel, &m_context);
    TESS_GUARD_FALSE(SUCCEEDED(hr), Warning, kRenderDeviceSource, "", "Unable to create DirectX device.");

    // The result of CreateDevice goes in as the starting value, so that when all windows are
    // headless, and no swap chain is made, success comes back unchanged.
    hr = CreateSwapChains(chosen, hr);
    chosen.Reset();
    TESS_GUARD_FALSE(hr == S_OK && m_device && m_context, Error, kRenderDeviceSource, "false", "Unable to create D3D11 Device.");

    m_featureLevel = createdLevel;
    // The build's start's first dispatches: their programs' code is made
    // ahead on the linking contexts.
    m_device->SetFirstDispatchOrder(m_shaderCache->ReadFirstDispatches(m_device->GetDriverTag()));
    m_viewport = Viewport{0.0f, 0.0f, float(width), float(height), 0.0f, 1.0f};
    m_context->RSSetViewports(1, &m_viewport);

    // Needs the device and context set above, and has to come before EnsureFrameTargets, which
    // takes its targets from the cache made here.
    CreateDeviceObjects();
    m_timestampCounter = 0;
    EnsureFrameTargets(width, height);

    // Left to the end, when the device is complete. The windows change first and their swap chains
    // follow; extra windows are passed over.
    if (m_settings.m_fullscreen) {
        for (Core::Window* window : m_windows) window->SetFullscreen(true);
        for (Core::BaseSwapChain* swapChain : m_swapChains)
            if (!swapChain->IsExtraWindow()) static_cast<SwapChain*>(swapChain)->SetFullscreen(true);
    }

    TESS_LOG(0, kRenderDeviceSource, "") << "Renderdevice creation completed successfully.";
    return true;
}

// Works on a device made elsewhere, with a fixed size of 1024 x 768. It makes no swap chains and
// no frame targets, so BeginFrame has something to push only after an external target is set or
// frame targets are made.
bool RenderDevice::CreateFromDevice(Device* device, Context* context)
{
    TESS_CHECK_MAIN_THREAD();
    m_featureLevel = kFeatureLevel11_0;
    m_settings.m_width = 1024;
    m_settings.m_height = 768;
    AssignRef(m_device, device);
    AssignRef(m_context, context);
    m_viewport = Viewport{0.0f, 0.0f, 1024.0f, 768.0f, 0.0f, 1.0f};
    CreateDeviceObjects();
    m_timestampCounter = 0;
    return true;
}

// Pairs window j with output j. The returned result is the incoming one or that of the last
// output's GetDesc; a swap chain that cannot be made is logged and left out without changing it.
HRESULT RenderDevice::CreateSwapChains(Adapter* adapter, HRESULT result)
{
    const int32_t count = m_windows.GetCount();
    for (int32_t j = 0; j < count; ++j) {
        Core::Window* window = m_windows[j];
        void* surface = SurfaceOf(window);
        if (!surface) continue; // a headless window has nothing to present to
        uint32_t outputIndex = uint32_t(j);
        // A single window can ask for an output by name. If no output has that name, the window
        // keeps output 0.
        if (count == 1 && !m_settings.m_outputName.empty()) {
            for (uint32_t k = 0;; ++k) {
                Output* candidate = nullptr;
                if (adapter->EnumOutputs(k, &candidate) == DXGI_ERROR_NOT_FOUND || !candidate) break;
                OutputDesc desc;
                candidate->GetDesc(&desc);
                if (OutputName(desc) == m_settings.m_outputName) outputIndex = k;
                candidate->Release();
            }
        }
        Output* output = nullptr;
        adapter->EnumOutputs(outputIndex, &output);
        // The first window gets a swap chain even without an output; a later one needs an output
        // of its own. With three windows and two outputs, the third is left without a swap chain.
        if (j > 0 && !output) continue;
        // The shared description is changed in place, so after the loop it names the surface of
        // the last window handled.
        m_swapChainDesc.BufferUsage |= USAGE_SHADER_INPUT;
        m_swapChainDesc.OutputWindow = surface;
        if (output) {
            OutputDesc desc;
            result = output->GetDesc(&desc);
            // Tells the window where its output begins on the desktop, which is where it goes when
            // made fullscreen.
            window->SetFullscreenPosition(desc.DesktopCoordinates.left, desc.DesktopCoordinates.top);
        }
        TESS_LOG(0, kRenderDeviceSource, "") << "Creating Swap Chain : " << m_swapChainDesc.BufferDesc.Width << " x "
                                 << m_swapChainDesc.BufferDesc.Height;
        auto* swapChain = new SwapChain();
        Platform::Gpu::SwapChain* platformSwapChain = nullptr;
        const HRESULT created = m_factory->CreateSwapChain(m_device, &m_swapChainDesc, &platformSwapChain);
        if (SUCCEEDED(created) && platformSwapChain) {
            TESS_LOG(0, kRenderDeviceSource, "") << "Swap Chain creation successful";
            // Attach has to come before ResetStep, which fetches the back buffer from the attached
            // swap chain. Only a chain with a back buffer enters the list.
            swapChain->Attach(platformSwapChain, m_swapChainDesc, window, output);
            if (swapChain->ResetStep() && swapChain->GetBackBuffer()) {
                const RenderTarget* backBuffer = swapChain->GetBackBuffer();
                swapChain->SetViewport(
                    Viewport{0.0f, 0.0f, float(backBuffer->GetWidth()), float(backBuffer->GetHeight()), 0.0f, 1.0f});
                m_swapChains.PushBack(swapChain);
            } else {
                swapChain->Release();
            }
        } else {
            TESS_LOG(1, kRenderDeviceSource, "") << "Swap Chain creation failed: " << int32_t(created);
            swapChain->Release();
        }
        SafeRelease(output);
    }
    return result;
}

// Used by both ways of creating a device. Each helper is released before its replacement is made,
// so the method can run again on a new device without leaking the old set.
void RenderDevice::CreateDeviceObjects()
{
    ReleaseRenderTargetCache();
    m_renderTargetCache = new RenderTargetCache();
    ReleaseDrawers();
    // The statistics' font is made when they are first drawn (DrawStatistics).
    m_quadDrawer = new DrawTexturedQuad();
    m_quadDrawer->Create();
    m_drawContext = new DrawContext();
    m_drawContext->Create();
    // Empties both query rings as well, so the two loops at the end overwrite only null pointers.
    ReleaseTimers();
    m_gpuTimer = new GPUTimer();
    delete m_ncamHandler;
    m_ncamHandler = new NCAMHandler();
    delete m_realsenseStreamerHandler;
    m_realsenseStreamerHandler = new Realsense2StreamerHandler();
    delete m_ndiHandler;
    m_ndiHandler = new NDIHandler();
    // A handler that cannot start is dropped at once. BeginFrame and EndFrame test for null, and
    // GetNDIHandler passes that null on.
    if (!m_ndiHandler->Initialise()) {
        delete m_ndiHandler;
        m_ndiHandler = nullptr;
    }
    for (TimeStampQuery*& timeStamp : m_frameTimeStamps) {
        timeStamp = new TimeStampQuery();
        timeStamp->Create();
    }
    for (Query*& end : m_frameEnds) {
        end = new Query();
        end->Create(Platform::Gpu::QUERY_EVENT);
    }
}

// Also the mark that device objects are gone: with m_quadDrawer null, DrawStatistics answers false
// and the frame drawing methods do nothing.
void RenderDevice::ReleaseDrawers()
{
    delete m_screenCapture;
    m_screenCapture = nullptr;
    SafeRelease(m_bitmapText);
    SafeRelease(m_quadDrawer);
    SafeRelease(m_drawContext);
}

Core::BaseDrawContext* RenderDevice::GetDrawContext() { return m_drawContext; }

void RenderDevice::ReleaseTimers()
{
    for (TimeStampQuery*& timeStamp : m_frameTimeStamps) SafeRelease(timeStamp);
    for (Query*& end : m_frameEnds) SafeRelease(end);
    delete m_gpuTimer;
    m_gpuTimer = nullptr;
}

bool RenderDevice::GetProfilerCapture(Core::ProfilerCapture& capture)
{
    // The caller's capture is left untouched when profiling is off or no timer exists.
    if (!m_gpuTimer || !m_gpuTimer->IsProfiling()) return false;
    capture.CopyFrom(m_gpuTimer->GetCapture());
    return true;
}

void RenderDevice::SetProfilingEnabled(bool enabled)
{
    if (m_gpuTimer) m_gpuTimer->SetProfiling(enabled);
}

bool RenderDevice::IsProfilingEnabled() { return m_gpuTimer && m_gpuTimer->IsProfiling(); }

// Binds straight to the context and leaves the target stack as it is. Checks come before binding,
// so a refused call keeps the earlier targets. A count of 0 with a depth stencil binds depth
// alone.
bool RenderDevice::SetRenderTargets(RenderTarget* const* targets, uint32_t count, DepthStencil* depthStencil,
                                    bool readOnlyDepth)
{
    TESS_CHECK_MAIN_THREAD();
    if (count > RenderTargetStack::kMaxTargets) {
        TESS_LOG(1, kRenderDeviceSource, "") << "Error: number of render targets exceeds max simultaneous render target count.";
        return false;
    }
    // Starts as nulls, so a null target leaves an empty slot and those after it keep their slot
    // numbers.
    RenderTargetView* views[RenderTargetStack::kMaxTargets] = {};
    const RenderTarget* first = count ? targets[0] : nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        const RenderTarget* target = targets[i];
        if (!target) continue;
        // Sizes are compared with slot 0. When slot 0 is null there is nothing to compare with,
        // and neither the other targets nor the depth stencil are checked.
        if (i > 0 && first && (target->GetWidth() != first->GetWidth() || target->GetHeight() != first->GetHeight())) {
            TESS_LOG(1, kRenderDeviceSource, "") << "Error: render targets have mismatched sizes.";
            return false;
        }
        views[i] = target->GetView();
    }
    if (depthStencil && count != 0 && first &&
        (depthStencil->GetWidth() != first->GetWidth() || depthStencil->GetHeight() != first->GetHeight())) {
        TESS_LOG(1, kRenderDeviceSource, "") << "Error: depth stencil has mismatched size with render targets.";
        return false;
    }
    DepthStencilView* depthView = nullptr;
    // In Direct3D 11 a read-only view lets depth be tested while shaders read the same texture;
    // the ordinary view is the one for writing depth.
    if (depthStencil) depthView = readOnlyDepth ? depthStencil->GetReadOnlyView() : depthStencil->GetView();
    if (Context* context = GetGpuContext()) context->OMSetRenderTargets(count, count ? views : nullptr, depthView);
    return true;
}

bool RenderDevice::PushRenderTargets(RenderTarget* const* targets, uint32_t count, DepthStencil* depthStencil,
                                     bool readOnlyDepth)
{
    TESS_CHECK_MAIN_THREAD();
    // Each successful push needs a matching PopRenderTargets, as BeginFrame and EndFrame or
    // PushBackBuffer and its callers do.
    return m_renderTargetStack.Push(targets, count, depthStencil, readOnlyDepth);
}

bool RenderDevice::PopRenderTargets() { return m_renderTargetStack.Pop(); }

void RenderDevice::ReleaseRenderTargetCache()
{
    // The frame targets are locked entries of the cache, so they are handed back while the cache
    // still exists.
    ReleaseFrameTargets();
    if (m_renderTargetCache) m_renderTargetCache->Release();
    m_renderTargetCache = nullptr;
}

// Tells the listeners first and releases the back buffers last. A listener that answers false
// stops the walk, leaving the others untold and the back buffers in place.
bool RenderDevice::OnLostDevice()
{
    TESS_CHECK_MAIN_THREAD();
    TESS_LOG(0, kRenderDeviceSource, "") << "OnLostDevice";
    // Walks backwards because a listener may leave the list during its callback. If five listeners
    // shrink to two after the call for index 4, indices 3 and 2 are skipped and the walk goes on
    // at 1.
    for (size_t i = m_listeners.size(); i-- > 0;) {
        if (i >= m_listeners.size()) continue;
        if (!m_listeners[i]->OnLostDevice()) return false;
    }
    for (Core::BaseSwapChain* swapChain : m_swapChains) static_cast<SwapChain*>(swapChain)->ReleaseBackBuffer();
    return true;
}

bool RenderDevice::OnResetDevice()
{
    TESS_CHECK_MAIN_THREAD();
    TESS_LOG(0, kRenderDeviceSource, "") << "OnResetDevice";
    // Runs forwards, the opposite of OnLostDevice, so the listeners added first are restored
    // first. The back buffers are fetched again only after all of them agreed.
    for (size_t i = 0; i < m_listeners.size(); ++i)
        if (!m_listeners[i]->OnResetDevice()) return false;
    for (Core::BaseSwapChain* swapChain : m_swapChains)
        if (!static_cast<SwapChain*>(swapChain)->ResetStep()) return false;
    // Starts the stamp ring anew, so UpdateGPUFrameRate waits for seven fresh stamps and does not
    // measure across the reset.
    m_timestampCounter = 0;
    return true;
}

// Lets go of device resources, switches the windows, switches the swap chains and takes the
// resources back. The back buffers have to be free while a swap chain changes mode.
bool RenderDevice::ToggleFullscreen()
{
    TESS_CHECK_MAIN_THREAD();
    TESS_LOG(0, kRenderDeviceSource, "") << "toggle fullscreen";
    if (!OnLostDevice()) {
        TESS_LOG(2, kRenderDeviceSource, "false") << "unable to release device resources";
        return false;
    }
    // The first window decides for all of them, so windows in mixed states end up alike. Without
    // windows the old state counts as windowed.
    const bool oldState = m_windows.GetCount() > 0 && m_windows[0]->IsFullscreen();
    const bool newState = !oldState;
    auto switchWindows = [this](bool state) {
        for (Core::Window* window : m_windows) {
            window->SetFullscreen(state);
            // A window that left fullscreen, or could not enter it, is put back in the middle of
            // its parent.
            if (!window->IsFullscreen()) window->CentreOnParent();
        }
    };
    switchWindows(newState);
    HRESULT failure = S_OK;
    // A failure does not end the loop: the remaining swap chains are still switched, and the last
    // failing result is the one kept.
    for (Core::BaseSwapChain* base : m_swapChains) {
        auto* swapChain = static_cast<SwapChain*>(base);
        if (base->IsExtraWindow() || !swapChain->GetSwapChain()) continue;
        const HRESULT hr = swapChain->SetFullscreen(newState);
        if (FAILED(hr)) failure = hr;
    }
    if (FAILED(failure)) {
        TESS_LOG(0, kRenderDeviceSource, "") << "unable to reset device";
        // After a failed switch the resources are restored so that drawing can go on. The windows
        // return to their old state only if that worked, and the answer is false in both cases.
        if (!OnResetDevice())
            TESS_LOG(0, kRenderDeviceSource, "") << "unable to reset device resources";
        else
            switchWindows(oldState);
        return false;
    }
    if (OnResetDevice()) return true;
    TESS_LOG(2, kRenderDeviceSource, "false") << "unable to reset device resources";
    return false;
}

void RenderDevice::ReleaseSwapChains()
{
    for (Core::BaseSwapChain* swapChain : m_swapChains) swapChain->Release();
    m_swapChains.SetCount(0);
}

void RenderDevice::ReleaseResources()
{
    // Unbinding everything and flushing makes the context drop its hold on bound objects, so the
    // releases below can free them.
    if (m_context) {
        TESS_LOG(0, kRenderDeviceSource, "") << "Clearing Device Context";
        m_context->ClearState();
        m_context->Flush();
    }
    ReleaseReadback();
    SafeRelease(m_savedRenderTargetView);
    SafeRelease(m_savedDepthStencilView);
    ReleaseExternalRenderTarget();
    ReleaseTimers();
    ReleaseDirectShowHandler();
    ReleaseMediaFoundationHandler();
    // Released directly rather than through ReleaseHMD, which would go on to Reset the frame
    // targets and swap chains that are about to be freed.
    if (m_hmd) {
        m_hmd->Release();
        m_hmd = nullptr;
    }
    ReleaseRenderTargetCache();
    ReleaseDrawers();
    delete m_textureSharing;
    m_textureSharing = nullptr;
    ReleaseDeviceHandlers();
    ReleaseSwapChains();
}

// Runs twice when the destructor calls ReleaseResources and then Close. Every pointer is null
// after the first pass, so the second does nothing.
void RenderDevice::ReleaseDeviceHandlers()
{
    delete m_ncamHandler;
    m_ncamHandler = nullptr;
    delete m_realsenseStreamerHandler;
    m_realsenseStreamerHandler = nullptr;
    ReleaseKinectHandler();
    ReleaseKinect2Handler();
    ReleaseRealsenseHandler();
}

// Targets are unlocked in the cache, not released, since the cache owns them. The pointers are
// cleared even without a cache, so none is left dangling.
void RenderDevice::ReleaseFrameTargets()
{
    if (m_renderTargetCache) {
        if (m_frameRenderTarget) m_renderTargetCache->UnlockRenderTarget(m_frameRenderTarget);
        if (m_resolveRenderTarget) m_renderTargetCache->UnlockRenderTarget(m_resolveRenderTarget);
        if (m_frameDepthStencil)
            m_renderTargetCache->UnlockCacheEntry(m_renderTargetCache->GetDepthStencilList(), m_frameDepthStencil);
        if (m_tempDepthStencil)
            m_renderTargetCache->UnlockCacheEntry(m_renderTargetCache->GetDepthStencilList(), m_tempDepthStencil);
    }
    m_tempDepthStencil = nullptr;
    m_frameRenderTarget = nullptr;
    m_resolveRenderTarget = nullptr;
    m_frameDepthStencil = nullptr;
}

// Fills only the missing targets and does not resize: an existing target keeps its size whatever
// is passed. ResizeFrameTargets therefore drops those of the wrong size before calling this.
void RenderDevice::EnsureFrameTargets(uint32_t width, uint32_t height)
{
    if (!m_renderTargetCache) {
        TESS_LOG(2, kRenderDeviceSource, "m_renderTargetCache") << "";
        return;
    }
    const int32_t w = int32_t(width), h = int32_t(height);
    if (!m_frameRenderTarget) m_frameRenderTarget = m_renderTargetCache->GetRenderTarget(w, h, FORMAT_R8G8B8A8_UNORM, 1);
    if (!m_frameDepthStencil)
        m_frameDepthStencil = m_renderTargetCache->GetDepthStencil(w, h, FORMAT_D24_UNORM_S8_UINT, 1);
    // The resolve target serves a multisampled frame only.
    if (!m_resolveRenderTarget && m_frameRenderTarget && m_frameRenderTarget->GetSampleCount() > 1)
        m_resolveRenderTarget = m_renderTargetCache->GetRenderTarget(w, h, FORMAT_R8G8B8A8_UNORM, 1);
}

// Gives a texture that can be sampled. For a multisampled frame that is the resolve target, which
// EndFrame fills, so a reader in the middle of a frame sees the frame before.
RenderTarget* RenderDevice::GetFrameRenderTarget()
{
    if (!m_instance || !m_instance->m_frameRenderTarget) return nullptr;
    if (m_instance->m_frameRenderTarget->GetSampleCount() > 1) return m_instance->m_resolveRenderTarget;
    return m_instance->m_frameRenderTarget;
}

// Ends everything made on the device, the device last. Pointers are nulled as they go, so
// resources already released by the destructor are passed over.
void RenderDevice::Close()
{
    TESS_CHECK_MAIN_THREAD();
    TESS_LOG(0, kRenderDeviceSource, "") << "RenderDevice.Close";
    // Compiles still in the background end first, so that the cache's
    // record counts what the run compiled.
    if (m_device) ShaderCache::FinishBackgroundCompiles();
    // The shader cache's use, and the programs other contexts linked ahead.
    if (m_device) {
        const uint32_t ahead = m_device->GetPrelinkedCount(), prepared = m_device->GetPreparedCount(),
                       draws = m_device->GetPreparedDrawCount();
        const uint32_t shared = m_device->GetSharedShaderCount();
        const uint32_t later = m_device->GetLeftToBindCount(), atBind = m_device->GetLinkedAtBindCount();
        TESS_LOG(0, kRenderDeviceSource, "")
            << m_shaderCache->Describe()
            << (shared ? "; " + std::to_string(shared) + " shaders were made from the blob of one alive and share it"
                       : "")
            << (ahead ? "; " + std::to_string(ahead) + " GL programs were linked ahead on other OpenGL contexts" : "")
            << (prepared ? "; " + std::to_string(prepared) + " compute programs had their code made there" : "")
            << (draws ? "; " + std::to_string(draws) + " pairs of programs had their first draw's code made there" : "")
            << (later ? "; " + std::to_string(later) + " shaders had their GL program's link left to their first bind, " +
                                std::to_string(atBind) + " of them bound"
                      : "");
        // The dispatches come first and the unbound texts after them. Create reads this list back
        // on the next start and hands it to the device as the order of preparation, so the order
        // matters.
        std::vector<Platform::Gpu::DispatchRecord> start = m_device->GetFirstDispatches();
        const std::vector<Platform::Gpu::DispatchRecord> unbound = m_device->GetUnboundTexts();
        start.insert(start.end(), unbound.begin(), unbound.end());
        m_shaderCache->WriteFirstDispatches(start, m_device->GetDriverTag());
    }
    // Direct3D 11 expects a swap chain to be windowed before it is released, so this comes well
    // ahead of ReleaseSwapChains.
    for (Core::BaseSwapChain* swapChain : m_swapChains) static_cast<SwapChain*>(swapChain)->SetFullscreen(false);
    ReleaseDirectShowHandler();
    ReleaseMediaFoundationHandler();
    if (m_hmd) {
        TESS_LOG(0, kRenderDeviceSource, "") << "Releasing Oculus Rift";
        m_hmd->Release();
        m_hmd = nullptr;
    }
    if (m_context) {
        TESS_LOG(0, kRenderDeviceSource, "") << "Clearing Device Context";
        m_context->ClearState();
        m_context->Flush();
    }
    // The cached render targets, the drawers' effects, the read-back copy,
    // the saved target views and the frame timers' queries hold objects of
    // the device: they go before it.
    ReleaseRenderTargetCache();
    ReleaseDrawers();
    delete m_ndiHandler; // its texture sets belong to the device
    m_ndiHandler = nullptr;
    ReleaseDeviceHandlers();
    ReleaseReadback();
    ReleaseExternalRenderTarget();
    SafeRelease(m_savedRenderTargetView);
    SafeRelease(m_savedDepthStencilView);
    ReleaseTimers();
    TESS_LOG(0, kRenderDeviceSource, "") << "Releasing Device Context";
    // The context goes first, then the swap chains and the factory; the device they were made with
    // is the last to be released.
    SafeRelease(m_context);
    TESS_LOG(0, kRenderDeviceSource, "") << "Releasing Swap Chains";
    ReleaseSwapChains();
    TESS_LOG(0, kRenderDeviceSource, "") << "Releasing Factory";
    SafeRelease(m_factory);
    TESS_LOG(0, kRenderDeviceSource, "") << "Releasing D3D";
    SafeRelease(m_device);
    TESS_LOG(0, kRenderDeviceSource, "") << "Deleting DirectShow Handler";
    delete m_directShowHandler;
    m_directShowHandler = nullptr;
    delete m_mediaFoundationHandler;
    m_mediaFoundationHandler = nullptr;
    TESS_LOG(0, kRenderDeviceSource, "") << "Destroying Render Windows";
    // The windows go after the swap chains, which present to their surfaces.
    for (Core::Window* window : m_windows) window->Release();
    m_windows.SetCount(0);
    TESS_LOG(0, kRenderDeviceSource, "") << "RenderDevice.Close Completed.";
}

// The camera handlers are made on request, once, and started; without a
// camera runtime they report the cameras as not available.
template <class Handler>
static bool EnsureHandler(Handler*& handler)
{
    // Initialise runs once, with the first request. The answer is true even if no camera is there,
    // and later calls return the same handler untouched.
    if (!handler) {
        handler = new Handler();
        handler->Initialise();
    }
    return true;
}

template <class Handler>
static bool DeleteHandler(Handler*& handler)
{
    // The pointer comes in by reference, so the member itself is cleared. Deleting null is
    // allowed, which makes a repeated release harmless.
    delete handler;
    handler = nullptr;
    return true;
}

bool RenderDevice::CreateKinectHandler() { return EnsureHandler(m_kinectHandler); }
bool RenderDevice::ReleaseKinectHandler() { return DeleteHandler(m_kinectHandler); }
bool RenderDevice::CreateKinect2Handler() { return EnsureHandler(m_kinect2Handler); }
bool RenderDevice::ReleaseKinect2Handler() { return DeleteHandler(m_kinect2Handler); }
Core::PerceptionNeuronManager* RenderDevice::GetPerceptionNeuronManager() { return m_perceptionNeuronManager; }
Core::EnlivenManager* RenderDevice::GetEnlivenManager() { return m_enlivenManager; }
bool RenderDevice::CreateRealsenseHandler() { return EnsureHandler(m_realsenseHandler); }
bool RenderDevice::ReleaseRealsenseHandler() { return DeleteHandler(m_realsenseHandler); }

int32_t RenderDevice::GetDeviceType() { return 2; }

TessarineVideo::DirectShowHandler* RenderDevice::GetDirectShowHandler() { return m_directShowHandler; }
TessarineVideo::MediaFoundationHandler* RenderDevice::GetMediaFoundationHandler() { return m_mediaFoundationHandler; }

// Only one capture handler exists at a time: making one releases the other.
TessarineVideo::DirectShowHandler* RenderDevice::CreateDirectShowHandler()
{
    ReleaseMediaFoundationHandler();
    if (!m_directShowHandler) m_directShowHandler = new DirectShowHandler();
    return m_directShowHandler;
}

TessarineVideo::MediaFoundationHandler* RenderDevice::CreateMediaFoundationHandler()
{
    ReleaseDirectShowHandler();
    if (!m_mediaFoundationHandler) m_mediaFoundationHandler = new MediaFoundationHandler();
    return m_mediaFoundationHandler;
}

void RenderDevice::ReleaseDirectShowHandler()
{
    if (!m_directShowHandler) return;
    TESS_LOG(0, kRenderDeviceSource, "") << "Releasing DirectShow";
    m_directShowHandler->Release();
    delete m_directShowHandler;
    m_directShowHandler = nullptr;
}

void RenderDevice::ReleaseMediaFoundationHandler()
{
    if (!m_mediaFoundationHandler) return;
    TESS_LOG(0, kRenderDeviceSource, "") << "Releasing MediaFoundation";
    m_mediaFoundationHandler->Release();
    delete m_mediaFoundationHandler;
    m_mediaFoundationHandler = nullptr;
}

Core::BaseHMD* RenderDevice::MakeHMD(int32_t kind)
{
    // Only kinds 0 and 1 exist; CreateHMD reports the null given for another kind as error 3.
    if (kind == 0) return new OculusRift();
    if (kind == 1) return new OpenVR();
    return nullptr;
}

// Returns 0 on success, 1 when the headset cannot be initialised, 2 when it cannot be connected
// and 3 for an unknown kind. A headset that is already there also gives 0, whatever kind is asked
// for.
int32_t RenderDevice::CreateHMD(int32_t kind)
{
    if (m_hmd) return 0;
    // The cast keeps a null pointer null, so the test below still catches an unknown kind.
    auto* hmd = static_cast<BaseHMD*>(MakeHMD(kind));
    if (!hmd) return 3;
    if (!hmd->Initialise()) {
        hmd->Release();
        return 1;
    }
    if (!hmd->Connect()) {
        hmd->Release();
        return 2;
    }
    // Stored only after both steps succeeded, and before the resize, because ResizeFrameTargets
    // takes its size from m_hmd.
    m_hmd = hmd;
    ResizeFrameTargets(hmd->GetRenderTargetWidth(), hmd->GetRenderTargetHeight());
    SetViewportRect(0, 0, hmd->GetRenderTargetWidth(), hmd->GetRenderTargetHeight());
    return 0;
}

// Answers true when no headset is there, so it can be called at any time. The kind passed in is
// not looked at.
bool RenderDevice::ReleaseHMD(int32_t)
{
    if (!m_hmd) return true;
    static_cast<BaseHMD*>(m_hmd)->Shutdown();
    m_hmd->Release();
    // Has to be null before Reset, which would otherwise size the frame targets for the headset
    // again instead of the size the device was created with.
    m_hmd = nullptr;
    Reset(m_swapChainDesc.BufferDesc.Width, m_swapChainDesc.BufferDesc.Height, nullptr);
    return true;
}

Core::BaseHMD* RenderDevice::GetHMD() { return m_hmd; }

Core::NDIHandler* RenderDevice::GetNDIHandler() { return m_ndiHandler; }

// An existing object is deleted when keep is false, even if create is true, and otherwise stays.
// With none there, either flag makes one. So keep false and create true, called twice, makes the
// object and then deletes it.
void RenderDevice::SetTextureSharing(uint32_t, bool keep, bool create)
{
    if (m_textureSharing) {
        if (!keep) {
            delete m_textureSharing;
            m_textureSharing = nullptr;
        }
    } else if (keep || create) {
        m_textureSharing = new TextureSharing();
    }
}

bool RenderDevice::IsTextureSharingEnabled() { return m_textureSharing != nullptr; }
bool RenderDevice::IsTextureSharingAvailable() { return m_textureSharing != nullptr; }

bool RenderDevice::IsDeviceLost() { return m_deviceLost; }

void RenderDevice::SetViewportRect(uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    // Only the stored rectangle changes: the depth range is kept and nothing is sent to the
    // context until a later call sets m_viewport there.
    m_viewport.TopLeftX = float(x);
    m_viewport.TopLeftY = float(y);
    m_viewport.Width = float(width);
    m_viewport.Height = float(height);
}

void RenderDevice::GetViewportRect(uint32_t& x, uint32_t& y, uint32_t& width, uint32_t& height)
{
    // Converting to integers cuts off fractions, so a width of 640.9 is reported as 640.
    x = uint32_t(m_viewport.TopLeftX);
    y = uint32_t(m_viewport.TopLeftY);
    width = uint32_t(m_viewport.Width);
    height = uint32_t(m_viewport.Height);
}

// ---------------------------------------------------------------- frames

namespace {

// The non-negative remainder of a signed counter.
uint32_t RingSlot(int32_t counter, uint32_t size)
{
    // The % of C++ takes the sign of the counter: with a size of 8, -3 gives -3, which becomes
    // slot 5, and 11 gives slot 3.
    const int32_t slot = counter % int32_t(size);
    return uint32_t(slot < 0 ? slot + int32_t(size) : slot);
}

} // namespace

// Called at the start and at the end of a frame, so stamps come in pairs. The counter moves on
// even if the slot holds no query, which keeps the pairs in step.
void RenderDevice::IssueFrameTimeStamp()
{
    if (TimeStampQuery* stamp = m_frameTimeStamps[RingSlot(m_timestampCounter, kFrameTimeStamps)]) stamp->Issue();
    ++m_timestampCounter;
}

// Opens a frame: cleans up after the last one, binds and clears the targets, then brings captures,
// trackers and other inputs up to date before drawing starts. A frame left open is logged, and the
// new one starts all the same.
bool RenderDevice::BeginFrame()
{
    TESS_CHECK_MAIN_THREAD();
    if (m_inFrame) TESS_LOG(1, kRenderDeviceSource, "") << "Already began frame.";
    m_inFrame = 1;
    if (m_renderTargetCache) m_renderTargetCache->EndFrame();
    // Skipped with an external target, as in EndFrame, so the ring never holds half a pair from
    // such frames.
    if (!m_externalRenderTarget) IssueFrameTimeStamp();
    if (m_gpuTimer) m_gpuTimer->BeginFrame();
    // Tracked cameras: one record for every reader of this frame.
    if (Core::NCAMManager* ncam = Core::NCAMManager::GetManager()) ncam->LatchFrame();
    // EndFrame normally hands this depth stencil back. One still held here comes from a frame that
    // was not ended, and unlocking it returns it to the cache.
    if (m_tempDepthStencil && m_renderTargetCache)
        m_renderTargetCache->UnlockCacheEntry(m_renderTargetCache->GetDepthStencilList(), m_tempDepthStencil);
    m_tempDepthStencil = nullptr;

    if (m_externalRenderTarget) {
        RenderTarget* target = m_externalRenderTarget;
        // An external target brings no depth, so one of the same size and sample count is borrowed
        // from the cache for this frame. Only the depth is cleared: the colour belongs to the
        // target's owner.
        if (m_renderTargetCache)
            m_tempDepthStencil =
                m_renderTargetCache->GetDepthStencil(int32_t(target->GetWidth()), int32_t(target->GetHeight()),
                                                     FORMAT_D24_UNORM_S8_UINT, target->GetSampleCount());
        if (m_tempDepthStencil && m_context)
            m_context->ClearDepthStencilView(m_tempDepthStencil->GetView(), CLEAR_DEPTH | CLEAR_STENCIL, 1.0f, 0);
        // The entry is filled by hand so that its viewport covers the whole target, and Apply then
        // binds it.
        RenderTargetStack::Entry entry;
        entry.Set(&target, m_tempDepthStencil, 1, false);
        entry.m_viewport = Viewport{0.0f, 0.0f, float(target->GetWidth()), float(target->GetHeight()), 0.0f, 1.0f};
        m_renderTargetStack.Push(entry);
        m_renderTargetStack.Apply();
    } else if (m_frameRenderTarget && m_frameDepthStencil) {
        PushRenderTargets(&m_frameRenderTarget, 1, m_frameDepthStencil, false);
        // The frame starts as transparent black with depth at 1, the far end of the range.
        const float transparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        m_renderTargetStack.Clear(transparent, 1.0f);
    }
    if (m_directShowHandler && m_directShowHandler->GetFilter()) m_directShowHandler->GetFilter()->Upload();
    if (m_mediaFoundationHandler && m_mediaFoundationHandler->GetDeviceCaptureTexture())
        m_mediaFoundationHandler->GetDeviceCaptureTexture()->Upload();
    if (m_kinect2Handler) m_kinect2Handler->UpdateBodies();
    if (m_hmd) m_hmd->Update();
    if (m_ncamHandler) m_ncamHandler->Update();
    if (m_ndiHandler) m_ndiHandler->UpdateReceivers();
    if (Core::NatNetManager* natNet = Core::NatNetManager::m_instance; natNet && natNet->IsInitialised()) natNet->Update();
    if (m_perceptionNeuronManager) m_perceptionNeuronManager->Update();
    if (m_enlivenManager) m_enlivenManager->Update();
    return true;
}

// Closes what BeginFrame opened. The branches test the same pointers, so an external target must
// not be set or cleared in between, or the wrong entry would be popped.
bool RenderDevice::EndFrame()
{
    TESS_CHECK_MAIN_THREAD();
    if (m_deviceLost) return false;
    if (!m_inFrame) TESS_LOG(1, kRenderDeviceSource, "") << "Not began frame.";
    if (m_externalRenderTarget) {
        PopRenderTargets();
        if (m_tempDepthStencil && m_renderTargetCache)
            m_renderTargetCache->UnlockCacheEntry(m_renderTargetCache->GetDepthStencilList(), m_tempDepthStencil);
        m_tempDepthStencil = nullptr;
    } else if (m_frameRenderTarget && m_frameDepthStencil) {
        PopRenderTargets();
        // Resolved after the pop and before the sender below and Present read it. The
        // single-sample copy is what GetFrameTexture returns for such a frame.
        if (m_frameRenderTarget->GetSampleCount() > 1 && m_resolveRenderTarget && m_context &&
            m_resolveRenderTarget->GetTexture() && m_frameRenderTarget->GetTexture())
            m_context->ResolveSubresource(m_resolveRenderTarget->GetTexture()->GetTexture(), 0,
                                          m_frameRenderTarget->GetTexture()->GetTexture(), 0,
                                          m_frameRenderTarget->GetFormat());
    }
    if (m_ndiHandler && m_ndiHandler->IsSenderEnabled()) {
        // Sends what was really drawn: the external target as it is, otherwise the frame, and its
        // resolved copy when the frame is multisampled.
        RenderTarget* output = m_externalRenderTarget ? m_externalRenderTarget : m_frameRenderTarget;
        if (output && output->GetSampleCount() > 1 && !m_externalRenderTarget) output = m_resolveRenderTarget;
        m_ndiHandler->SendFrame(output);
    }
    if (!m_externalRenderTarget) IssueFrameTimeStamp();
    // Comes after the closing time stamp, so that the event query marks the end of all the frame's
    // work.
    BoundQueuedFrames();
    if (m_context) {
        m_context->GSSetShader(nullptr);
        m_context->VSSetShader(nullptr);
        m_context->PSSetShader(nullptr);
        m_context->CSSetShader(nullptr);
        m_context->HSSetShader(nullptr);
        m_context->DSSetShader(nullptr);
        // Nothing stays bound after a frame. Code that draws between frames, such as the quads in
        // Present, has to bind what it needs.
        m_context->ClearState();
    }
    if (m_gpuTimer) m_gpuTimer->EndFrame();
    BroadcastEndFrame();
    m_inFrame = 0;
    return true;
}

// As a swap chain's present does, the end of a frame waits while the GPU
// still has more than kMaxQueuedFrames frames to draw, the oldest first. A
// software rasterizer otherwise takes frame after frame until its queue of
// passes is full, with the memory of every queued pass, and then makes each
// new pass wait for the rasterization of one far older.
void RenderDevice::BoundQueuedFrames()
{
    // The ring is as long as the limit, so the slot about to be reused holds the query ended that
    // many frames ago. With a limit of 3, frame 5 uses slot 2, which frame 2 ended; waiting on it
    // leaves at most 3 frames queued.
    Query* end = m_frameEnds[m_frameEndCounter % kMaxQueuedFrames];
    ++m_frameEndCounter;
    if (!end) return;
    if (end->IsPending()) end->Wait();
    end->End();
}

RenderTarget* RenderDevice::GetFrameTexture() const
{
    // The members' counterpart of GetFrameRenderTarget. Without a frame target the resolve target
    // is returned, which may be null too, so callers test the result.
    if (!m_frameRenderTarget) return m_resolveRenderTarget;
    if (m_frameRenderTarget->GetSampleCount() > 1) return m_resolveRenderTarget;
    return m_frameRenderTarget;
}

// Gives the size of the frame's quad as a share of the target. A mode other than 1 or 2, without
// keepAspect, leaves the scales as passed, which stretches the frame over the target.
void RenderDevice::ComputeFitScale(int32_t fitMode, bool keepAspect, float frameWidth, float frameHeight,
                                   float targetWidth, float targetHeight, float scaleX, float scaleY, float& sx,
                                   float& sy)
{
    sx = scaleX;
    sy = scaleY;
    // A size of zero or less, as from a collapsed window, keeps the plain scales and avoids a
    // division by zero.
    if (frameWidth <= 0.0f || frameHeight <= 0.0f || targetWidth <= 0.0f || targetHeight <= 0.0f) return;
    if (keepAspect || fitMode == 1) {
        // v compares the two aspect ratios. A 1920 x 1080 frame on a 1024 x 768 target gives
        // 1.333, so sy becomes 0.75 and bars stay above and below. A 1024 x 768 frame on 1920 x
        // 1080 gives 0.75, which narrows sx.
        const float v = (frameWidth / frameHeight) / (targetWidth / targetHeight);
        if (v < 1.0f)
            sx = scaleX * v;
        else
            sy = scaleY / v;
    } else if (fitMode == 2) {
        // One frame pixel per target pixel: a 960 x 540 frame on a 1920 x 1080 target gets 0.5 in
        // both directions before the caller's scale.
        sx = frameWidth / targetWidth * scaleX;
        sy = frameHeight / targetHeight * scaleY;
    }
}

// Turns pixel rectangles into fractions with the vertical axis turned round, so the top row
// becomes 1. On a 3840 x 2160 frame, the source 0, 0 to 1920, 1080 becomes 0, 1, 0.5, 0.5. The
// sizes must not be zero; PresentFeeds checks the display's before calling.
void RenderDevice::ComputeFeedRects(const Core::OutputFeed& feed, float frameWidth, float frameHeight,
                                    float displayWidth, float displayHeight, float source[4], float destination[4])
{
    source[0] = feed.m_srcLeft / frameWidth;
    source[1] = 1.0f - feed.m_srcTop / frameHeight;
    source[2] = feed.m_srcRight / frameWidth;
    source[3] = 1.0f - feed.m_srcBottom / frameHeight;
    destination[0] = feed.m_destLeft / displayWidth;
    destination[1] = 1.0f - feed.m_destTop / displayHeight;
    destination[2] = feed.m_destRight / displayWidth;
    destination[3] = 1.0f - feed.m_destBottom / displayHeight;
}

// Clears to opaque black before binding, so parts the quad does not cover show as black bars. The
// caller has to pop the entry pushed here.
void RenderDevice::PushBackBuffer(RenderTarget* backBuffer)
{
    backBuffer->Clear(0.0f, 0.0f, 0.0f, 1.0f);
    PushRenderTargets(&backBuffer, 1, nullptr, false);
    m_renderTargetStack.SetViewport(Viewport{0.0f, 0.0f, float(backBuffer->GetWidth()),
                                             float(backBuffer->GetHeight()), m_viewport.MinDepth,
                                             m_viewport.MaxDepth});
}

bool RenderDevice::PresentSwapChains()
{
    const uint32_t syncInterval = m_settings.m_vsync ? 1u : 0u;
    for (Core::BaseSwapChain* swapChain : m_swapChains) {
        // Extra windows are shown by their users, not as part of the frame.
        if (swapChain->IsExtraWindow()) continue;
        if (!swapChain->Present(syncInterval)) {
            // Set once a present fails. From then on EndFrame, Present and PresentFeeds answer
            // false at once, and the remaining windows are not presented either.
            m_deviceLost = true;
            return false;
        }
    }
    return true;
}

// Draws the finished frame into every main window and shows it; to be called after EndFrame, which
// resolves a multisampled frame. Without a frame the drawing is skipped, but the swap chains are
// still presented.
bool RenderDevice::Present()
{
    TESS_CHECK_MAIN_THREAD();
    if (m_deviceLost) return false;
    RenderTarget* frame = GetFrameTexture();
    // The headset gets the frame before the windows do, at full size and without the output scale
    // and offset.
    if (frame && m_hmd) static_cast<BaseHMD*>(m_hmd)->SubmitFrame(frame->GetTexture());
    if (frame) {
        for (Core::BaseSwapChain* base : m_swapChains) {
            auto* swapChain = static_cast<SwapChain*>(base);
            RenderTarget* backBuffer = swapChain->GetBackBuffer();
            if (base->IsExtraWindow() || !swapChain->GetSwapChain() || !backBuffer) continue;
            PushBackBuffer(backBuffer);
            float sx = 1.0f, sy = 1.0f;
            // While a headset is in use, the aspect ratio is kept whatever the fit mode, since the
            // frame then has the headset's shape and not the window's.
            ComputeFitScale(m_outputFitMode, m_hmd != nullptr, float(frame->GetWidth()), float(frame->GetHeight()),
                            float(backBuffer->GetWidth()), float(backBuffer->GetHeight()), m_outputScaleX,
                            m_outputScaleY, sx, sy);
            DrawFrameQuad(frame, sx, sy, m_outputOffsetX, m_outputOffsetY);
            PopRenderTargets();
        }
    }
    return PresentSwapChains();
}

// Shows chosen parts of the frame on each display. With fit mode 0, or without displays, feeds or
// a frame target, it does exactly what Present does.
bool RenderDevice::PresentFeeds(Core::OutputFeedManager* feeds)
{
    TESS_CHECK_MAIN_THREAD();
    if (m_deviceLost) return false;
    if (!m_frameRenderTarget || !feeds || m_outputFitMode == 0 || feeds->GetDisplays().GetCount() == 0 ||
        feeds->GetFeeds().GetCount() == 0)
        return Present();
    RenderTarget* frame = GetFrameTexture();
    if (!frame) return Present();
    const float frameWidth = float(frame->GetWidth()), frameHeight = float(frame->GetHeight());
    // Counts only main windows that have a back buffer, because a skipped one does not reach the
    // increment. The n-th such window shows display n.
    uint32_t index = 0;
    for (Core::BaseSwapChain* base : m_swapChains) {
        auto* swapChain = static_cast<SwapChain*>(base);
        RenderTarget* backBuffer = swapChain->GetBackBuffer();
        if (base->IsExtraWindow() || !swapChain->GetSwapChain() || !backBuffer) continue;
        PushBackBuffer(backBuffer);
        if (index < uint32_t(feeds->GetDisplays().GetCount())) {
            const Core::OutputDisplay* display = feeds->GetDisplays()[int32_t(index)];
            // The right and bottom edges serve as the display's size, so feed destinations are
            // measured from a corner at 0, 0.
            const float displayWidth = float(display->m_right), displayHeight = float(display->m_bottom);
            // A display without a size shows nothing rather than dividing by zero.
            if (displayWidth > 0.0f && displayHeight > 0.0f) {
                for (const Core::OutputFeed* feed : feeds->GetFeeds()) {
                    // Feeds are drawn in list order, so where two overlap on a display the later
                    // one is on top.
                    if (feed->m_displayIndex != int32_t(index)) continue;
                    float source[4], destination[4];
                    ComputeFeedRects(*feed, frameWidth, frameHeight, displayWidth, displayHeight, source,
                                     destination);
                    DrawFrameRect(frame, source, destination);
                }
            }
        }
        PopRenderTargets();
        // The back buffer's viewport was set for this window alone; the stored one is put back
        // before the next.
        if (m_context) m_context->RSSetViewports(1, &m_viewport);
        ++index;
    }
    return PresentSwapChains();
}

void RenderDevice::DrawFrameQuad(RenderTarget* frame, float sx, float sy, float ox, float oy)
{
    // Without a drawer the back buffer keeps the black it was cleared to.
    if (!m_quadDrawer) return;
    m_quadDrawer->DrawQuad(frame->GetTexture(), Core::Vector2(sx, sy), Core::Vector2(ox, oy), false,
                           Core::Colour(0.0f, 0.0f, 0.0f, 1.0f));
}

void RenderDevice::DrawFrameRect(RenderTarget* frame, const float source[4], const float destination[4])
{
    if (!m_quadDrawer) return;
    m_quadDrawer->DrawSourceRect(frame->GetTexture(), Core::Vector4(source[0], source[1], source[2], source[3]),
                                 Core::Vector4(destination[0], destination[1], destination[2], destination[3]), 0);
}

// Two sizes are at work. The frame targets follow the requested size, while the swap chain buffers
// follow the window when m_sizeFromWindow is set. With 1920 x 1080 requested and a 1280 x 720
// window, the frame is drawn large and Present scales it down.
bool RenderDevice::Reset(uint32_t width, uint32_t height, Platform::NativeWindow* window)
{
    TESS_CHECK_MAIN_THREAD();
    int64_t workWidth = width, workHeight = height;
    if (window && m_settings.m_sizeFromWindow) {
        int32_t x = 0, y = 0, w = 0, h = 0;
        window->GetBounds(x, y, w, h);
        // Bounds can come out negative. Widening to 64 bits before the sign changes keeps even the
        // smallest 32-bit value from overflowing.
        workWidth = w < 0 ? -int64_t(w) : w;
        workHeight = h < 0 ? -int64_t(h) : h;
    }
    // A size of zero, as a minimised window can have, is turned down before anything is changed,
    // so the old targets stay usable.
    if (workWidth == 0 || workHeight == 0) {
        TESS_LOG(0, kRenderDeviceSource, "") << "Reset of D3D11 Device to size " << workWidth << " x " << workHeight
                                 << " requested, ignored.";
        return false;
    }
    m_settings.m_width = ClampSize(width, kMinSize, kMaxSize);
    m_settings.m_height = ClampSize(height, kMinSize, kMaxSize);
    const uint32_t bufferWidth = uint32_t(std::clamp<int64_t>(workWidth, kMinSize, kMaxSize));
    const uint32_t bufferHeight = uint32_t(std::clamp<int64_t>(workHeight, kMinSize, kMaxSize));
    TESS_LOG(0, kRenderDeviceSource, "") << "Resetting D3D11 Device to size " << bufferWidth << " x " << bufferHeight;

    uint32_t frameWidth = m_settings.m_width, frameHeight = m_settings.m_height;
    // A headset sets the frame size itself; the requested size then reaches only the settings.
    if (m_hmd) {
        frameWidth = static_cast<BaseHMD*>(m_hmd)->GetRenderTargetWidth();
        frameHeight = static_cast<BaseHMD*>(m_hmd)->GetRenderTargetHeight();
    }
    ResizeFrameTargets(frameWidth, frameHeight);
    // ResizeBuffers needs the back buffers unbound from the context, so its state is cleared
    // first.
    if (m_context) m_context->ClearState();

    bool result = true;
    for (Core::BaseSwapChain* base : m_swapChains) {
        auto* swapChain = static_cast<SwapChain*>(base);
        if (base->IsExtraWindow() || !swapChain->GetSwapChain()) continue;
        const HRESULT hr = swapChain->GetSwapChain()->ResizeBuffers(
            m_swapChainDesc.BufferCount, bufferWidth, bufferHeight, m_swapChainDesc.BufferDesc.Format, 0);
        // A failing swap chain makes the answer false, but the others are still resized.
        if (hr != S_OK) {
            TESS_LOG(0, kRenderDeviceSource, "") << "unable to reset d3d-device";
            result = false;
        }
    }
    SetViewportRect(0, 0, frameWidth, frameHeight);
    return result;
}

void RenderDevice::ResizeFrameTargets(uint32_t width, uint32_t height)
{
    // With a headset the arguments are ignored, so every caller ends up with the size the headset
    // asks for.
    if (m_hmd) {
        width = static_cast<BaseHMD*>(m_hmd)->GetRenderTargetWidth();
        height = static_cast<BaseHMD*>(m_hmd)->GetRenderTargetHeight();
    }
    // Noted before anything is dropped: targets are made again only if there were some, so a
    // device running without frame targets does not gain them through a resize.
    const bool hadTargets = m_frameDepthStencil != nullptr;
    if (m_renderTargetCache) {
        // A target that already has the right size is kept, which makes a resize to the same size
        // cheap.
        auto differs = [&](uint32_t w, uint32_t h) { return w != width || h != height; };
        if (m_frameRenderTarget && differs(m_frameRenderTarget->GetWidth(), m_frameRenderTarget->GetHeight())) {
            m_renderTargetCache->UnlockRenderTarget(m_frameRenderTarget);
            m_frameRenderTarget = nullptr;
        }
        if (m_resolveRenderTarget &&
            differs(m_resolveRenderTarget->GetWidth(), m_resolveRenderTarget->GetHeight())) {
            m_renderTargetCache->UnlockRenderTarget(m_resolveRenderTarget);
            m_resolveRenderTarget = nullptr;
        }
        if (m_frameDepthStencil && differs(m_frameDepthStencil->GetWidth(), m_frameDepthStencil->GetHeight())) {
            m_renderTargetCache->UnlockCacheEntry(m_renderTargetCache->GetDepthStencilList(), m_frameDepthStencil);
            m_frameDepthStencil = nullptr;
        }
    }
    if (hadTargets) EnsureFrameTargets(width, height);
}

// Swaps the frame's colour target in the middle of a frame. It is refused outside a frame, with an
// external target, or while other targets are pushed on top, because the pop below must remove the
// frame's own entry.
bool RenderDevice::ReplaceFrameRenderTarget(RenderTarget* target)
{
    RenderDevice* device = m_instance;
    if (!device || !device->m_frameRenderTarget || !device->m_renderTargetCache || device->m_externalRenderTarget)
        return false;
    const RenderTargetStack::Entry* top = device->m_renderTargetStack.GetTop();
    if (!top || top->m_count == 0 || top->m_renderTargets[0] != device->m_frameRenderTarget) return false;
    device->m_renderTargetCache->UnlockRenderTarget(device->m_frameRenderTarget);
    // From here the new target is treated like one from the cache: ReleaseFrameTargets and
    // ResizeFrameTargets later unlock it there.
    device->m_frameRenderTarget = target;
    // A multisampled target needs a resolve target, which the single-sample frame did without. The
    // other targets exist already and are left as they are.
    if (target && target->GetSampleCount() > 1) device->EnsureFrameTargets(target->GetWidth(), target->GetHeight());
    // The stack still holds the old target, so its entry is popped and pushed again with the new
    // one. The depth stencil stays the same, so the sizes have to match.
    device->PopRenderTargets();
    device->PushRenderTargets(&device->m_frameRenderTarget, 1, device->m_frameDepthStencil, false);
    return true;
}

void RenderDevice::ReleaseExternalRenderTarget()
{
    if (m_externalRenderTarget) m_externalRenderTarget->Release();
    m_externalRenderTarget = nullptr;
}

// Slot 0 becomes the external target and takes effect with the next BeginFrame. Higher slots are
// changed on the context at once and are lost when its state is cleared.
bool RenderDevice::BindRenderTarget(RenderTarget* target, uint32_t index)
{
    TESS_CHECK_MAIN_THREAD();
    if (index >= RenderTargetStack::kMaxTargets) {
        TESS_LOG(1, kRenderDeviceSource, "index < kMaxTargets") << "render-target slot out of range: " << index;
        return false;
    }
    if (index == 0) {
        if (target == m_externalRenderTarget) return true;
        // The new reference is taken before the old target is released; AdoptExternalRenderTarget
        // keeps it without adding another.
        if (target) target->AddRef();
        ReleaseExternalRenderTarget();
        if (target) AdoptExternalRenderTarget(target);
        return true;
    }
    if (!m_context) return true;
    RenderTargetView* views[RenderTargetStack::kMaxTargets] = {};
    DepthStencilView* depth = nullptr;
    // In Direct3D 11 this call adds a reference to each view it returns. That is why the replaced
    // view is released, the new one gets a reference, and the loop at the end can release them all
    // alike.
    m_context->OMGetRenderTargets(RenderTargetStack::kMaxTargets, views, &depth);
    SafeRelease(views[index]);
    views[index] = target ? target->GetView() : nullptr;
    if (views[index]) views[index]->AddRef();
    uint32_t count = 0;
    // The count is the highest used slot plus one, not the number of views: views in slots 0 and 3
    // give 4, with empty slots in between.
    for (uint32_t i = 0; i < RenderTargetStack::kMaxTargets; ++i)
        if (views[i]) count = i + 1;
    m_context->OMSetRenderTargets(count, count ? views : nullptr, depth);
    for (RenderTargetView*& view : views) SafeRelease(view);
    SafeRelease(depth);
    return true;
}

// Makes a target from a texture, a view or both, and uses it for the frames that follow. Passing
// neither goes back to the device's own frame targets.
bool RenderDevice::SetExternalRenderTarget(Texture2D* texture, RenderTargetView* view)
{
    TESS_CHECK_MAIN_THREAD();
    if (!texture && !view) {
        ReleaseExternalRenderTarget();
        return true;
    }
    if (m_externalRenderTarget) {
        // What was given is compared: the texture, the view, or both.
        const Texture* current = m_externalRenderTarget->GetTexture();
        const bool sameTexture = !texture || (current && current->GetTexture() == texture);
        const bool sameView = !view || m_externalRenderTarget->GetView() == view;
        if (sameTexture && sameView) return true;
    }
    ReleaseExternalRenderTarget();
    auto* target = new RenderTarget();
    bool created = false;
    if (view) {
        // The view's own texture describes it when no texture is given.
        Resource* viewed = view->GetResourceNoRef();
        Texture2D* described = texture;
        if (!described && viewed && viewed->GetType() == RESOURCE_DIMENSION_TEXTURE2D)
            described = static_cast<Texture2D*>(viewed);
        // Stays zeroed when the view does not look at a 2D texture and none was given, so the
        // target is then made from the view alone.
        Texture2DDesc desc{};
        if (described) described->GetDesc(&desc);
        created = target->Create(view, desc);
    } else {
        texture->AddRef();
        created = target->Create(texture);
    }
    // The earlier external target is already gone at this point, so after a failure frames are
    // drawn to the frame targets again.
    if (!created) {
        target->Release();
        return true;
    }
    AdoptExternalRenderTarget(target);
    return true;
}

// Takes over the caller's reference without adding one. The settings and the viewport's size
// follow the target; its origin and depth range are kept.
void RenderDevice::AdoptExternalRenderTarget(RenderTarget* target)
{
    m_externalRenderTarget = target;
    m_settings.m_width = target->GetWidth();
    m_settings.m_height = target->GetHeight();
    m_viewport.Width = float(target->GetWidth());
    m_viewport.Height = float(target->GetHeight());
}

// Remembers what the context has bound, for RestoreRenderTargets to put back. Only the first
// colour slot and the depth view are kept.
void RenderDevice::SaveRenderTargets()
{
    if (!m_context || !m_externalRenderTarget) return;
    // Views from an earlier save still hold references, so they are given back before being
    // overwritten.
    SafeRelease(m_savedRenderTargetView);
    SafeRelease(m_savedDepthStencilView);
    m_context->OMGetRenderTargets(1, &m_savedRenderTargetView, &m_savedDepthStencilView);
    m_context->RSSetViewports(1, &m_viewport);
}

void RenderDevice::RestoreRenderTargets()
{
    // The views have to be bound again before they are released, since the context then holds its
    // own references to them. Restoring also ends the use of the external target.
    if (m_context) m_context->OMSetRenderTargets(1, &m_savedRenderTargetView, m_savedDepthStencilView);
    SafeRelease(m_savedRenderTargetView);
    SafeRelease(m_savedDepthStencilView);
    ReleaseExternalRenderTarget();
}

void RenderDevice::Flush()
{
    TESS_CHECK_MAIN_THREAD();
    if (m_context) m_context->Flush();
}

void RenderDevice::FlushRenderTargetCache()
{
    if (m_renderTargetCache) m_renderTargetCache->Flush();
}

void RenderDevice::TrimRenderTargetCache(int32_t budget)
{
    // A budget of -1 means no limit and leaves the cache as it is.
    if (budget != -1 && m_renderTargetCache) m_renderTargetCache->TrimToBudget(uint32_t(budget) * 1024u);
}

uint64_t RenderDevice::GetRenderTargetCacheMemory()
{
    return m_renderTargetCache ? m_renderTargetCache->GetMemoryUsed() : 0;
}

void RenderDevice::ClearTarget(const Core::Colour& colour)
{
    TESS_CHECK_MAIN_THREAD();
    // Does nothing while no targets are pushed. Only colour slot 0 is cleared; depth and the other
    // slots keep their contents.
    if (m_renderTargetStack.GetCount() == 0) return;
    if (RenderTarget* target = m_renderTargetStack.GetRenderTarget(0)) target->Clear(colour.ToARGB());
}


// ---------------------------------------------------------------- extra windows

Core::BaseSwapChain* RenderDevice::CreateSwapChain(Core::Window* window)
{
    // Makes a swap chain for a window outside the main set. It is answered with null, and nothing
    // is kept, if any step fails. The list holds the reference from its creation, and the user
    // ends it with RemoveSwapChain.
    TESS_CHECK_MAIN_THREAD();
    if (!m_factory || !m_device || !window) return nullptr;
    if (m_context) {
        m_context->ClearState();
        m_context->Flush();
    }
    // Widened to 64 bits before the sign is changed, because -2147483648 has no positive 32-bit
    // counterpart.
    auto absolute = [](int32_t v) { return uint32_t(v < 0 ? -int64_t(v) : v); };
    const uint32_t width = ClampSize(absolute(window->GetWidth()), SwapChain::kMinSize, SwapChain::kMaxSize);
    const uint32_t height = ClampSize(absolute(window->GetHeight()), SwapChain::kMinSize, SwapChain::kMaxSize);
    SwapChainDesc desc;
    desc.BufferDesc.Width = width;
    desc.BufferDesc.Height = height;
    desc.BufferDesc.Format = FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 4;
    desc.SampleDesc.Quality = 0;
    desc.BufferUsage = USAGE_RENDER_TARGET_OUTPUT | USAGE_SHADER_INPUT;
    desc.BufferCount = 3;
    desc.OutputWindow = SurfaceOf(window);
    desc.Windowed = true;
    desc.SwapEffect = 0;
    desc.Flags = 0;
    TESS_LOG(0, kRenderDeviceSource, "") << "Creating swap chain: " << width << " x " << height;
    Platform::Gpu::SwapChain* platformSwapChain = nullptr;
    const HRESULT hr = m_factory->CreateSwapChain(m_device, &desc, &platformSwapChain);
    TESS_LOG(0, kRenderDeviceSource, "") << "Swap chain create result: " << int32_t(hr);
    if (FAILED(hr) || !platformSwapChain) {
        TESS_LOG(1, kRenderDeviceSource, "") << "Failed to create swap chain.";
        return nullptr;
    }
    TESS_LOG(0, kRenderDeviceSource, "") << "Swap chain created.";
    auto* swapChain = new SwapChain();
    swapChain->Attach(platformSwapChain, desc, window, nullptr);
    // The mark keeps Present, Reset and the fullscreen switches away from this swap chain; its
    // user draws it between BeginFrameOnTarget and EndFrameOnTarget and presents it.
    swapChain->SetExtraWindow(true);
    if (!swapChain->ResetStep() || !swapChain->GetBackBuffer()) {
        TESS_LOG(1, kRenderDeviceSource, "") << "Failed to get back buffer for swap chain.";
        swapChain->Release();
        return nullptr;
    }
    TESS_LOG(0, kRenderDeviceSource, "") << "Swap chain back buffer created.";
    const RenderTarget* backBuffer = swapChain->GetBackBuffer();
    swapChain->SetViewport(
        Viewport{0.0f, 0.0f, float(backBuffer->GetWidth()), float(backBuffer->GetHeight()), 0.0f, 1.0f});
    m_swapChains.PushBack(swapChain);
    return swapChain;
}

void RenderDevice::RemoveSwapChain(Core::BaseSwapChain* swapChain)
{
    TESS_CHECK_MAIN_THREAD();
    // The back buffer may still be bound. Clearing the state and flushing drops the context's hold
    // before the swap chain is released.
    if (m_context) {
        m_context->ClearState();
        m_context->Flush();
    }
    for (int32_t i = 0; i < m_swapChains.GetCount(); ++i) {
        // A swap chain that is not in the list is left alone, so one already removed is not
        // released a second time.
        if (m_swapChains[i] != swapChain) continue;
        static_cast<SwapChain*>(swapChain)->SetFullscreen(false);
        swapChain->Release();
        // The later entries move up one place and keep their order, because PresentFeeds matches
        // windows to displays by position.
        for (int32_t j = i + 1; j < m_swapChains.GetCount(); ++j) m_swapChains[j - 1] = m_swapChains[j];
        m_swapChains.SetCount(m_swapChains.GetCount() - 1);
        return;
    }
}

// Opens a frame on an extra window's back buffer, without clearing it. It shares m_inFrame with
// BeginFrame, so the two cannot be nested. After a false answer EndFrameOnTarget must not be
// called, as it would pop an entry that belongs to someone else.
bool RenderDevice::BeginFrameOnTarget(Core::BaseSwapChain* base)
{
    TESS_CHECK_MAIN_THREAD();
    auto* swapChain = static_cast<SwapChain*>(base);
    if (!swapChain || !swapChain->GetSwapChain()) return false;
    if (m_inFrame) {
        TESS_LOG(1, kRenderDeviceSource, "") << "Already began frame";
        return false;
    }
    RenderTarget* backBuffer = swapChain->GetBackBuffer();
    if (!backBuffer) return false;
    PushRenderTargets(&backBuffer, 1, nullptr, false);
    m_renderTargetStack.SetViewport(Viewport{0.0f, 0.0f, float(backBuffer->GetWidth()),
                                             float(backBuffer->GetHeight()), m_viewport.MinDepth,
                                             m_viewport.MaxDepth});
    if (m_context) {
        // The scissor rectangle is widened to the whole buffer, since one left from another target
        // could cut the drawing off.
        const Rect scissor{0, 0, int32_t(backBuffer->GetWidth()), int32_t(backBuffer->GetHeight())};
        m_context->RSSetScissorRects(1, &scissor);
    }
    m_inFrame = 1;
    return true;
}

void RenderDevice::EndFrameOnTarget(Core::BaseSwapChain* base)
{
    auto* swapChain = static_cast<SwapChain*>(base);
    // The same conditions as at the start, so that a window which could not begin is not popped
    // here either. Presenting is left to the caller.
    if (!swapChain || !swapChain->GetSwapChain() || !swapChain->GetBackBuffer()) return;
    PopRenderTargets();
    m_inFrame = 0;
}

// ---------------------------------------------------------------- read-back

namespace {

// The image file format of a screenshot or thumbnail by the path's extension.
ImageFileFormat FormatForPath(const char* path, ImageFileFormat otherwise)
{
    // Only these exact spellings count, after lowering: "shot.PNG" is written as PNG, while
    // ".jpeg" and ".tiff" fall back to the caller's choice.
    const std::string extension = Core::ToLower(Core::GetExtension(path ? path : ""));
    if (extension == ".tga") return IFF_TGA;
    if (extension == ".tif") return IFF_TIFF;
    if (extension == ".jpg") return IFF_JPG;
    if (extension == ".png") return IFF_PNG;
    if (extension == ".bmp") return IFF_BMP;
    return otherwise;
}

// A CPU-readable copy of the frame's format.
Texture* MakeStagingCopy(uint32_t width, uint32_t height)
{
    Texture2DDesc desc{};
    desc.Width = width;
    desc.Height = height;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    // A staging texture cannot be drawn to or sampled, but the CPU can map it. The caller owns the
    // one reference of the texture returned.
    desc.Usage = USAGE_STAGING;
    desc.CPUAccessFlags = CPU_ACCESS_READ | CPU_ACCESS_WRITE;
    auto* texture = new Texture();
    if (texture->CreateFromDesc(desc, nullptr, 0, FORMAT_UNKNOWN)) return texture;
    texture->Release();
    return nullptr;
}

} // namespace

Texture* RenderDevice::MakeFrameStagingCopy(uint32_t width, uint32_t height)
{
    // The arguments matter only if there are no frame targets yet. The copy takes its size from
    // the target really in use, as CopyFrameInto demands equal sizes.
    EnsureFrameTargets(width, height);
    RenderTarget* sized = m_externalRenderTarget ? m_externalRenderTarget : m_frameRenderTarget;
    return sized ? MakeStagingCopy(sized->GetWidth(), sized->GetHeight()) : nullptr;
}

bool RenderDevice::CopyFrameInto(Texture* copy)
{
    // A multisampled frame is read through its resolve target, because CopyResource needs matching
    // sample counts.
    RenderTarget* source = m_externalRenderTarget ? m_externalRenderTarget : GetFrameTexture();
    // A frame of another size than the copy is not copied: the rows would
    // not line up.
    if (!copy || !source || !source->GetTexture() || !m_context || source->GetWidth() != copy->GetWidth() ||
        source->GetHeight() != copy->GetHeight())
        return false;
    m_context->CopyResource(copy->GetTexture(), source->GetTexture()->GetTexture());
    return true;
}

// Prepares a staging texture and a CPU buffer for reading frames back. The earlier pair is
// released first, so the call can be repeated after a change of size.
void RenderDevice::CreateReadback(uint32_t width, uint32_t height)
{
    ReleaseReadback();
    m_readbackTexture = MakeFrameStagingCopy(width, height);
    if (!m_readbackTexture) return;
    // Four bytes per pixel without padding, 8,294,400 bytes for 1920 x 1080. The closing brackets
    // zero the buffer, so it reads as black until the first frame arrives.
    m_readbackBuffer = new uint8_t[size_t(m_readbackTexture->GetWidth()) * m_readbackTexture->GetHeight() * 4]();
}

// Starts a copy and takes the pixels only if they are ready, without waiting for the GPU. True
// does not promise new pixels: the buffer may still hold an older frame until WaitForReadback has
// run.
bool RenderDevice::ReadbackFrame()
{
    if (!m_readbackTexture || !m_readbackBuffer || (!m_frameRenderTarget && !m_externalRenderTarget)) return false;
    if (CopyFrameInto(m_readbackTexture)) CopyReadbackRows(false);
    return true;
}

bool RenderDevice::WaitForReadback()
{
    if (!m_readbackTexture || !m_readbackBuffer) return false;
    return CopyReadbackRows(true);
}

bool RenderDevice::CopyReadbackRows(bool wait)
{
    void* data = nullptr;
    uint32_t pitch = 0;
    // Without waiting, the lock fails while the GPU is still copying, and the buffer keeps its
    // earlier contents.
    if (!m_readbackTexture->LockRead(0, &data, &pitch, wait)) return false;
    const size_t rowBytes = size_t(m_readbackTexture->GetWidth()) * 4;
    const auto* row = static_cast<const uint8_t*>(data);
    // Rows are copied one by one because the mapped pitch can be larger than the row. With 400
    // bytes per row and a pitch of 512, the 112 bytes between rows are left out.
    for (uint32_t y = 0; y < m_readbackTexture->GetHeight(); ++y, row += pitch)
        std::memcpy(m_readbackBuffer + y * rowBytes, row, rowBytes);
    m_readbackTexture->Unlock(0);
    return true;
}

void RenderDevice::ReleaseReadback()
{
    if (m_readbackTexture) m_readbackTexture->Release();
    m_readbackTexture = nullptr;
    delete[] m_readbackBuffer;
    m_readbackBuffer = nullptr;
}

bool RenderDevice::CreateScreenCapture(Platform::NativeWindow* window)
{
    // The capture object is kept for later calls and goes with the other drawers in
    // ReleaseDrawers.
    if (!m_screenCapture) m_screenCapture = new ScreenCapture();
    return m_screenCapture->Capture(window);
}

namespace {

// A staging copy of the frame written to a file whose format follows the
// extension.
bool SaveStagingCopy(Platform::Gpu::Context* context, Texture* copy, const char* path)
{
    const HRESULT hr = SaveTextureToFile(context, copy->GetTexture(), FormatForPath(path, IFF_DDS), path);
    if (FAILED(hr)) {
        TESS_LOG(1, kRenderDeviceSource, "") << "Unable to save screenshot: " << path;
        return false;
    }
    return true;
}

} // namespace

bool RenderDevice::SaveScreenshot(const char* path)
{
    // Writes the staging copy that ReadbackFrame filled, so CreateReadback and a read-back have to
    // come first. SaveFrame needs neither, as it makes a copy of its own.
    if (!m_readbackTexture || !m_context || !path) return false;
    return SaveStagingCopy(m_context, m_readbackTexture, path);
}

bool RenderDevice::SaveFrame(const char* path)
{
    if (!path || !m_context) return false;
    uint32_t x = 0, y = 0, width = 0, height = 0;
    GetViewportRect(x, y, width, height);
    Texture* copy = MakeFrameStagingCopy(width, height);
    if (!copy) return false;
    CopyFrameInto(copy);
    const bool saved = SaveStagingCopy(m_context, copy, path);
    copy->Release();
    return saved;
}

bool RenderDevice::SaveThumbnail(const char* path)
{
    if (!m_frameRenderTarget || !m_context || !path) return false;
    RenderTarget* source = GetFrameTexture();
    if (!source || !source->GetTexture()) return false;
    const uint32_t width = source->GetWidth(), height = source->GetHeight();
    // The thumbnail is cut from the middle of the frame, not scaled down. From 1920 x 1080 it
    // takes columns 832 to 1088 and rows 412 to 668. A frame narrower than 256 is taken at its
    // full width, and the same goes for its height.
    const uint32_t tw = std::min(width, 256u), th = std::min(height, 256u);
    Texture* thumbnail = MakeStagingCopy(tw, th);
    if (!thumbnail) return false;
    Box box;
    box.left = width / 2 - tw / 2;
    box.top = height / 2 - th / 2;
    box.front = 0;
    box.right = box.left + tw;
    box.bottom = box.top + th;
    box.back = 1;
    m_context->CopySubresourceRegion(thumbnail->GetTexture(), 0, 0, 0, 0, source->GetTexture()->GetTexture(), 0,
                                     &box);
    // An unknown extension gives a PNG here, whereas screenshots fall back to DDS.
    const HRESULT hr = SaveTextureToFile(m_context, thumbnail->GetTexture(), FormatForPath(path, IFF_PNG), path);
    thumbnail->Release();
    if (FAILED(hr)) {
        TESS_LOG(1, kRenderDeviceSource, "") << "Unable to save thumbnail: " << path;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- statistics

double RenderDevice::FrameRateOfSeconds(double seconds)
{
    // Written as a negated comparison so that NaN also gives 0. Above the threshold the rate is
    // capped: 0.016 seconds gives 62.5, and 0.0001 seconds would give 10,000 but returns 5,000.
    if (!(seconds > 1e-5)) return 0.0;
    return std::min(1.0 / seconds, 5000.0);
}

void RenderDevice::UpdateGPUFrameRate()
{
    // Looks several stamps back, where the GPU is likely to be done. Between frames the counter is
    // even: at 8, stamps 2 and 3 are compared, the start and end of the second frame. Fewer than
    // seven stamps give no measurement.
    if (m_timestampCounter < 7) return;
    TimeStampQuery* older = m_frameTimeStamps[RingSlot(m_timestampCounter - 6, kFrameTimeStamps)];
    TimeStampQuery* newer = m_frameTimeStamps[RingSlot(m_timestampCounter - 5, kFrameTimeStamps)];
    if (!older || !newer) return;
    older->Resolve();
    newer->Resolve();
    const uint64_t ticks = newer->GetTime() - older->GetTime();
    // No frequency means no measurement, not a division by zero.
    const double seconds = older->GetFrequency() ? double(ticks) / double(older->GetFrequency()) : 0.0;
    m_gpuFrameRate = FrameRateOfSeconds(seconds);
    // The ring keeps the latest rates, overwriting the oldest, for GetAverageFrameRate to average.
    m_frameRates[m_frameRateIndex] = m_gpuFrameRate;
    m_frameRateIndex = (m_frameRateIndex + 1) % kFrameRateRing;
}

double RenderDevice::GetAverageFrameRate()
{
    double sum = 0.0;
    for (double rate : m_frameRates) sum += rate;
    // The divisor is the whole ring, so slots not yet measured count with the value they started
    // with and the average needs a full round to settle.
    return sum / kFrameRateRing;
}

// The lower bound on the rate avoids a division by zero; with no measurement the result is 100,000
// seconds.
double RenderDevice::GetAverageFrameTime() { return 1.0 / std::max(GetAverageFrameRate(), 1e-5); }

// Reads the process's memory from Linux's own accounting. It returns 0 when the file cannot be
// opened or does not begin with two numbers.
uint64_t RenderDevice::GetWorkingSetBytes()
{
    // statm: total and resident pages first.
    FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file) return 0;
    unsigned long long total = 0, resident = 0;
    const int read = std::fscanf(file, "%llu %llu", &total, &resident);
    std::fclose(file);
    if (read != 2) return 0;
    const long pageSize = sysconf(_SC_PAGESIZE);
    // The second number counts resident pages, so 25,600 pages of 4,096 bytes make 104,857,600
    // bytes. If the page size is unknown, 4,096 is used.
    return uint64_t(resident) * uint64_t(pageSize > 0 ? pageSize : 4096);
}

// Finds a line height and a text size that suit the viewport's shape. For 1920 x 1080, f is 0.731,
// which gives a step of about 0.041 and a size factor of about 1.64. Sizes of zero or less count
// as 1, so nothing is divided by zero.
void RenderDevice::StatisticsLayout(float viewportWidth, float viewportHeight, float& lineStep, float& sizeFactor)
{
    const float w = viewportWidth > 0.0f ? viewportWidth : 1.0f;
    const float h = viewportHeight > 0.0f ? viewportHeight : 1.0f;
    const float f = std::min(h * 1.3f / w, w * 1.3f / h);
    lineStep = 0.03f / f;
    sizeFactor = 0.03f / (48.0f / w) * (1.0f / f);
}

// The capture counters: frames captured, taken by the application and sent
// to the GPU; captured - sent were dropped, taken - sent showed an old frame.
std::vector<std::string> RenderDevice::GetCaptureStatistics() const
{
    std::vector<std::string> result;
    auto line = [&](const char* text) { result.emplace_back(text); };
    auto lines = [&](const char* system, uint32_t captured, uint32_t asked, uint32_t sent) {
        char text[256];
        std::snprintf(text, sizeof(text), "%s: Captured: %d frames; App: %d frames; Sent to GPU: %d frames", system,
                      int32_t(captured), int32_t(asked), int32_t(sent));
        line(text);
        // The subtraction is done unsigned and then read as signed, so 10 frames asked for and 12
        // sent shows as -2, not as a huge number.
        std::snprintf(text, sizeof(text), "%s: Captured but dropped: %d frames; App got old frame: %d frames", system,
                      int32_t(captured - sent), int32_t(asked - sent));
        line(text);
    };
    if (m_directShowHandler && m_directShowHandler->GetFilter()) {
        const TextureTransformVideoFilter* filter = m_directShowHandler->GetDeviceFilter();
        lines("DirectShow", filter->GetFramesCaptured(), filter->GetFramesAsked(), filter->GetFramesSent());
    }
    if (m_mediaFoundationHandler && m_mediaFoundationHandler->GetCaptureTexture()) {
        const MediaFoundationCaptureTexture* texture = m_mediaFoundationHandler->GetDeviceCaptureTexture();
        lines("MediaFoundation", texture->GetFramesCaptured(), texture->GetFramesAsked(), texture->GetFramesSent());
    }
    return result;
}

bool RenderDevice::DrawStatistics(const char** extraLines, uint32_t lineCount)
{
    // Made with the first statistics drawn, not with the device: a run that
    // never shows them neither loads a font nor compiles the text's effect
    // (some 10 ms of the device's start on a software rasteriser). It goes with
    // the device's other drawers, whose presence says the device objects are
    // made.
    if (!m_quadDrawer) return false;
    if (!m_bitmapText) {
        m_bitmapText = new BitmapText();
        m_bitmapText->Create("Segoe UI", 18);
    }
    const double mean = GetAverageFrameRate();
    // Bounded like GetAverageFrameTime, so a rate of 0 prints a very long frame time and not
    // infinity.
    const double milliseconds = 1000.0 / std::max(mean, 1e-5);
    const int32_t mainMemory = int32_t(GetWorkingSetBytes() >> 20);
    const int32_t videoMemory = int32_t(GetRenderTargetCacheMemory() >> 10);
    float lineStep = 0.0f, sizeFactor = 0.0f;
    StatisticsLayout(m_viewport.Width, m_viewport.Height, lineStep, sizeFactor);
    const float colour[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    // Positions run from -1 to 1 with y upwards: the text starts near the top left corner, and
    // each line moves y down by one step.
    float y = 0.9f;
    auto line = [&](const std::string& text) {
        m_bitmapText->AddText(text.c_str(), -0.95f, y, colour, sizeFactor);
        y -= lineStep;
    };
    char text[256];
    std::snprintf(text, sizeof(text), "GPU Frames per second: %.1f   ( %.1f milliseconds )", mean, milliseconds);
    line(text);
    std::snprintf(text, sizeof(text), "Main Memory used: %d mb", mainMemory);
    line(text);
    std::snprintf(text, sizeof(text), "VRAM used: %d mb", videoMemory);
    line(text);
    std::snprintf(text, sizeof(text), "Viewport resolution: %d x %d", int32_t(m_settings.m_width),
                  int32_t(m_settings.m_height));
    line(text);
    if (const Core::ArtnetManager* artnet = Core::ArtnetManager::GetInstance()) {
        std::snprintf(text, sizeof(text), "Artnet active, last received %.2f seconds ago",
                      artnet->GetSecondsSinceLastReceived());
        line(text);
    } else {
        line("Artnet disabled");
    }
    for (const std::string& capture : GetCaptureStatistics()) line(capture);
    // A null array gives no extra lines, and a null entry is skipped without leaving a gap.
    for (uint32_t i = 0; extraLines && i < lineCount; ++i)
        if (extraLines[i]) line(extraLines[i]);
    // The lines above were only collected; this one call draws them all.
    return m_bitmapText->Render();
}

} // namespace Tessarine::D3D11
