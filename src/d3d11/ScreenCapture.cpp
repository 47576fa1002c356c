/*
 * Copies the back buffer presented to a window into a texture of the window's size. Capture finds
 * the buffer through the device's swap chains, reads it back to the CPU, rewrites it into a
 * staging texture and copies that to m_texture. Make and Release handle the texture and both
 * staging textures as one set, so their sizes stay equal. The two staging textures take turns from
 * one successful grab to the next.
 */
#include "d3d11/ScreenCapture.h"

#include "core/renderer/BaseSwapChain.h"
#include "core/system/LogMessage.h"
#include "core/system/Window.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/SwapChain.h"
#include "d3d11/Texture.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/image/Image.h"
#include "platform/gpu/image/TextureFile.h"
#include "platform/window/NativeWindow.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Tessarine::D3D11 {

namespace Gpu = Platform::Gpu;

namespace {

const char* const kScreenCaptureSource = "RenderDevice";

// The back buffer the device presents to the window, or null.
RenderTarget* PresentedBuffer(RenderDevice* device, Platform::NativeWindow* window)
{
    // Swap chains without a window are passed over; the first one whose window has this handle
    // wins.
    for (Core::BaseSwapChain* base : device->GetSwapChains()) {
        Core::Window* owner = base->GetWindow();
        if (owner && owner->GetHandle() == window) return static_cast<SwapChain*>(base)->GetBackBuffer();
    }
    return nullptr;
}

} // namespace

void ScreenCapture::Release()
{
    if (m_texture) m_texture->Release();
    for (Texture*& staging : m_staging) {
        if (staging) staging->Release();
        staging = nullptr;
    }
    m_texture = nullptr;
}

bool ScreenCapture::Make(uint32_t width, uint32_t height)
{
    // Overwrites the pointers, so the old set must have been released before.
    m_texture = new Texture();
    bool made = m_texture->Create(width, height, 1, Gpu::FORMAT_B8G8R8X8_UNORM, false, nullptr, 0,
                                  Gpu::FORMAT_UNKNOWN, false, Gpu::FORMAT_UNKNOWN);
    for (Texture*& staging : m_staging) {
        staging = new Texture();
        // CreateStaging stands before `&& made`, so it still runs for the second texture when an
        // earlier one failed.
        made = staging->CreateStaging(width, height, Gpu::FORMAT_B8G8R8X8_UNORM) && made;
    }
    m_nextStaging = 0;
    return made;
}

bool ScreenCapture::Capture(Platform::NativeWindow* window)
{
    RenderDevice* device = RenderDevice::GetInstance();
    Gpu::Context* context = RenderDevice::GetGpuContext();
    RenderTarget* shown = device && window ? PresentedBuffer(device, window) : nullptr;
    if (!context || !shown || !shown->GetTexture()) {
        TESS_LOG(1, kScreenCaptureSource, "") << "Screen capture: the window shows nothing of this device.";
        return false;
    }
    int32_t x = 0, y = 0, w = 0, h = 0;
    window->GetBounds(x, y, w, h);
    // Bounds may come with a negative extent; only the size matters here.
    const uint32_t width = uint32_t(std::abs(w)), height = uint32_t(std::abs(h));
    if (width == 0 || height == 0) return false;
    if (m_texture && (m_texture->GetWidth() != width || m_texture->GetHeight() != height)) Release();
    if (!m_texture && !Make(width, height)) {
        // Drops a partly made set, so the next grab starts again from nothing.
        Release();
        return false;
    }

    Gpu::Image picture;
    if (Gpu::FAILED(Gpu::CaptureTexture(context, shown->GetTexture()->GetTexture(), picture)) ||
        picture.format != Gpu::FORMAT_R8G8B8A8_UNORM)
        return false;
    Texture* staging = m_staging[m_nextStaging];
    void* data = nullptr;
    uint32_t pitch = 0;
    if (!staging->Lock(0, &data, &pitch)) return false;
    // The window's pixels top row first, as blue, green, red, unused; what
    // the back buffer does not cover stays black.
    const uint32_t rows = std::min(height, picture.height), columns = std::min(width, picture.width);
    for (uint32_t row = 0; row < height; ++row) {
        uint8_t* out = static_cast<uint8_t*>(data) + size_t(row) * pitch;
        // A window 800 wide over a picture 640 wide keeps 160 black pixels at the right of each
        // row. The pitch may exceed the width times four, so rows are stepped by pitch.
        std::memset(out, 0, size_t(width) * 4);
        if (row >= rows) continue;
        const uint8_t* in = picture.Row(row);
        for (uint32_t column = 0; column < columns; ++column) {
            out[column * 4 + 0] = in[column * 4 + 2];
            out[column * 4 + 1] = in[column * 4 + 1];
            out[column * 4 + 2] = in[column * 4 + 0];
            out[column * 4 + 3] = 255;
        }
    }
    staging->Unlock(0);
    // Needs the same size and format on both sides, which Make ensures.
    context->CopyResource(m_texture->GetTexture(), staging->GetTexture());
    // The next grab writes the other staging texture, as the GPU may still be reading this one. A
    // failed grab returns earlier and leaves the turn as it was.
    m_nextStaging = 1 - m_nextStaging;
    return true;
}

} // namespace Tessarine::D3D11
