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

void BindOutput(BaseShader* effect, const char* semantic, D3D11::Texture* texture)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic))
        p->SetUnorderedAccessView(texture ? texture->GetUnorderedAccessView() : nullptr);
}

} // namespace

DXTCompressionPostProcess::DXTCompressionPostProcess() = default;

DXTCompressionPostProcess::~DXTCompressionPostProcess()
{
    ReleaseShared(m_effect, g_effect);
}

bool DXTCompressionPostProcess::CompressDXT1(D3D11::Texture* output, D3D11::Texture* source, RenderContext* context,
                                             bool alphaTest)
{
    return Compress(output, source, context, Gpu::FORMAT_BC1_UNORM, "CopySources", Gpu::FORMAT_R32G32_UINT,
                    "DXT1Compress", "DXT1Compress", alphaTest ? 0.3f : -1.0f);
}

bool DXTCompressionPostProcess::CompressDXT5(D3D11::Texture* output, D3D11::Texture* source, RenderContext* context)
{
    return Compress(output, source, context, Gpu::FORMAT_BC3_UNORM, "CopySources", Gpu::FORMAT_R32G32B32A32_UINT,
                    "DXT5Compress", "DXT5Compress", -1.0f);
}

bool DXTCompressionPostProcess::CompressHapQ(D3D11::Texture* output, D3D11::Texture* source, RenderContext* context)
{
    return Compress(output, source, context, Gpu::FORMAT_BC3_UNORM, "CopySourcesHapQ",
                    Gpu::FORMAT_R32G32B32A32_UINT, "DXT5Compress", "HapQCompress", -1.0f);
}

bool DXTCompressionPostProcess::CompressBC4(D3D11::Texture* output, D3D11::Texture* source, RenderContext* context)
{
    return Compress(output, source, context, Gpu::FORMAT_BC4_UNORM, "CopySources", Gpu::FORMAT_R32G32_UINT,
                    "BC4Compress", "BC4Compress", -1.0f);
}

bool DXTCompressionPostProcess::Compress(D3D11::Texture* output, D3D11::Texture* source, RenderContext* context,
                                         uint32_t outputFormat, const char* copyTechnique, uint32_t blockFormat,
                                         const char* technique, const char* section, float alphaThreshold)
{
    if (!m_effect && D3D11::RenderDevice::GetInstance())
        m_effect =
            TakeShared(g_effect, [] { return BaseShader::CreateFromEmbedded("DXTCompressShader.fx").Detach(); });
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    if (!m_effect || !output || !source || !context || !cache || !gpu || !output->GetTexture() ||
        output->GetDesc().Format != outputFormat)
        return false;
    const uint32_t width = (source->GetWidth() + 3) / 4 * 4, height = (source->GetHeight() + 3) / 4 * 4;
    if (width == 0 || height == 0 || output->GetWidth() != width || output->GetHeight() != height) return false;

    D3D11::RenderTarget* copy =
        cache->GetRenderTarget(int32_t(width), int32_t(height), Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    D3D11::Texture* blocks = cache->GetTexture(width / 4, height / 4, Gpu::Format(blockFormat), Gpu::Format(0), 1,
                                               true, Gpu::Format(blockFormat));
    const bool made = copy && blocks && copy->GetTexture() && blocks->GetTexture();
    if (made) {
        m_effect->SetTexture("INPUTTEXTURE", source);
        if (device->PushRenderTargets(&copy, 1, nullptr, false)) {
            m_effect->DrawFullScreen(copyTechnique);
            device->PopRenderTargets();
        }
        m_effect->SetTexture("INPUTTEXTURE", copy->GetTexture());
        m_effect->SetFloat("DXT1ALPHATHRESHOLD", alphaThreshold);
        const bool wide = blockFormat == Gpu::FORMAT_R32G32B32A32_UINT;
        BindOutput(m_effect, wide ? "OUTPUTDXT5TEXTURE" : "OUTPUTTEXTURE", blocks);
        if (D3D11::ShaderTechnique* selected = m_effect->GetTechnique(technique)) {
            GpuMarker marker(section);
            m_effect->SetTechnique(selected);
            m_effect->DispatchAllPasses(*context, (width + 31) / 32, (height + 31) / 32, 1);
        }
        BindOutput(m_effect, wide ? "OUTPUTDXT5TEXTURE" : "OUTPUTTEXTURE", nullptr);
        m_effect->SetTexture("INPUTTEXTURE", nullptr);
        // Each texel of the block texture is one block, bit for bit.
        gpu->CopyResource(output->GetTexture(), blocks->GetTexture());
    }
    if (copy) cache->UnlockRenderTarget(copy);
    if (blocks) cache->UnlockCacheEntry(cache->GetTextureList(), blocks);
    return made;
}

} // namespace Tessarine::Fwd
