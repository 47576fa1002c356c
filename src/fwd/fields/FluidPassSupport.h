#pragma once
// The small steps every field pass shares: setting an effect's variables by
// semantic (nothing when the effect lacks one), selecting a technique, and
// borrowing and giving back grid targets through the render-target cache.

#include "platform/gpu/GpuTypes.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class RenderTarget;
class RenderTargetCache;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;

namespace FluidPass {

void SetFloat(BaseShader* effect, const char* semantic, float value);
void SetFloat2(BaseShader* effect, const char* semantic, float x, float y);
void SetFloat3(BaseShader* effect, const char* semantic, float x, float y, float z);
void SetFloat4(BaseShader* effect, const char* semantic, const float values[4]);
void SetInt(BaseShader* effect, const char* semantic, int32_t value);
void SetInt2(BaseShader* effect, const char* semantic, int32_t x, int32_t y);
void SetInt3(BaseShader* effect, const char* semantic, int32_t x, int32_t y, int32_t z);
// Null unbinds.
void SetVolume(BaseShader* effect, const char* semantic, D3D11::VolumeTexture* volume);
void SetTarget(BaseShader* effect, const char* semantic, D3D11::RenderTarget* target);
// False when the effect lacks the technique.
bool Select(BaseShader* effect, const char* technique);

// The field resources' borrowing (FieldResources.h) under the names the
// solvers use.
D3D11::RenderTargetCache* Cache();
// A volume of the size and format drawn into (null without a device).
D3D11::VolumeTexture* BorrowVolume(uint32_t width, uint32_t height, uint32_t depth, Platform::Gpu::Format format);
// The same size and format as the given volume.
D3D11::VolumeTexture* BorrowVolumeLike(const D3D11::VolumeTexture* volume);
void ReturnVolume(D3D11::VolumeTexture*& volume);
D3D11::RenderTarget* BorrowTarget(uint32_t width, uint32_t height, Platform::Gpu::Format format);
D3D11::RenderTarget* BorrowTargetLike(const D3D11::RenderTarget* target);
void ReturnTarget(D3D11::RenderTarget*& target);

// Binds the volume (all slices) or the targets as the only render targets,
// with a viewport over the first; false when there is nothing to bind.
bool PushVolume(D3D11::VolumeTexture* volume);
bool PushTargets(D3D11::RenderTarget* const* targets, uint32_t count);
void Pop();

// The selected technique drawn with the quad once per slice into a volume
// of the source's size and format, SOURCE3DTEXTURE and INV3DTEXTURESIZE
// set from the source: on success the source goes back to the cache and
// the pointer holds the result; otherwise it is left as it was (false).
bool DrawVolumeIntoNew(BaseShader* effect, BaseGeometry* quad, RenderContext* context, D3D11::VolumeTexture*& volume);

// The selected technique drawn with the quad over the whole target, or once
// per slice into every slice of the volume; false when nothing was drawn.
bool DrawQuadInto(BaseShader* effect, BaseGeometry* quad, RenderContext* context, D3D11::RenderTarget* target);
bool DrawQuadInto(BaseShader* effect, BaseGeometry* quad, RenderContext* context, D3D11::VolumeTexture* volume);

} // namespace FluidPass

} // namespace Tessarine::Fwd
