#pragma once
// What the operation files of VisionProcessingUtils share: targets and
// buffers borrowed from the device's render-target cache, and parameter
// setters by semantic for the kinds BaseShader has no helper for. A
// semantic the effect lacks is skipped.

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/render/BaseShader.h"

#include <cstdint>

namespace Tessarine::Fwd::VisionPasses {

inline D3D11::RenderTargetCache* Cache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

// A one-sample target from the cache; null without a device or for an
// empty size.
inline D3D11::RenderTarget* Borrow(uint32_t width, uint32_t height, Platform::Gpu::Format format)
{
    D3D11::RenderTargetCache* cache = Cache();
    if (!cache || width == 0 || height == 0) return nullptr;
    return cache->GetRenderTarget(int32_t(width), int32_t(height), format, 1);
}

// A target like the texture (its size and format).
inline D3D11::RenderTarget* BorrowLike(const D3D11::Texture* texture)
{
    return texture ? Borrow(texture->GetWidth(), texture->GetHeight(), texture->GetFormat()) : nullptr;
}

inline void Return(D3D11::RenderTarget* target)
{
    if (!target) return;
    if (D3D11::RenderTargetCache* cache = Cache()) cache->UnlockRenderTarget(target);
}

inline void SetFloat2(const BaseShader* effect, const char* semantic, const float* values)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetFloat2(values);
}

inline void SetFloat3(const BaseShader* effect, const char* semantic, const float* values)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetFloat3(values);
}

inline void SetFloat4(const BaseShader* effect, const char* semantic, const float* values)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetFloat4(values);
}

inline void SetUInt(const BaseShader* effect, const char* semantic, uint32_t value)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetUInt(value);
}

} // namespace Tessarine::Fwd::VisionPasses
