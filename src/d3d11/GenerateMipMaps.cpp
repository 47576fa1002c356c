/*
 * Fills mip levels by bouncing between two textures borrowed from the render target cache: each
 * pass writes one level into one of them, the result is copied into the matching level of the
 * destination, and the two swap so that the next pass reads what was just written. The destination
 * itself is only ever a copy target. CreateMipMappedTexture makes a destination and hands it to
 * GenerateMips, which also works directly on an existing texture. Both give up early if the
 * constructor could not acquire the effect.
 */
#include "d3d11/GenerateMipMaps.h"

#include "d3d11/DeviceAccess.h"
#include "d3d11/EffectDraw.h"
#include "d3d11/GPUTimer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Shader.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/FormatInfo.h"
#include "platform/gpu/Resource.h"

#include <algorithm>

namespace Tessarine::D3D11 {

namespace Gpu = Platform::Gpu;

namespace {

SharedEffect g_effect("GenerateMipsShader", "GenerateMipMaps.fx");

// Block-compressed, 16-bit packed, BGRA and XR-bias formats; and integer and
// depth formats, which a float box filter cannot read.
bool IsRefusedFormat(Gpu::Format format)
{
    const Gpu::FormatInfo& info = Gpu::GetFormatInfo(format);
    return (format >= 70 && format <= 99) || info.integer || info.depth;
}

} // namespace

GenerateMipMaps::GenerateMipMaps()
{
    m_shader = g_effect.Acquire();
    AddDeviceListener(this);
}

GenerateMipMaps::~GenerateMipMaps()
{
    RemoveDeviceListener(this);
    // Only an Acquire that gave a shader is paired with a Release.
    if (m_shader) g_effect.Release();
    m_shader = nullptr;
}

uint32_t GenerateMipMaps::LevelCount(uint32_t width, uint32_t height, uint32_t maxLevels)
{
    uint32_t levels = 1;
    // Counts halvings until both sides are 4 or less: 256 × 64 halves six times to 4 × 1, giving 7
    // levels before the cap. The shorter side may shift down to 0 here, which does no harm because
    // the loop only compares; the real level sizes come from NextLevelSize, which stops at 1.
    for (uint32_t w = width, h = height; w > 4 || h > 4; w >>= 1, h >>= 1) ++levels;
    return std::min(levels, maxLevels);
}

Texture* GenerateMipMaps::CreateMipMappedTexture(Texture* source, uint32_t maxLevels)
{
    if (!m_shader || !source || !source->GetTexture() || source->GetWidth() < 4 || source->GetHeight() < 4)
        return nullptr;
    const Gpu::Texture2DDesc& sourceDesc = source->GetDesc();
    Gpu::Texture2DDesc desc;
    desc.Width = sourceDesc.Width;
    desc.Height = sourceDesc.Height;
    desc.MipLevels = LevelCount(sourceDesc.Width, sourceDesc.Height, maxLevels);
    desc.ArraySize = sourceDesc.ArraySize;
    desc.Format = sourceDesc.Format;
    desc.SampleDesc = sourceDesc.SampleDesc;
    desc.Usage = Gpu::USAGE_DEFAULT;
    // No unordered access is asked for, since the shader writes the borrowed textures and the
    // levels arrive here by copy.
    desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
    desc.CPUAccessFlags = 0;
    desc.MiscFlags = 0;
    auto* texture = new Texture();
    // The format is checked only inside GenerateMips, so a refused one gets this far with a
    // texture already made; the release drops it.
    if (!texture->CreateFromDesc(desc, nullptr, 0, Gpu::FORMAT_UNKNOWN) || !GenerateMips(texture, source)) {
        texture->Release();
        return nullptr;
    }
    return texture;
}

bool GenerateMipMaps::GenerateMips(Texture* destination, Texture* source)
{
    RenderDevice* device = RenderDevice::GetInstance();
    Gpu::Context* context = GetGpuContext();
    RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!m_shader || !context || !cache || !destination || !destination->GetTexture() || !source ||
        !source->GetTexture())
        return false;
    const uint32_t width = source->GetWidth(), height = source->GetHeight();
    const Gpu::Format format = source->GetFormat();
    // Every refusal comes before the timer section opens and the textures are borrowed, so these
    // returns have nothing to undo.
    if (width < 4 || height < 4 || IsRefusedFormat(format) || !SelectTechnique(m_shader, "GenerateMipBoxFilter"))
        return false;
    ShaderParam* sourceParam = m_shader->GetParamBySemantic("SRCTEXTURE");
    ShaderParam* destinationParam = m_shader->GetParamBySemantic("RWDSTTEXTURE");
    ShaderParam* destinationSize = m_shader->GetParamBySemantic("DSTSIZE");
    ShaderParam* sourceSize = m_shader->GetParamBySemantic("SRCSIZE");
    float size[2] = {float(width), float(height)};
    if (sourceSize) sourceSize->SetFloat2(size);

