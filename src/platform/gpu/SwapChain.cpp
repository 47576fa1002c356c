/*
 * Runs the window's back buffer from creation through presenting to resizing. CreateBackBuffer
 * makes the texture that callers draw into, plus a single-sample one when it is multisampled.
 * Present resolves if needed, blits to the window and swaps. ResizeBuffers changes the description
 * and goes through CreateBackBuffer again.
 */
#include "platform/gpu/SwapChain.h"

#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/GpuLog.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/gl/GlAccess.h"
#include "platform/gpu/gl/GlContext.h"

#include <SDL.h>

#include <algorithm>

namespace Tessarine::Platform::Gpu {

SwapChain::SwapChain(Device* device, const SwapChainDesc& desc) : m_device(device), m_desc(desc)
{
    // Keeps the device alive until the destructor has released the textures made from it.
    m_device->AddRef();
}

SwapChain::~SwapChain()
{
    SafeRelease(m_backBuffer);
    SafeRelease(m_resolved);
    if (m_fullscreen) SDL_SetWindowFullscreen(static_cast<SDL_Window*>(m_desc.OutputWindow), 0);
    m_device->Release();
}

HRESULT SwapChain::CreateBackBuffer()
{
    SafeRelease(m_backBuffer);
    SafeRelease(m_resolved);
    // Each zero side is filled in separately: 0x720 on a 1280x800 drawable becomes 1280x720. The
    // result is stored in the description, so the size stays fixed until the next resize.
    if (m_desc.BufferDesc.Width == 0 || m_desc.BufferDesc.Height == 0) {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(m_desc.OutputWindow), &w, &h);
        if (m_desc.BufferDesc.Width == 0) m_desc.BufferDesc.Width = uint32_t(std::max(1, w));
        if (m_desc.BufferDesc.Height == 0) m_desc.BufferDesc.Height = uint32_t(std::max(1, h));
    }
    Texture2DDesc desc;
    desc.Width = m_desc.BufferDesc.Width;
    desc.Height = m_desc.BufferDesc.Height;
    desc.Format = m_desc.BufferDesc.Format;
    desc.SampleDesc = m_desc.SampleDesc;
    desc.BindFlags = BIND_RENDER_TARGET;
    if (m_desc.BufferUsage & USAGE_SHADER_INPUT) desc.BindFlags |= BIND_SHADER_RESOURCE;
    HRESULT hr = m_device->CreateTexture2D(&desc, nullptr, &m_backBuffer);
    if (FAILED(hr)) {
        GpuLog(2, "swap chain back buffer %ux%u could not be made", desc.Width, desc.Height);
        return hr;
    }
    // The resolve target matches in size and format but is only ever a render target, since
    // callers never receive it.
    if (desc.SampleDesc.Count > 1) {
        desc.SampleDesc = SampleDesc{};
        desc.BindFlags = BIND_RENDER_TARGET;
        hr = m_device->CreateTexture2D(&desc, nullptr, &m_resolved);
    }
    return hr;
}

HRESULT SwapChain::GetBuffer(uint32_t index, Texture2D** buffer)
{
    if (index != 0 || !buffer || !m_backBuffer) return E_INVALIDARG;
    *buffer = m_backBuffer;
    m_backBuffer->AddRef();
    return S_OK;
}

HRESULT SwapChain::Present(uint32_t syncInterval, uint32_t)
{
    HRESULT reason = m_device->GetDeviceRemovedReason();
    if (FAILED(reason)) return reason;
    if (!m_backBuffer || !m_device->m_context) return E_FAIL;
    auto* window = static_cast<SDL_Window*>(m_desc.OutputWindow);
    // Nothing is resolved, drawn or swapped while the window is minimized.
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) return DXGI_STATUS_OCCLUDED;
    // The blit and the swap act on the current context's window, so this has to come first.
    if (!GlAccess::Context(*m_device)->MakeCurrentOnWindow(window)) {
        GpuLog(2, "Present: the window's context cannot be made current: %s", SDL_GetError());
        return E_FAIL;
    }
    Texture2D* source = m_backBuffer;
    if (m_resolved) {
        m_device->m_context->ResolveSubresource(m_resolved, 0, m_backBuffer, 0, m_desc.BufferDesc.Format);
        source = m_resolved;
    }
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    m_device->m_context->BlitToWindow(source, w, h);
    // Intervals above 4 are treated as 4.
    GlAccess::Context(*m_device)->SwapWindow(window, int(std::min(syncInterval, 4u)));
    // Asked again because the device may be lost during the blit or swap.
    reason = m_device->GetDeviceRemovedReason();
    return FAILED(reason) ? reason : S_OK;
}

HRESULT SwapChain::ResizeBuffers(uint32_t, uint32_t width, uint32_t height, Format format, uint32_t)
{
    // AddRef returns the new count, which serves as a probe: the chain's own reference plus this
    // one make 2, so 3 or more means a caller still holds the buffer. Both paths give the probe
    // reference back.
    if (m_backBuffer && m_backBuffer->AddRef() > 2) {
        m_backBuffer->Release();
        GpuLog(2, "ResizeBuffers: the old back buffer is still referenced");
        return E_FAIL;
    }
    if (m_backBuffer) m_backBuffer->Release();
    // A zero is stored as it is, for CreateBackBuffer to replace with the drawable size.
    m_desc.BufferDesc.Width = width;
    m_desc.BufferDesc.Height = height;
    if (format != FORMAT_UNKNOWN) m_desc.BufferDesc.Format = format;
    return CreateBackBuffer();
}

HRESULT SwapChain::SetFullscreenState(bool fullscreen, Output*)
{
    auto* window = static_cast<SDL_Window*>(m_desc.OutputWindow);
    // The desktop variant covers the screen without changing the display mode.
    if (SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        GpuLog(1, "full-screen switch refused: %s", SDL_GetError());
        return DXGI_ERROR_UNSUPPORTED;
    }
    // Set only after success, because the destructor relies on it to return the window to windowed
    // mode.
    m_fullscreen = fullscreen;
    return S_OK;
}

HRESULT SwapChain::GetFullscreenState(bool* fullscreen, Output** target)
{
    if (fullscreen) *fullscreen = m_fullscreen;
    // No output is ever reported, so the caller has nothing to release.
    if (target) *target = nullptr;
    return S_OK;
}

} // namespace Tessarine::Platform::Gpu
