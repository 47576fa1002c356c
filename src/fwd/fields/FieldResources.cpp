/*
 * Lends out 2D targets and volumes from the device's render-target cache and takes them back. The
 * cache is looked up again on each call, so a missing device ends in null or in no action. What a
 * Borrow or Copy function returns stays with the caller until it goes through a Return or Replace
 * function.
 */
#include "fwd/fields/FieldResources.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

namespace Tessarine::Fwd {

D3D11::RenderTargetCache* FieldTargetCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

D3D11::RenderTarget* BorrowFieldTarget(int32_t width, int32_t height, Platform::Gpu::Format format)
{
    D3D11::RenderTargetCache* cache = FieldTargetCache();
    // The sizes are signed here, so a negative one is caught before it reaches the cache.
    return cache && width > 0 && height > 0 ? cache->GetRenderTarget(width, height, format, 1) : nullptr;
}

D3D11::VolumeTexture* BorrowFieldVolume(uint32_t width, uint32_t height, uint32_t depth, Platform::Gpu::Format format)
{
    D3D11::RenderTargetCache* cache = FieldTargetCache();
    return cache && width > 0 && height > 0 && depth > 0
               ? cache->GetVolumeTexture(width, height, depth, format, format, 1, false)
               : nullptr;
}

D3D11::RenderTarget* BorrowFieldTargetLike(const D3D11::RenderTarget* model)
{
    return model ? BorrowFieldTarget(int32_t(model->GetWidth()), int32_t(model->GetHeight()), model->GetFormat())
                 : nullptr;
}

D3D11::VolumeTexture* BorrowFieldVolumeLike(const D3D11::VolumeTexture* model)
{
    if (!model) return nullptr;
    const auto& desc = model->GetDesc();
    return BorrowFieldVolume(desc.Width, desc.Height, desc.Depth, desc.Format);
}

void ReturnFieldTarget(D3D11::RenderTarget*& target)
{
    // The pointer is nulled even when there is no cache any more, so a second call with the same
    // variable does nothing.
    if (target)
        if (D3D11::RenderTargetCache* cache = FieldTargetCache()) cache->UnlockRenderTarget(target);
    target = nullptr;
}

void ReturnFieldVolume(D3D11::VolumeTexture*& volume)
{
    if (volume)
        if (D3D11::RenderTargetCache* cache = FieldTargetCache())
            cache->UnlockCacheEntry(cache->GetVolumeTextureList(), volume);
    volume = nullptr;
}

void ReplaceFieldTarget(D3D11::RenderTarget** slot, D3D11::RenderTarget* replacement)
{
    // Without the comparison, the slot would go on holding a resource that had just been given
    // back. A null replacement simply empties the slot.
    if (!slot || *slot == replacement) return;
    ReturnFieldTarget(*slot);
    *slot = replacement;
}

void ReplaceFieldVolume(D3D11::VolumeTexture** slot, D3D11::VolumeTexture* replacement)
{
    if (!slot || *slot == replacement) return;
    ReturnFieldVolume(*slot);
    *slot = replacement;
}

void ClearFieldTarget(D3D11::RenderTarget* target)
{
    if (target) target->Clear(0.0f, 0.0f, 0.0f, 0.0f);
}

void ClearFieldVolume(D3D11::VolumeTexture* volume)
{
    Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    // A volume that has no render-target view keeps its contents.
    if (!volume || !gpu || !volume->GetRenderTargetView()) return;
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    gpu->ClearRenderTargetView(volume->GetRenderTargetView(), zero);
}

D3D11::RenderTarget* CopyFieldTarget(const D3D11::RenderTarget* source)
{
    Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    if (!source || !gpu || !source->GetTexture() || !source->GetTexture()->GetTexture()) return nullptr;
    // CopyResource needs source and destination of equal size and compatible format, which
    // borrowing from the source's own description provides. The caller has to return the copy.
    D3D11::RenderTarget* copy = BorrowFieldTargetLike(source);
    if (copy && copy->GetTexture() && copy->GetTexture()->GetTexture())
        gpu->CopyResource(copy->GetTexture()->GetTexture(), source->GetTexture()->GetTexture());
    return copy;
}

D3D11::VolumeTexture* CopyFieldVolume(const D3D11::VolumeTexture* source)
{
    Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    // GetTexture on a volume gives the GPU resource directly, so one test is enough where a 2D
    // target needs two.
    if (!source || !gpu || !source->GetTexture()) return nullptr;
    D3D11::VolumeTexture* copy = BorrowFieldVolumeLike(source);
    if (copy && copy->GetTexture()) gpu->CopyResource(copy->GetTexture(), source->GetTexture());
    return copy;
}

} // namespace Tessarine::Fwd
