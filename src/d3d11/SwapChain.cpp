/*
 * Holds a platform swap chain, wraps its back buffer as a render target, and carries out resizes,
 * presents and full-screen switches. Attach has to come first, and ResetStep then wraps the
 * buffer; without a platform swap chain the other calls do nothing harmful and return early.
 * Resize runs the whole cycle itself: it releases the wrapper, resizes, then wraps the new buffer
 * through ResetStep.
 */
#include "d3d11/SwapChain.h"

#include "core/system/LogMessage.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "platform/gpu/Factory.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/SwapChain.h"

#include <algorithm>

namespace Tessarine::D3D11 {

using namespace Platform::Gpu;

namespace {
const char* const kSwapChainSource = "SwapChain";
} // namespace

SwapChain::SwapChain() = default;

SwapChain::~SwapChain()
{
    ReleaseBackBuffer();
    SafeRelease(m_swapChain);
    SafeRelease(m_output);
}

void SwapChain::Attach(Platform::Gpu::SwapChain* swapChain, const SwapChainDesc& desc, Core::Window* window,
                       Output* output)
{
    SafeRelease(m_swapChain);
    m_swapChain = swapChain;
    m_desc = desc;
    m_window = window;
    AssignRef(m_output, output);
}

void SwapChain::ReleaseBackBuffer()
{
    if (m_backBuffer) m_backBuffer->Release();
    m_backBuffer = nullptr;
}

bool SwapChain::ResetStep()
{
    // Dropping the old wrapper first means a failed reset leaves m_backBuffer null, not pointing
    // at a stale buffer.
    ReleaseBackBuffer();
    if (!m_swapChain) return false;
    TESS_LOG(0, kSwapChainSource, "") << "SwapChain : OnResetDevice";
    Texture2D* texture = nullptr;
    if (FAILED(m_swapChain->GetBuffer(0, &texture)) || !texture) {
        TESS_LOG(2, kSwapChainSource, "false") << "unable to get backbuffer texture";
        return false;
    }
    m_backBuffer = new RenderTarget();
    m_backBuffer->Create(texture);
    if (Texture* wrapped = m_backBuffer->GetTexture()) wrapped->CreateShaderResourceView(m_backBuffer->GetFormat());
    return true;
}

void SwapChain::Resize(Core::SwapChainRect rect)
{
    // Clamping comes before the comparison below, so a 0 x 0 request becomes 16 x 16 and is
    // ignored if the chain already has that size.
    const uint32_t width = uint32_t(std::clamp<int64_t>(rect.width, kMinSize, kMaxSize));
    const uint32_t height = uint32_t(std::clamp<int64_t>(rect.height, kMinSize, kMaxSize));
    if (!m_swapChain || (width == m_desc.BufferDesc.Width && height == m_desc.BufferDesc.Height)) return;
    TESS_LOG(0, kSwapChainSource, "") << "SwapChain : Resize to " << int32_t(width) << " x " << int32_t(height);
    ReleaseBackBuffer();
    // DXGI refuses to resize while references to the old buffers remain, hence the release above.
    m_swapChain->ResizeBuffers(m_desc.BufferCount, width, height, m_desc.BufferDesc.Format, 0);
    m_desc.BufferDesc.Width = width;
    m_desc.BufferDesc.Height = height;
    ResetStep();
}

bool SwapChain::Present(uint32_t syncInterval)
{
    if (!m_swapChain) return true;
    const HRESULT hr = m_swapChain->Present(syncInterval, 0);
    // Only these two codes count as a lost device; other failures still return true.
    if (hr == DXGI_ERROR_DEVICE_RESET || hr == DXGI_ERROR_DEVICE_REMOVED) {
        TESS_LOG(0, kSwapChainSource, "") << "device lost";
        return false;
    }
    return true;
}

HRESULT SwapChain::SetFullscreen(bool fullscreen)
{
    if (!m_swapChain) return S_OK;
    // DXGI accepts a target output only when going full screen, so windowed mode passes null.
    return m_swapChain->SetFullscreenState(fullscreen, fullscreen ? m_output : nullptr);
}

} // namespace Tessarine::D3D11