    // Size of level 1; the loop steps it down after each pass. A 10 × 6 source gives 5 × 3, then 2
    // × 1.
    uint32_t w = NextLevelSize(width), h = NextLevelSize(height);
    GPUTimer* timer = GPUTimer::m_instance;
    if (timer) timer->BeginSection("GenerateMips", nullptr);
    // Both are borrowed at the size of level 1, the largest one written, and serve all smaller
    // levels through their top left corner.
    Texture* read = cache->GetTexture(w, h, format, format, 1, true, format);
    Texture* write = cache->GetTexture(w, h, format, format, 1, true, format);

    // If either is missing, level 0 is still copied but no further level is filled, and the result
    // is false.
    const bool borrowed = read && write;
    context->CopySubresourceRegion(destination->GetTexture(), 0, 0, 0, 0, source->GetTexture(), 0, nullptr);
    const uint32_t levels = destination->GetDesc().MipLevels;
    if (borrowed) {
        for (uint32_t level = 1; level < levels; ++level) {
            // The first pass reads the source itself, because nothing has been written to the
            // borrowed pair yet.
            if (sourceParam) sourceParam->SetTexture(level == 1 ? source : read);
            if (destinationParam) destinationParam->SetUnorderedAccessView(write->GetUnorderedAccessView());
            if (destinationSize) destinationSize->SetUInt2(w, h);
            // One group per 8 texels, rounded up so that a partial block is covered: a width of 20
            // gives 27 / 8 = 3 groups.
            DispatchTechnique(m_shader, "GenerateMipBoxFilter", (w + 7) / 8, (h + 7) / 8, 1);
            // The level just written is the source of the next pass, so its size must be set
            // before w and h move on.
            size[0] = float(w);
            size[1] = float(h);
            if (sourceSize) sourceSize->SetFloat2(size);
            // The borrowed texture is larger than the level from level 2 on, so the box limits the
            // copy to the part this pass wrote.
            Gpu::Box box;
            box.right = w;
            box.bottom = h;
            box.back = 1;
            context->CopySubresourceRegion(destination->GetTexture(), level, 0, 0, 0, write->GetTexture(), 0, &box);
            std::swap(read, write);
            w = NextLevelSize(w);
            h = NextLevelSize(h);
        }
    }
    // The views stay bound in the effect until the next use: unbind them so
    // that the borrowed textures can be written elsewhere.
    if (sourceParam) sourceParam->SetTexture(nullptr);
    if (destinationParam) destinationParam->SetUnorderedAccessView(nullptr);
    // Also reached when only one of the two was obtained, so that one still goes back to the
    // cache.
    if (read) cache->UnlockCacheEntry(cache->GetTextureList(), read);
    if (write) cache->UnlockCacheEntry(cache->GetTextureList(), write);
    if (timer) timer->EndSection();
    return borrowed;
}

} // namespace Tessarine::D3D11
