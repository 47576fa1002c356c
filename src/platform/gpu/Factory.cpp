/*
 * Leads from a factory to its adapter and on to the outputs, and builds swap chains for a device
 * that has a window. Each object is handed out with the one reference it was created with, so the
 * caller must release it. The enumeration and swap-chain calls clear the out pointer once the
 * arguments pass, so a later failure leaves null there.
 */
#include "platform/gpu/Factory.h"

#include "platform/gpu/Device.h"
#include "platform/gpu/GpuLog.h"
#include "platform/gpu/SwapChain.h"
#include "platform/gpu/gl/GlAccess.h"
#include "platform/gpu/gl/GlContext.h"

#include <SDL.h>

#include <cstdio>

namespace Tessarine::Platform::Gpu {

namespace {

// The renderer's name, from the process's device probe.
std::string ProbeRendererName()
{
    // The probe is called for its effect on the cache. A name that stays empty makes the next call
    // probe again.
    if (RendererNameCache().empty()) DeviceProbeSucceeded();
    return RendererNameCache();
}

} // namespace

HRESULT CreateFactory(Factory** factory)
{
    if (!factory) return E_INVALIDARG;
    *factory = new Factory();
    return S_OK;
}

HRESULT Factory::EnumAdapters1(uint32_t index, Adapter** adapter)
{
    if (!adapter) return E_INVALIDARG;
    *adapter = nullptr;
    if (index > 0) return DXGI_ERROR_NOT_FOUND;
    std::string name = ProbeRendererName();
    if (name.empty()) return DXGI_ERROR_NOT_FOUND;
    *adapter = new Adapter(name);
    return S_OK;
}

HRESULT Factory::CreateSwapChain(Device* device, const SwapChainDesc* desc, SwapChain** swapChain)
{
    if (!device || !desc || !swapChain || !desc->OutputWindow) return E_INVALIDARG;
    *swapChain = nullptr;
    if (!GlAccess::Context(*device) || !GlAccess::Context(*device)->IsWindowed()) {
        GpuLog(2, "CreateSwapChain: the device was created without a window");
        return E_INVALIDARG;
    }
    if (!GlAccess::Context(*device)->MakeCurrentOnWindow(desc->OutputWindow)) {
        GpuLog(2, "CreateSwapChain: the window cannot take the device's context: %s", SDL_GetError());
        return E_INVALIDARG;
    }
    auto* chain = new SwapChain(device, *desc);
    HRESULT hr = chain->CreateBackBuffer();
    if (FAILED(hr)) {
        // Gives back the reference the chain was created with; *swapChain is still null at this
        // point.
        chain->Release();
        return hr;
    }
    *swapChain = chain;
    return S_OK;
}

HRESULT Adapter::GetDesc1(AdapterDesc* desc) const
{
    if (!desc) return E_INVALIDARG;
    *desc = AdapterDesc{};
    std::snprintf(desc->Description, sizeof(desc->Description), "%s", m_name.c_str());
    return S_OK;
}

HRESULT Adapter::EnumOutputs(uint32_t index, Output** output)
{
    if (!output) return E_INVALIDARG;
    *output = nullptr;
    OutputDesc desc;
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        int count = SDL_GetNumVideoDisplays();
        // The sign is tested before the cast: a count of -1 would become 4294967295 and let nearly
        // every index through.
        if (count < 0 || index >= uint32_t(count)) return DXGI_ERROR_NOT_FOUND;
        SDL_Rect bounds{};
        SDL_GetDisplayBounds(int(index), &bounds);
        const char* name = SDL_GetDisplayName(int(index));
        std::snprintf(desc.DeviceName, sizeof(desc.DeviceName), "%s", name ? name : "Display");
        // SDL gives a size, Rect holds edges: a display at x 1920 that is 1280 wide gets left 1920
        // and right 3200.
        desc.DesktopCoordinates = Rect{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
    } else {
        // Headless: one stand-in output.
        if (index > 0) return DXGI_ERROR_NOT_FOUND;
        std::snprintf(desc.DeviceName, sizeof(desc.DeviceName), "Headless");
        desc.DesktopCoordinates = Rect{0, 0, 1920, 1080};
    }
    *output = new Output(desc);
    return S_OK;
}

} // namespace Tessarine::Platform::Gpu
