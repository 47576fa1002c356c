/*
 * Codes textures into BC blocks with a compute pass and, as a post effect, shows the image after a
 * trip through BC1. The public Compress methods differ only in the formats, techniques and
 * threshold they hand to Compress. Compress draws the source into an RGBA8 copy of padded size,
 * codes that copy into an integer texture with one texel per block, and copies the bits into the
 * output. The effect comes from AcquireEffect, which prefers the node's shader slot to the shared
 * effect.
 */
#include "fwd/postfx/DXTCompressionPostProcess.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;

namespace {

BaseShader* g_effect = nullptr;

// A null texture unbinds the view, and an effect without the semantic is left alone.
void BindOutput(BaseShader* effect, const char* semantic, D3D11::Texture* texture)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic))
        p->SetUnorderedAccessView(texture ? texture->GetUnorderedAccessView() : nullptr);
}

} // namespace

DXTCompressionPostProcess::DXTCompressionPostProcess() = default;

DXTCompressionPostProcess::~DXTCompressionPostProcess()
{
    // The slot is cleared only when it holds the class's effect, and before that reference is
    // given up, so no pointer to a released effect stays behind.
    if (m_shader == m_ownEffect) m_shader = nullptr;
    ReleaseShared(m_ownEffect, g_effect);
}

BaseShader* DXTCompressionPostProcess::AcquireEffect()
{
    // Nothing is taken without a device, and m_ownEffect then stays null, so a later call tries
    // again.
    if (!m_ownEffect && D3D11::RenderDevice::GetInstance())
        m_ownEffect = TakeShared(g_effect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    // Once filled, the slot keeps the class's effect; a document's effect already there is never
    // replaced.
    if (!m_shader) m_shader = m_ownEffect;
    return m_shader;
}

void DXTCompressionPostProcess::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    ApplyToLayer(context, manager);
}

void DXTCompressionPostProcess::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!IsEffectActive() || !colourBuffer || !colourBuffer->GetTexture() || !context) return;
    BaseShader* effect = AcquireEffect();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!effect || !cache) return;
    // The size CompressDXT1 takes: the image's, rounded up to multiples of 4.
    const uint32_t width = (colourBuffer->GetWidth() + 3) / 4 * 4, height = (colourBuffer->GetHeight() + 3) / 4 * 4;
    // Both formats are BC1 because this texture is only copied into and sampled; the compute pass
    // writes to a separate integer texture.
    D3D11::Texture* blocks = cache->GetTexture(width, height, Gpu::FORMAT_BC1_UNORM, Gpu::FORMAT_BC1_UNORM, 1, false,
                                               Gpu::Format(0));
    if (!blocks) return;
    // The image is drawn back only after the compression answered true; otherwise colourBuffer
    // stays as it was.
    if (CompressDXT1(blocks, colourBuffer->GetTexture(), context, false)) {
        effect->SetTexture("DXTTEXTURE", blocks);
        DrawIntoNewTarget(effect, "CopyToOutput", colourBuffer, context);
        effect->SetTexture("DXTTEXTURE", nullptr);
    }
    // Reached on success and failure alike, after DXTTEXTURE has been unbound, so the cache never
    // lends out a texture this effect still reads.
    cache->UnlockCacheEntry(cache->GetTextureList(), blocks);
}

bool DXTCompressionPostProcess::CompressDXT1(D3D11::Texture* output, D3D11::Texture* source, RenderContext* context,
                                             bool alphaTest)
{
    // A BC1 block is 8 bytes, which is one R32G32_UINT texel. The threshold -1 lies below any
    // alpha the UNORM copy can hold, and so turns the alpha test off.
    return Compress(output, source, context, Gpu::FORMAT_BC1_UNORM, "CopySources", Gpu::FORMAT_R32G32_UINT,
                    "DXT1Compress", "DXT1Compress", alphaTest ? 0.3f : -1.0f);
}

bool DXTCompressionPostProcess::CompressDXT5(D3D11::Texture* output, D3D11::Texture* source, RenderContext* context)
{
    // A BC3 block is 16 bytes, hence the four-component block format.
    return Compress(output, source, context, Gpu::FORMAT_BC3_UNORM, "CopySources", Gpu::FORMAT_R32G32B32A32_UINT,
                    "DXT5Compress", "DXT5Compress", -1.0f);
}

