/*
 * Makes the texture from a single 32-bit texel whose four bytes are all 255, so channel order
 * cannot matter; a failed Create releases the object.
 */
#include "fwd/WhiteTexture.h"

#include "d3d11/Texture.h"
#include "platform/gpu/GpuTypes.h"

#include <cstdint>

namespace Tessarine::Fwd {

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

} // namespace Tessarine::Fwd
