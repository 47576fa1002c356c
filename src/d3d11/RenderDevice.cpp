#include "d3d11/RenderDevice.h"

#include "core/renderer/AdapterInfo.h"
#include "core/renderer/BaseHMD.h"
#include "core/renderer/BaseSwapChain.h"
#include "core/renderer/RenderDeviceListener.h"
#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"
#include "core/system/Window.h"
#include "d3d11/BaseHMD.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/GPUTimer.h"
#include "d3d11/OculusRift.h"
#include "d3d11/OpenVR.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/SwapChain.h"
#include "d3d11/TimeStampQuery.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Factory.h"
#include "platform/window/NativeWindow.h"

#include <algorithm>
#include <cstring>

namespace Tessarine::D3D11 {

using namespace Platform::Gpu;

namespace {

const char* const kSource = "RenderDevice";
const char* const kBasicRenderDriver = "Microsoft Basic Render Driver";
const size_t kMaxDescriptionBytes = 512;

// An adapter description as UTF-8 text of at most 512 bytes (the layer's
// descriptions are UTF-8 already).
std::string DescriptionText(const AdapterDesc& desc)
{
    size_t length = strnlen(desc.Description, sizeof(desc.Description));
    return std::string(desc.Description, std::min(length, kMaxDescriptionBytes - 1));
}

std::string OutputName(const OutputDesc& desc)
{
    return std::string(desc.DeviceName, strnlen(desc.DeviceName, sizeof(desc.DeviceName)));
}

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

RenderDevice::RenderDevice()
{
    if (m_instance) TESS_LOG(2, kSource, "g_renderDevice == 0") << "renderdevice instance allready created";
    m_instance = this;
}

void RenderDevice::Follow(Core::RenderDeviceListener* listener)
{
    if (m_instance) m_instance->AddListener(listener);
}

void RenderDevice::Unfollow(Core::RenderDeviceListener* listener)
{
    if (m_instance) m_instance->RemoveListener(listener);
}

RenderDevice::~RenderDevice()
{
    TESS_LOG(0, kSource, "") << "RenderDevice::Destructor";
    ReleaseResources();
    if (!m_listeners.empty()) {
        TESS_LOG(1, kSource, "") << "Not all render device listeners were removed.";
        TESS_LOG(2, kSource, "m_listeners.size() == 0") << "not all listeners removed (possible memleak)";
    }
    Close();
    if (m_instance == this) m_instance = nullptr;
    SafeRelease(m_factory);
}

bool RenderDevice::EnsureFactory()
{
    if (m_factory) return true;
    return SUCCEEDED(CreateFactory(&m_factory)) && m_factory;
}

bool RenderDevice::ProbeAdapter(Adapter* adapter, uint32_t& featureLevel)
{
    (void)adapter; // the layer has one adapter: its device is the one probed
    featureLevel = 0;
    return SUCCEEDED(CreateDevice(nullptr, nullptr, &featureLevel, nullptr));
}

int32_t RenderDevice::ChooseAdapter(const std::vector<std::string>& lowerCaseDescriptions,
                                    const std::string& requestedName)
{
    int32_t requested = -1, discrete = -1;
    for (size_t i = 0; i < lowerCaseDescriptions.size(); ++i) {
        const std::string& name = lowerCaseDescriptions[i];
        if (!requestedName.empty() && Core::CompareNoCase(requestedName, name) == 0) requested = int32_t(i);
        if (discrete < 0 && IsDiscreteAdapter(name)) discrete = int32_t(i);
    }
    if (requested >= 0) return requested;
    if (discrete >= 0) return discrete;
    return lowerCaseDescriptions.empty() ? -1 : 0;
}

bool RenderDevice::EnumDevices(DynamicArray<Core::AdapterInfo>& adapters, bool)
{
    TESS_LOG(0, kSource, "") << "RenderDevice.EnumDevices";
    if (!EnsureFactory()) return false;
    int32_t accepted = 0;
    for (uint32_t i = 0;; ++i) {
        Adapter* adapter = nullptr;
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

bool RenderDevice::Create(const Core::RenderDeviceSettings& settings, const std::vector<Core::Window*>& windows)
{
    if (windows.empty()) {
        TESS_LOG(2, kSource, "windows.size()") << "invalid window";
        return false;
    }
    m_adapterName.clear();
    if (!EnsureFactory()) return false;

    m_settings = settings;
    for (Core::Window* window : m_windows) window->Release();
    m_windows.SetCount(0);
    for (Core::Window* window : windows) {
        if (!window) continue;
        window->AddRef();
        m_windows.PushBack(window);
    }

    TESS_LOG(0, kSource, "") << "Adapters:";
    std::vector<Adapter*> capable;
    std::vector<std::string> names;
    for (uint32_t i = 0;; ++i) {
        Adapter* adapter = nullptr;
        if (m_factory->EnumAdapters1(i, &adapter) == DXGI_ERROR_NOT_FOUND || !adapter) break;
        AdapterDesc desc;
        adapter->GetDesc1(&desc);
        const std::string lower = Core::ToLower(DescriptionText(desc));
        uint32_t level = 0;
        if (lower == "microsoft basic render driver" || !ProbeAdapter(adapter, level) || level < kFeatureLevel11_0) {
            adapter->Release();
            continue;
        }
        TESS_LOG(0, kSource, "") << "Found adapter: " << lower;
        capable.push_back(adapter);
        names.push_back(lower);
    }
    const int32_t choice = ChooseAdapter(names, m_settings.m_adapterName);
    Adapter* chosen = choice >= 0 ? capable[size_t(choice)] : nullptr;
    if (chosen) chosen->AddRef();
    for (Adapter* adapter : capable) adapter->Release();
    if (!chosen) {
        TESS_LOG(1, kSource, "") << "No DX11-compatible DirectX device found.";
        return false;
    }

    TESS_LOG(0, kSource, "") << "Creating DirectX device.";
    AdapterDesc chosenDesc;
    chosen->GetDesc1(&chosenDesc);
    m_adapterName = DescriptionText(chosenDesc);
    TESS_LOG(0, kSource, "") << "Using adapter: " << Core::ToLower(m_adapterName);

    uint32_t level = 0;
    if (!ProbeAdapter(chosen, level)) {
        TESS_LOG(1, kSource, "") << "Unable to get DirectX feature level.";
        TESS_LOG(2, kSource, "false") << "unable to create device";
        chosen->Release();
        return false;
    }
    if (level < kFeatureLevel11_0) {
        TESS_LOG(1, kSource, "") << "Device does not support DirectX11. Unable to continue.";
        TESS_LOG(2, kSource, "false") << "DirectX11 device required.";
        chosen->Release();
        return false;
    }

    if (m_settings.m_sampleCount == 0) m_settings.m_sampleCount = 1;
    const uint32_t width = ClampSize(m_settings.m_width, kMinSize, kMaxSize);
    const uint32_t height = ClampSize(m_settings.m_height, kMinSize, kMaxSize);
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
    if (FAILED(hr)) {
        TESS_LOG(1, kSource, "") << "Unable to create DirectX device.";
        chosen->Release();
        return false;
    }

    hr = CreateSwapChains(chosen, hr);
    chosen->Release();

    if (hr != S_OK || !m_device || !m_context) {
        TESS_LOG(2, kSource, "false") << "Unable to create D3D11 Device.";
        return false;
    }

    m_featureLevel = createdLevel;
    m_viewport = Viewport{0.0f, 0.0f, float(width), float(height), 0.0f, 1.0f};
    m_context->RSSetViewports(1, &m_viewport);

    CreateDeviceObjects();
    m_timestampCounter = 0;
    EnsureFrameTargets(width, height);

    if (m_settings.m_fullscreen) {
        for (Core::Window* window : m_windows) window->SetFullscreen(true);
        for (Core::BaseSwapChain* swapChain : m_swapChains)
            if (!swapChain->IsExtraWindow()) static_cast<SwapChain*>(swapChain)->SetFullscreen(true);
    }

    TESS_LOG(0, kSource, "") << "Renderdevice creation completed successfully.";
    return true;
}

bool RenderDevice::CreateFromDevice(Device* device, Context* context)
{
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

HRESULT RenderDevice::CreateSwapChains(Adapter* adapter, HRESULT result)
{
    const int32_t count = m_windows.GetCount();
    for (int32_t j = 0; j < count; ++j) {
        Core::Window* window = m_windows[j];
        void* surface = SurfaceOf(window);
        if (!surface) continue; // a headless window has nothing to present to
        uint32_t outputIndex = uint32_t(j);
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
        if (j > 0 && !output) continue;
        m_swapChainDesc.BufferUsage |= USAGE_SHADER_INPUT;
        m_swapChainDesc.OutputWindow = surface;
        if (output) {
            OutputDesc desc;
            result = output->GetDesc(&desc);
            window->SetFullscreenPosition(desc.DesktopCoordinates.left, desc.DesktopCoordinates.top);
        }
        TESS_LOG(0, kSource, "") << "Creating Swap Chain : " << m_swapChainDesc.BufferDesc.Width << " x "
                                 << m_swapChainDesc.BufferDesc.Height;
        auto* swapChain = new SwapChain();
        Platform::Gpu::SwapChain* platformSwapChain = nullptr;
        const HRESULT created = m_factory->CreateSwapChain(m_device, &m_swapChainDesc, &platformSwapChain);
        if (SUCCEEDED(created) && platformSwapChain) {
            TESS_LOG(0, kSource, "") << "Swap Chain creation successful";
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
            TESS_LOG(1, kSource, "") << "Swap Chain creation failed: " << int32_t(created);
            swapChain->Release();
        }
        SafeRelease(output);
    }
    return result;
}

void RenderDevice::CreateDeviceObjects()
{
    ReleaseRenderTargetCache();
    m_renderTargetCache = new RenderTargetCache();
    ReleaseTimers();
    m_gpuTimer = new GPUTimer();
    for (TimeStampQuery*& timeStamp : m_frameTimeStamps) {
        timeStamp = new TimeStampQuery();
        timeStamp->Create();
    }
}

void RenderDevice::ReleaseTimers()
{
    for (TimeStampQuery*& timeStamp : m_frameTimeStamps) SafeRelease(timeStamp);
    delete m_gpuTimer;
    m_gpuTimer = nullptr;
}

bool RenderDevice::GetProfilerCapture(Core::ProfilerCapture& capture)
{
    if (!m_gpuTimer || !m_gpuTimer->IsProfiling()) return false;
    capture.CopyFrom(m_gpuTimer->GetCapture());
    return true;
}

void RenderDevice::SetProfilingEnabled(bool enabled)
{
    if (m_gpuTimer) m_gpuTimer->SetProfiling(enabled);
}

bool RenderDevice::IsProfilingEnabled() { return m_gpuTimer && m_gpuTimer->IsProfiling(); }

bool RenderDevice::SetRenderTargets(RenderTarget* const* targets, uint32_t count, DepthStencil* depthStencil,
                                    bool readOnlyDepth)
{
    if (count > RenderTargetStack::kMaxTargets) {
        TESS_LOG(1, kSource, "") << "Error: number of render targets exceeds max simultaneous render target count.";
        return false;
    }
    RenderTargetView* views[RenderTargetStack::kMaxTargets] = {};
    const RenderTarget* first = count ? targets[0] : nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        const RenderTarget* target = targets[i];
        if (!target) continue;
        if (i > 0 && first && (target->GetWidth() != first->GetWidth() || target->GetHeight() != first->GetHeight())) {
            TESS_LOG(1, kSource, "") << "Error: render targets have mismatched sizes.";
            return false;
        }
        views[i] = target->GetView();
    }
    if (depthStencil && count != 0 && first &&
        (depthStencil->GetWidth() != first->GetWidth() || depthStencil->GetHeight() != first->GetHeight())) {
        TESS_LOG(1, kSource, "") << "Error: depth stencil has mismatched size with render targets.";
        return false;
    }
    DepthStencilView* depthView = nullptr;
    if (depthStencil) depthView = readOnlyDepth ? depthStencil->GetReadOnlyView() : depthStencil->GetView();
    if (Context* context = GetGpuContext()) context->OMSetRenderTargets(count, count ? views : nullptr, depthView);
    return true;
}

bool RenderDevice::PushRenderTargets(RenderTarget* const* targets, uint32_t count, DepthStencil* depthStencil,
                                     bool readOnlyDepth)
{
    return m_renderTargetStack.Push(targets, count, depthStencil, readOnlyDepth);
}

bool RenderDevice::PopRenderTargets() { return m_renderTargetStack.Pop(); }

void RenderDevice::ReleaseRenderTargetCache()
{
    ReleaseFrameTargets();
    if (m_renderTargetCache) m_renderTargetCache->Release();
    m_renderTargetCache = nullptr;
}

bool RenderDevice::OnLostDevice()
{
    TESS_LOG(0, kSource, "") << "OnLostDevice";
    for (size_t i = m_listeners.size(); i-- > 0;) {
        if (i >= m_listeners.size()) continue;
        if (!m_listeners[i]->OnLostDevice()) return false;
    }
    for (Core::BaseSwapChain* swapChain : m_swapChains) static_cast<SwapChain*>(swapChain)->ReleaseBackBuffer();
    return true;
}

bool RenderDevice::OnResetDevice()
{
    TESS_LOG(0, kSource, "") << "OnResetDevice";
    for (size_t i = 0; i < m_listeners.size(); ++i)
        if (!m_listeners[i]->OnResetDevice()) return false;
    for (Core::BaseSwapChain* swapChain : m_swapChains)
        if (!static_cast<SwapChain*>(swapChain)->ResetStep()) return false;
    m_timestampCounter = 0;
    return true;
}

bool RenderDevice::ToggleFullscreen()
{
    TESS_LOG(0, kSource, "") << "toggle fullscreen";
    if (!OnLostDevice()) {
        TESS_LOG(2, kSource, "false") << "unable to release device resources";
        return false;
    }
    const bool oldState = m_windows.GetCount() > 0 && m_windows[0]->IsFullscreen();
    const bool newState = !oldState;
    auto switchWindows = [this](bool state) {
        for (Core::Window* window : m_windows) {
            window->SetFullscreen(state);
            if (!window->IsFullscreen()) window->CentreOnParent();
        }
    };
    switchWindows(newState);
    HRESULT failure = S_OK;
    for (Core::BaseSwapChain* base : m_swapChains) {
        auto* swapChain = static_cast<SwapChain*>(base);
        if (base->IsExtraWindow() || !swapChain->GetSwapChain()) continue;
        const HRESULT hr = swapChain->SetFullscreen(newState);
        if (FAILED(hr)) failure = hr;
    }
    if (FAILED(failure)) {
        TESS_LOG(0, kSource, "") << "unable to reset device";
        if (!OnResetDevice())
            TESS_LOG(0, kSource, "") << "unable to reset device resources";
        else
            switchWindows(oldState);
        return false;
    }
    if (OnResetDevice()) return true;
    TESS_LOG(2, kSource, "false") << "unable to reset device resources";
    return false;
}

void RenderDevice::ReleaseSwapChains()
{
    for (Core::BaseSwapChain* swapChain : m_swapChains) swapChain->Release();
    m_swapChains.SetCount(0);
}

void RenderDevice::ReleaseResources()
{
    if (m_context) {
        TESS_LOG(0, kSource, "") << "Clearing Device Context";
        m_context->ClearState();
        m_context->Flush();
    }
    ReleaseReadback();
    ReleaseTimers();
    ReleaseDirectShowHandler();
    ReleaseMediaFoundationHandler();
    if (m_hmd) {
        m_hmd->Release();
        m_hmd = nullptr;
    }
    ReleaseRenderTargetCache();
    delete m_textureSharing;
    m_textureSharing = nullptr;
    ReleaseKinectHandler();
    ReleaseKinect2Handler();
    ReleaseRealsenseHandler();
    ReleaseSwapChains();
}

void RenderDevice::ReleaseFrameTargets()
{
    if (m_renderTargetCache) {
        if (m_frameRenderTarget) m_renderTargetCache->UnlockRenderTarget(m_frameRenderTarget);
        if (m_resolveRenderTarget) m_renderTargetCache->UnlockRenderTarget(m_resolveRenderTarget);
        if (m_frameDepthStencil)
            m_renderTargetCache->UnlockCacheEntry(m_renderTargetCache->GetDepthStencilList(), m_frameDepthStencil);
    }
    m_frameRenderTarget = nullptr;
    m_resolveRenderTarget = nullptr;
    m_frameDepthStencil = nullptr;
}

void RenderDevice::EnsureFrameTargets(uint32_t width, uint32_t height)
{
    if (!m_renderTargetCache) {
        TESS_LOG(2, kSource, "m_renderTargetCache") << "";
        return;
    }
    const int32_t w = int32_t(width), h = int32_t(height);
    if (!m_frameRenderTarget) m_frameRenderTarget = m_renderTargetCache->GetRenderTarget(w, h, FORMAT_R8G8B8A8_UNORM, 1);
    if (!m_frameDepthStencil)
        m_frameDepthStencil = m_renderTargetCache->GetDepthStencil(w, h, FORMAT_D24_UNORM_S8_UINT, 1);
    if (!m_resolveRenderTarget)
        m_resolveRenderTarget = m_renderTargetCache->GetRenderTarget(w, h, FORMAT_R8G8B8A8_UNORM, 1);
}

RenderTarget* RenderDevice::GetFrameRenderTarget()
{
    if (!m_instance || !m_instance->m_frameRenderTarget) return nullptr;
    if (m_instance->m_frameRenderTarget->GetSampleCount() > 1) return m_instance->m_resolveRenderTarget;
    return m_instance->m_frameRenderTarget;
}

void RenderDevice::Close()
{
    TESS_LOG(0, kSource, "") << "RenderDevice.Close";
    for (Core::BaseSwapChain* swapChain : m_swapChains) static_cast<SwapChain*>(swapChain)->SetFullscreen(false);
    ReleaseDirectShowHandler();
    ReleaseMediaFoundationHandler();
    if (m_hmd) {
        TESS_LOG(0, kSource, "") << "Releasing Oculus Rift";
        m_hmd->Release();
        m_hmd = nullptr;
    }
    if (m_context) {
        TESS_LOG(0, kSource, "") << "Clearing Device Context";
        m_context->ClearState();
        m_context->Flush();
    }
    // The cached render targets hold views of the device: they go before it.
    ReleaseRenderTargetCache();
    TESS_LOG(0, kSource, "") << "Releasing Device Context";
    SafeRelease(m_context);
    TESS_LOG(0, kSource, "") << "Releasing Swap Chains";
    ReleaseSwapChains();
    TESS_LOG(0, kSource, "") << "Releasing Factory";
    SafeRelease(m_factory);
    TESS_LOG(0, kSource, "") << "Releasing D3D";
    SafeRelease(m_device);
    TESS_LOG(0, kSource, "") << "Deleting DirectShow Handler";
    TESS_LOG(0, kSource, "") << "Destroying Render Windows";
    for (Core::Window* window : m_windows) window->Release();
    m_windows.SetCount(0);
    TESS_LOG(0, kSource, "") << "RenderDevice.Close Completed.";
}

// The capture, camera and tracking handlers are optional modules that are
// not built in: there is nothing to create, start or release.
bool RenderDevice::CreateKinectHandler() { return true; }
bool RenderDevice::ReleaseKinectHandler() { return true; }
bool RenderDevice::CreateKinect2Handler() { return true; }
bool RenderDevice::ReleaseKinect2Handler() { return true; }
bool RenderDevice::CreateRealsenseHandler() { return true; }
bool RenderDevice::ReleaseRealsenseHandler() { return true; }

int32_t RenderDevice::GetDeviceType() { return 2; }

TessarineVideo::DirectShowHandler* RenderDevice::GetDirectShowHandler() { return nullptr; }
TessarineVideo::MediaFoundationHandler* RenderDevice::GetMediaFoundationHandler() { return nullptr; }

TessarineVideo::DirectShowHandler* RenderDevice::CreateDirectShowHandler()
{
    ReleaseMediaFoundationHandler();
    return nullptr;
}

TessarineVideo::MediaFoundationHandler* RenderDevice::CreateMediaFoundationHandler()
{
    ReleaseDirectShowHandler();
    return nullptr;
}

void RenderDevice::ReleaseDirectShowHandler() {}
void RenderDevice::ReleaseMediaFoundationHandler() {}

Core::BaseHMD* RenderDevice::MakeHMD(int32_t kind)
{
    if (kind == 0) return new OculusRift();
    if (kind == 1) return new OpenVR();
    return nullptr;
}

int32_t RenderDevice::CreateHMD(int32_t kind)
{
    if (m_hmd) return 0;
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
    m_hmd = hmd;
    ResizeFrameTargets(hmd->GetRenderTargetWidth(), hmd->GetRenderTargetHeight());
    SetViewportRect(0, 0, hmd->GetRenderTargetWidth(), hmd->GetRenderTargetHeight());
    return 0;
}

bool RenderDevice::ReleaseHMD(int32_t)
{
    if (!m_hmd) return true;
    static_cast<BaseHMD*>(m_hmd)->Shutdown();
    m_hmd->Release();
    m_hmd = nullptr;
    Reset(m_swapChainDesc.BufferDesc.Width, m_swapChainDesc.BufferDesc.Height, nullptr);
    return true;
}

Core::BaseHMD* RenderDevice::GetHMD() { return m_hmd; }

Core::NDIHandler* RenderDevice::GetNDIHandler() { return nullptr; }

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
    m_viewport.TopLeftX = float(x);
    m_viewport.TopLeftY = float(y);
    m_viewport.Width = float(width);
    m_viewport.Height = float(height);
}

void RenderDevice::GetViewportRect(uint32_t& x, uint32_t& y, uint32_t& width, uint32_t& height)
{
    x = uint32_t(m_viewport.TopLeftX);
    y = uint32_t(m_viewport.TopLeftY);
    width = uint32_t(m_viewport.Width);
    height = uint32_t(m_viewport.Height);
}

} // namespace Tessarine::D3D11
