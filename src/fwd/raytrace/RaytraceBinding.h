#pragma once
// Small helpers the ray-tracing nodes share: borrowing from and handing
// back to the render-target cache, binding by semantic (names starting with
// "RW" take the unordered-access view), and running a technique by name.
// Included by the family's .cpp files only.

#include "core/math/Matrix44.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"
#include "platform/gpu/Context.h"

namespace Tessarine::Fwd::Raytrace {

inline D3D11::RenderTargetCache* Cache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

inline void GiveBack(D3D11::StructuredBuffer*& buffer)
{
    if (buffer)
        if (D3D11::RenderTargetCache* cache = Cache()) cache->UnlockCacheEntry(cache->GetStructuredBufferList(), buffer);
    buffer = nullptr;
}

inline void GiveBack(D3D11::Texture*& texture)
{
    if (texture)
        if (D3D11::RenderTargetCache* cache = Cache()) cache->UnlockCacheEntry(cache->GetTextureList(), texture);
    texture = nullptr;
}

inline void GiveBack(D3D11::RawBuffer*& buffer)
{
    if (buffer)
        if (D3D11::RenderTargetCache* cache = Cache()) cache->UnlockCacheEntry(cache->GetRawBufferList(), buffer);
    buffer = nullptr;
}

// A structured buffer of count elements; null for none or without a device.
inline D3D11::StructuredBuffer* BorrowBuffer(uint32_t count, uint32_t size)
{
    D3D11::RenderTargetCache* cache = Cache();
    return cache && count ? cache->GetStructuredBuffer(count, size, false, false) : nullptr;
}

// A texture with an unordered-access view.
inline D3D11::Texture* BorrowTexture(uint32_t w, uint32_t h, Platform::Gpu::Format format)
{
    D3D11::RenderTargetCache* cache = Cache();
    return cache && w && h ? cache->GetTexture(w, h, format, format, 1, true, format) : nullptr;
}

inline bool IsWritable(const char* semantic) { return semantic[0] == 'R' && semantic[1] == 'W'; }

inline void Bind(BaseShader* e, const char* semantic, D3D11::StructuredBuffer* buffer)
{
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic(semantic)) {
        if (IsWritable(semantic))
            p->SetUnorderedAccessView(buffer ? buffer->GetUnorderedAccessView() : nullptr);
        else
            p->SetStructuredBuffer(buffer);
    }
}

inline void Bind(BaseShader* e, const char* semantic, D3D11::Texture* texture)
{
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic(semantic)) {
        if (IsWritable(semantic))
            p->SetUnorderedAccessView(texture ? texture->GetUnorderedAccessView() : nullptr);
        else
            p->SetTexture(texture);
    }
}

// A raw buffer for reading (its shader-resource view); null unbinds.
inline void BindRaw(BaseShader* e, const char* semantic, D3D11::RawBuffer* buffer)
{
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic(semantic))
        p->SetShaderResourceView(buffer ? buffer->GetShaderResourceView() : nullptr);
}

// The compute stage's writable views unbound (a pass's writes stay bound
// until then).
inline void UnbindComputeWrites()
{
    if (Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
        Platform::Gpu::UnorderedAccessView* none[8] = {};
        gpu->CSSetUnorderedAccessViews(0, 8, none, nullptr);
    }
}

inline void BindUInt(BaseShader* e, const char* semantic, uint32_t value)
{
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic(semantic)) p->SetInt(int32_t(value));
}

inline void BindFloat(BaseShader* e, const char* semantic, float value)
{
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic(semantic)) p->SetFloat(value);
}

inline void BindMatrix(BaseShader* e, const char* semantic, const Core::Matrix44& m)
{
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic(semantic)) p->SetMatrix(m);
}

// Selects the technique and dispatches; false when the effect lacks it.
inline bool Run(BaseShader* e, RenderContext* context, const char* technique, uint32_t x, uint32_t y, uint32_t z)
{
    D3D11::ShaderTechnique* t = e->GetTechnique(technique);
    if (!t || !e->SetTechnique(t) || !x || !y || !z) return false;
    e->DispatchAllPasses(*context, x, y, z);
    return true;
}

} // namespace Tessarine::Fwd::Raytrace
