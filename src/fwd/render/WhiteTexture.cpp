/*
 * Keeps two process-wide one-texel textures, each made by the first holder that asks while a
 * device exists. Both pairs of functions go through the same shared-reference helpers, and the
 * global pointers are the state the holders share.
 */
#include "fwd/render/WhiteTexture.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/Texture.h"
#include "fwd/render/ProcessShared.h"
#include "platform/gpu/GpuTypes.h"

#include <cstdint>

namespace Tessarine::Fwd {

namespace {

D3D11::Texture* g_whiteTexture = nullptr;
D3D11::Texture* g_transparentTexture = nullptr;

D3D11::Texture* MakeTexel(uint32_t bgra)
{
    auto* texture = new D3D11::Texture();
    // One texel of four bytes, hence the row pitch of 4.
    if (!texture->Create(1, 1, 1, Platform::Gpu::FORMAT_B8G8R8A8_UNORM, false, &bgra, 4, Platform::Gpu::Format(0),
                         false, Platform::Gpu::Format(0))) {
        // The half-made texture is given back here, so callers see either a usable texture or
        // null.
        texture->Release();
        return nullptr;
    }
    return texture;
}

} // namespace

D3D11::Texture* TakeWhiteTexture()
{
    if (!D3D11::RenderDevice::GetInstance()) return nullptr;
    return TakeShared(g_whiteTexture, [] { return MakeTexel(0xFFFFFFFFu); });
}

void ReleaseWhiteTexture(D3D11::Texture*& holder)
{
    ReleaseShared(holder, g_whiteTexture);
}

D3D11::Texture* TakeTransparentTexture()
{
    if (!D3D11::RenderDevice::GetInstance()) return nullptr;
    return TakeShared(g_transparentTexture, [] { return MakeTexel(0u); });
}

void ReleaseTransparentTexture(D3D11::Texture*& holder)
{
    // Must name the same global as the matching Take, or the reference would be counted against
    // the other texture.
    ReleaseShared(holder, g_transparentTexture);
}

} // namespace Tessarine::Fwd
