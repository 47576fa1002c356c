#pragma once
// Borrowing from the render-target cache for the shadow, transparency and
// distance-volume steps: the cache of the render device, and giving a
// resource back to its list (the pointer is cleared; null does nothing).

#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "d3d11/VolumeTexture.h"

namespace Tessarine::Fwd::ShadowMapResources {

inline D3D11::RenderTargetCache* Cache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

inline void GiveBack(D3D11::RenderTarget*& target)
{
    if (target)
        if (D3D11::RenderTargetCache* cache = Cache()) cache->UnlockRenderTarget(target);
    target = nullptr;
}

inline void GiveBack(D3D11::TextureArray*& array)
{
    if (array)
        if (D3D11::RenderTargetCache* cache = Cache()) cache->UnlockTextureArray(array);
    array = nullptr;
}

// Resources of one list each: textures, depth stencils, volumes, buffers.
template <class T>
void GiveBack(T*& resource)
{
    D3D11::RenderTargetCache* cache = resource ? Cache() : nullptr;
    if (cache) {
        if constexpr (std::is_same_v<T, D3D11::Texture>) cache->UnlockCacheEntry(cache->GetTextureList(), resource);
        else if constexpr (std::is_same_v<T, D3D11::DepthStencil>)
            cache->UnlockCacheEntry(cache->GetDepthStencilList(), resource);
        else if constexpr (std::is_same_v<T, D3D11::VolumeTexture>)
            cache->UnlockCacheEntry(cache->GetVolumeTextureList(), resource);
        else if constexpr (std::is_same_v<T, D3D11::StructuredBuffer>)
            cache->UnlockCacheEntry(cache->GetStructuredBufferList(), resource);
        else static_assert(std::is_same_v<T, void>, "no cache list for this kind");
    }
    resource = nullptr;
}

} // namespace Tessarine::Fwd::ShadowMapResources
