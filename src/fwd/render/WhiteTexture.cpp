#include "fwd/render/WhiteTexture.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/Texture.h"
#include "fwd/render/ProcessShared.h"
#include "platform/gpu/GpuTypes.h"

#include <cstdint>

namespace Tessarine::Fwd {

namespace {

D3D11::Texture* g_whiteTexture = nullptr;

D3D11::Texture* MakeWhiteTexture()
{
    const uint32_t white = 0xFFFFFFFFu;
    auto* texture = new D3D11::Texture();
    if (!texture->Create(1, 1, 1, Platform::Gpu::FORMAT_B8G8R8A8_UNORM, false, &white, 4, Platform::Gpu::Format(0),
                         false, Platform::Gpu::Format(0))) {
        texture->Release();
        return nullptr;
    }
    return texture;
}

} // namespace

D3D11::Texture* TakeWhiteTexture()
{
    if (!D3D11::RenderDevice::GetInstance()) return nullptr;
    return TakeShared(g_whiteTexture, MakeWhiteTexture);
}

void ReleaseWhiteTexture(D3D11::Texture*& holder)
{
    ReleaseShared(holder, g_whiteTexture);
}

} // namespace Tessarine::Fwd
