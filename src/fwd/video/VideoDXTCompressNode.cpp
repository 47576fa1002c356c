/*
 * Codes the input with a compute shader into an integer texture, turns that into a BC1 texture by
 * a raw resource copy, and draws the result into the output target. The intermediate textures come
 * from the render target cache and are unlocked once the next stage has used them, also when a
 * later allocation fails. Nodes of this type share one built-in effect through a file-level
 * pointer, and each holds one reference on it until it is destroyed.
 */
#include "fwd/video/VideoDXTCompressNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/familybase/VisionProcessingUtils.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;

namespace {

BaseShader* g_dxtCompressEffect = nullptr;

// Gives null while there is no render device, so a node built before the device starts without its
// own effect.
BaseShader* TakeDXTEffect()
{
    if (!D3D11::RenderDevice::GetInstance()) return nullptr;
    return TakeShared(g_dxtCompressEffect,
                      [] { return BaseShader::CreateFromEmbedded(VideoDXTCompressNode::kEffectName).Detach(); });
}

} // namespace

VideoDXTCompressNode::VideoDXTCompressNode() : m_ownEffect(TakeDXTEffect()) {}

VideoDXTCompressNode::~VideoDXTCompressNode()
{
    // m_effect only points at the custom or the built-in effect, so it is cleared without a
    // release; the reference to give back is the one in m_ownEffect.
    m_effect = nullptr;
    ReleaseShared(m_ownEffect, g_dxtCompressEffect);
}

void VideoDXTCompressNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                        D3D11::RenderTarget* inColour)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    // The constructor may have run without a device, so the effect is asked for again on each run
    // until there is one.
    if (!m_ownEffect) m_ownEffect = TakeDXTEffect();
    m_effect = m_customEffect ? m_customEffect : m_ownEffect;
    if (!m_effect || !inColour || !cache || !gpu || !context) return;
    const uint32_t w = inColour->GetWidth(), h = inColour->GetHeight();
    const uint32_t paddedW = BlockAlignedSide(w), paddedH = BlockAlignedSide(h);
    if (w == 0 || h == 0) return;

    // The coded area: the input itself, or a copy padded to whole blocks.
    D3D11::RenderTarget* padded = nullptr;
    D3D11::Texture* source = inColour->GetTexture();
    if (paddedW != w || paddedH != h) {
        padded = cache->GetRenderTarget(int32_t(paddedW), int32_t(paddedH), inColour->GetFormat(), 1);
        if (!padded) return;
        GetVisionUtils().CopyTarget(padded, source, context, false, false);
        source = padded->GetTexture();
    }

    // A texel of two 32-bit integers holds one 64-bit block, so each side is a quarter of the
    // padded side: 1920 x 1080 needs 480 x 270 texels.
    D3D11::Texture* blocks = cache->GetTexture(paddedW / 4, paddedH / 4, Gpu::FORMAT_R32G32_UINT,
                                               Gpu::FORMAT_R32G32_UINT, 1, true, Gpu::FORMAT_R32G32_UINT);
    if (blocks) {
        m_effect->SetTexture("INPUTTEXTURE", source);
        if (D3D11::ShaderParam* p = m_effect->GetVariableBySemantic("OUTPUTTEXTURE"))
            p->SetUnorderedAccessView(blocks->GetUnorderedAccessView());
        m_effect->SetFloat("DXT1ALPHATHRESHOLD", 0.0f);
        if (D3D11::ShaderTechnique* technique = m_effect->GetTechnique("DXT1Compress")) {
            m_effect->SetTechnique(technique);
            // The group counts are the block counts divided by 8 and rounded up, so a partly
            // filled last group still runs: 480 x 270 blocks take 60 x 34 groups.
            m_effect->DispatchAllPasses(*context, (paddedW / 4 + 7) / 8, (paddedH / 4 + 7) / 8, 1);
        }
        // Both bindings are cleared so that the effect does not go on pointing at textures that
        // return to the cache below.
        if (D3D11::ShaderParam* p = m_effect->GetVariableBySemantic("OUTPUTTEXTURE"))
            p->SetUnorderedAccessView(nullptr);
        m_effect->SetTexture("INPUTTEXTURE", nullptr);
    }
    if (padded) cache->UnlockRenderTarget(padded);
    if (!blocks) return;

    // Each texel of the block texture is one BC1 block, bit for bit.
    D3D11::Texture* compressed =
            cache->GetTexture(paddedW, paddedH, Gpu::FORMAT_BC1_UNORM, Gpu::FORMAT_BC1_UNORM, 1, false, Gpu::Format(0));
    if (compressed) gpu->CopyResource(compressed->GetTexture(), blocks->GetTexture());
    cache->UnlockCacheEntry(cache->GetTextureList(), blocks);
    if (!compressed) return;

    D3D11::RenderTarget* output = cache->GetRenderTarget(int32_t(w), int32_t(h), inColour->GetFormat(), 1);
    if (output) GetVisionUtils().CopyTarget(output, compressed, context, false, false);
    cache->UnlockCacheEntry(cache->GetTextureList(), compressed);
    outColour = output;
}

} // namespace Tessarine::Fwd
