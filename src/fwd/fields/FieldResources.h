#pragma once
// Borrowing, returning, clearing and copying the 2D targets and volumes a
// field works on, all through the render-target cache. Every field node,
// emitter and affector uses these, so that a resource always goes back to
// the list it came from. All calls accept null and then do nothing (or
// return null); main thread only.

#include <cstdint>

namespace Tessarine::Platform::Gpu {
enum Format : uint32_t;
}

namespace Tessarine::D3D11 {
class RenderTarget;
class RenderTargetCache;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

// The device's render-target cache, or null without a device.
D3D11::RenderTargetCache* FieldTargetCache();
// A single-sampled render target, or null without a device, for a zero or
// negative size, or on failure.
D3D11::RenderTarget* BorrowFieldTarget(int32_t width, int32_t height, Platform::Gpu::Format format);
// A volume with one mip level and no unordered access (it has render-target
// views of its slices), or null (also for a zero size).
D3D11::VolumeTexture* BorrowFieldVolume(uint32_t width, uint32_t height, uint32_t depth, Platform::Gpu::Format format);
// Resources of the same size and format as the given one.
D3D11::RenderTarget* BorrowFieldTargetLike(const D3D11::RenderTarget* model);
D3D11::VolumeTexture* BorrowFieldVolumeLike(const D3D11::VolumeTexture* model);
// Gives the resource back to the cache and nulls the pointer.
void ReturnFieldTarget(D3D11::RenderTarget*& target);
void ReturnFieldVolume(D3D11::VolumeTexture*& volume);
// Puts the replacement in the slot and returns the old resource, unless
// they are the same.
void ReplaceFieldTarget(D3D11::RenderTarget** slot, D3D11::RenderTarget* replacement);
void ReplaceFieldVolume(D3D11::VolumeTexture** slot, D3D11::VolumeTexture* replacement);
void ClearFieldTarget(D3D11::RenderTarget* target);
void ClearFieldVolume(D3D11::VolumeTexture* volume);
// A new borrowed copy of the whole resource, or null.
D3D11::RenderTarget* CopyFieldTarget(const D3D11::RenderTarget* source);
D3D11::VolumeTexture* CopyFieldVolume(const D3D11::VolumeTexture* source);

} // namespace Tessarine::Fwd