bool DXTCompressionPostProcess::CompressHapQ(D3D11::Texture* output, D3D11::Texture* source, RenderContext* context)
{
    // Only the copy technique and the marker name differ from CompressDXT5: the colour conversion
    // belongs to the copy, and the block coder is the same.
    return Compress(output, source, context, Gpu::FORMAT_BC3_UNORM, "CopySourcesHapQ",
                    Gpu::FORMAT_R32G32B32A32_UINT, "DXT5Compress", "HapQCompress", -1.0f);
}

bool DXTCompressionPostProcess::CompressBC4(D3D11::Texture* output, D3D11::Texture* source, RenderContext* context)
{
    // A BC4 block is 8 bytes like BC1, so it shares the two-component block format.
    return Compress(output, source, context, Gpu::FORMAT_BC4_UNORM, "CopySources", Gpu::FORMAT_R32G32_UINT,
                    "BC4Compress", "BC4Compress", -1.0f);
}

bool DXTCompressionPostProcess::Compress(D3D11::Texture* output, D3D11::Texture* source, RenderContext* context,
                                         uint32_t outputFormat, const char* copyTechnique, uint32_t blockFormat,
                                         const char* technique, const char* section, float alphaThreshold)
{
    BaseShader* effect = AcquireEffect();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    // The pointers are tested before GetDesc is read. The output's format must equal the requested
    // one, as the final copy moves raw bits without converting them.
    if (!effect || !output || !source || !context || !cache || !gpu || !output->GetTexture() ||
        output->GetDesc().Format != outputFormat)
        return false;
    // Without either pass the block texture would stay unwritten: the output
    // is left as it is rather than filled with whatever the cache lent.
    D3D11::ShaderTechnique* selected = effect->GetTechnique(technique);
    if (!selected || !effect->GetTechnique(copyTechnique)) return false;
    // Rounds up to whole blocks: 1921 gives 1924 / 4 * 4 = 1924, while 1920 gives 1923 / 4 * 4 =
    // 1920. An empty source stays 0 and is refused below.
    const uint32_t width = (source->GetWidth() + 3) / 4 * 4, height = (source->GetHeight() + 3) / 4 * 4;
    if (width == 0 || height == 0 || output->GetWidth() != width || output->GetHeight() != height) return false;

    D3D11::RenderTarget* copy =
        cache->GetRenderTarget(int32_t(width), int32_t(height), Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    // One texel per block: a 1924 x 1080 image needs 481 x 270. The coder writes integers because
    // Direct3D 11 gives block-compressed formats no unordered access.
    D3D11::Texture* blocks = cache->GetTexture(width / 4, height / 4, Gpu::Format(blockFormat), Gpu::Format(0), 1,
                                               true, Gpu::Format(blockFormat));
    const bool made = copy && blocks && copy->GetTexture() && blocks->GetTexture();
    if (made) {
        effect->SetTexture("INPUTTEXTURE", source);
        // The pop belongs to a successful push, so both it and the draw stay inside this test.
        if (device->PushRenderTargets(&copy, 1, nullptr, false)) {
            effect->DrawFullScreen(copyTechnique);
            device->PopRenderTargets();
        }
        // From here the same semantic reads the padded copy. This must follow the pop, since a
        // texture cannot be a render target and a shader input at once.
        effect->SetTexture("INPUTTEXTURE", copy->GetTexture());
        effect->SetFloat("DXT1ALPHATHRESHOLD", alphaThreshold);
        // The two block sizes are written through separate variables of the effect; the same
        // choice has to be made when unbinding.
        const bool wide = blockFormat == Gpu::FORMAT_R32G32B32A32_UINT;
        BindOutput(effect, wide ? "OUTPUTDXT5TEXTURE" : "OUTPUTTEXTURE", blocks);
        {
            GpuMarker marker(section);
            effect->SetTechnique(selected);
            // A group covers 32 x 32 pixels, or 8 x 8 blocks, and the count rounds up: 1924 x 1080
            // takes 61 x 34 groups. Groups at the edge reach past the texture, where Direct3D
            // drops the writes.
            effect->DispatchAllPasses(*context, (width + 31) / 32, (height + 31) / 32, 1);
        }
        BindOutput(effect, wide ? "OUTPUTDXT5TEXTURE" : "OUTPUTTEXTURE", nullptr);
        effect->SetTexture("INPUTTEXTURE", nullptr);
        // Each texel of the block texture is one block, bit for bit.
        gpu->CopyResource(output->GetTexture(), blocks->GetTexture());
    }
    // Either allocation may have failed alone, so each is handed back on its own test.
    if (copy) cache->UnlockRenderTarget(copy);
    if (blocks) cache->UnlockCacheEntry(cache->GetTextureList(), blocks);
    return made;
}

} // namespace Tessarine::Fwd
