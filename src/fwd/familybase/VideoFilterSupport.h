#pragma once
// Small helpers the filter nodes' ProcessImage share.

#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "scenegraph/BaseNode.h"

#include <cstdint>

namespace Tessarine::Fwd::VideoFilterSupport {

// The device's render-target cache; null without a device.
inline D3D11::RenderTargetCache* FrameCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

// The target's texture; null for none.
inline D3D11::Texture* TextureOf(D3D11::RenderTarget* target) { return target ? target->GetTexture() : nullptr; }

// Gives a buffer borrowed from the cache back and forgets it.
inline void GiveBack(D3D11::StructuredBuffer*& buffer)
{
    D3D11::RenderTargetCache* cache = FrameCache();
    if (buffer && cache) cache->UnlockCacheEntry(cache->GetStructuredBufferList(), buffer);
    buffer = nullptr;
}

inline void GiveBack(D3D11::RawBuffer*& buffer)
{
    D3D11::RenderTargetCache* cache = FrameCache();
    if (buffer && cache) cache->UnlockCacheEntry(cache->GetRawBufferList(), buffer);
    buffer = nullptr;
}

} // namespace Tessarine::Fwd::VideoFilterSupport
