/*
 * Codes a picture on the GPU in two steps: a full-screen draw fills the corner grid, then a
 * compute dispatch reads those corners and writes the blocks. CompressQDTBlocks does this for both
 * users: ProcessColourBuffer decodes the result straight back into the layer, while
 * CompressToStaging copies it into CPU-readable resources. Corners and blocks are borrowed from
 * the render-target cache, so a successful call must be followed by an unlock of each.
 */
#include "fwd/postfx/QDTCompressionPostProcess.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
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
// 8 x 8 pixels with two 4-bit codes each make 512 bits, or 64 bytes. The cached and the staging
// buffer share this stride because CopyResource needs resources of equal size.
constexpr uint32_t kBlockBytes = 64;

// A null buffer clears the binding, and an effect without the semantic is left alone, so callers
// need no checks of their own.
void BindBuffer(BaseShader* effect, const char* semantic, D3D11::StructuredBuffer* buffer, bool write)
{
    D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic);
    if (!p) return;
    if (write) p->SetUnorderedAccessView(buffer ? buffer->GetUnorderedAccessView() : nullptr);
    else p->SetShaderResourceView(buffer ? buffer->GetShaderResourceView() : nullptr);
}

} // namespace

QDTCompressionPostProcess::QDTCompressionPostProcess() = default;

QDTCompressionPostProcess::~QDTCompressionPostProcess()
{
    // m_shader was filled by plain assignment, so it is cleared before the reference behind it is
    // given back. A custom effect in the slot is left in place.
    if (m_shader == m_ownEffect) m_shader = nullptr;
    ReleaseShared(m_ownEffect, g_effect);
}

BaseShader* QDTCompressionPostProcess::AcquireEffect()
{
    // Without a render device nothing is made, and the next call tries again.
    if (!m_ownEffect && D3D11::RenderDevice::GetInstance())
        m_ownEffect = TakeShared(g_effect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    if (!m_shader) m_shader = m_ownEffect;
    return m_shader;
}

void QDTCompressionPostProcess::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    ApplyToLayer(context, manager);
}

void QDTCompressionPostProcess::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!IsEffectActive() || !colourBuffer || !colourBuffer->GetTexture() || !context) return;
    D3D11::RenderTarget* corners = nullptr;
    D3D11::StructuredBuffer* blocks = nullptr;
    if (!CompressQDTBlocks(corners, blocks, colourBuffer->GetTexture(), context)) return;
    D3D11::RenderTargetCache* cache = D3D11::RenderDevice::GetInstance()->GetRenderTargetCache();
    // CompressQDTBlocks has filled m_shader through AcquireEffect, and its success also proves
    // that the device and cache exist.
    BaseShader* effect = m_shader;
    effect->SetTexture("DOWNSAMPLEDTEXTURE", corners->GetTexture());
    BindBuffer(effect, "BLOCKBUFFER", blocks, false);
    DrawIntoNewTarget(effect, "CopyToOutput", colourBuffer, context);
    // Both inputs are unbound before the cache gets them back, so the effect keeps no resource
    // that may be lent out again.
    BindBuffer(effect, "BLOCKBUFFER", nullptr, false);
    effect->SetTexture("DOWNSAMPLEDTEXTURE", nullptr);
    cache->UnlockRenderTarget(corners);
    cache->UnlockCacheEntry(cache->GetStructuredBufferList(), blocks);
}

void QDTCompressionPostProcess::GridSize(uint32_t width, uint32_t height, uint32_t& across, uint32_t& down)
{
    // Rounds up to whole 16-pixel units of two blocks, so both counts are even: 1920 x 1080 gives
    // 240 x 136, the height being padded to 1088.
    across = (width + 15) / 16 * 2;
    down = (height + 15) / 16 * 2;
}

bool QDTCompressionPostProcess::CompressQDTBlocks(D3D11::RenderTarget*& corners, D3D11::StructuredBuffer*& blocks,
                                                  D3D11::Texture* source, RenderContext* context)
{
    corners = nullptr;
    blocks = nullptr;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    BaseShader* effect = AcquireEffect();
    if (!effect || !source || !context || !cache || source->GetWidth() == 0 || source->GetHeight() == 0)
        return false;
    // Without either coding pass the corners and blocks would stay as
    // cleared: nothing is coded rather than a blank picture.
    D3D11::ShaderTechnique* compress = effect->GetTechnique("CompressBlocks");
    if (!compress || !effect->GetTechnique("DownsampleSource")) return false;
    uint32_t across = 0, down = 0;
    GridSize(source->GetWidth(), source->GetHeight(), across, down);
    corners = cache->GetRenderTarget(int32_t(across), int32_t(down), Gpu::FORMAT_R16G16_FLOAT, 1);
    blocks = cache->GetStructuredBuffer(across * down, kBlockBytes, false, false);
    if (!corners || !blocks) {
        // One request may succeed without the other; it is returned here so that a false result
        // leaves nothing borrowed.
        if (corners) cache->UnlockRenderTarget(corners);
        if (blocks) cache->UnlockCacheEntry(cache->GetStructuredBufferList(), blocks);
        corners = nullptr;
        blocks = nullptr;
        return false;
    }
    corners->Clear(0.0f, 0.0f, 0.0f, 0.0f);
    effect->SetTexture("INPUTTEXTURE", source);
    // The corners are popped as render target before the dispatch reads them, since D3D11 does not
    // let one resource be bound for output and input at once.
    if (device->PushRenderTargets(&corners, 1, nullptr, false)) {
        effect->DrawFullScreen("DownsampleSource");
        device->PopRenderTargets();
    }
    {
        GpuMarker marker("CompressQDTBlocks");
        blocks->ClearUnorderedAccessView(0);
        effect->SetTexture("DOWNSAMPLEDTEXTURE", corners->GetTexture());
        BindBuffer(effect, "RWBLOCKBUFFER", blocks, true);
        effect->SetTechnique(compress);
        effect->DispatchAllPasses(*context, across, down, 1);
        // The write view is dropped so that the blocks can next be bound for reading, as
        // ProcessColourBuffer does.
        BindBuffer(effect, "RWBLOCKBUFFER", nullptr, true);
        effect->SetTexture("DOWNSAMPLEDTEXTURE", nullptr);
        effect->SetTexture("INPUTTEXTURE", nullptr);
    }
    return true;
}

bool QDTCompressionPostProcess::CompressToStaging(Core::Ref<D3D11::Texture>& corners,
                                                  Core::Ref<D3D11::StructuredBuffer>& blocks, D3D11::Texture* source,
                                                  RenderContext* context)
{
    D3D11::RenderTarget* cornerTarget = nullptr;
    D3D11::StructuredBuffer* blockBuffer = nullptr;
    if (!CompressQDTBlocks(cornerTarget, blockBuffer, source, context)) return false;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device->GetRenderTargetCache();
    Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    const uint32_t across = cornerTarget->GetWidth(), down = cornerTarget->GetHeight();
    if (!corners || corners->GetWidth() != across || corners->GetHeight() != down) {
        corners = Core::Ref<D3D11::Texture>(new D3D11::Texture());
        // A failed creation empties the slot, so this call reports false and a later one tries
        // again.
        if (!corners->CreateStaging(across, down, Gpu::FORMAT_R16G16_FLOAT)) corners.Reset();
    }
    if (!blocks || blocks->GetElementCount() != blockBuffer->GetElementCount()) {
        blocks = Core::Ref<D3D11::StructuredBuffer>(new D3D11::StructuredBuffer());
        if (!blocks->CreateStaging(blockBuffer->GetElementCount(), kBlockBytes)) blocks.Reset();
    }
    const bool copied = gpu && corners && blocks;
    if (copied) {
        // CopyResource only queues the copy. GPU commands keep their order, so the cached
        // resources can be unlocked straight after.
        gpu->CopyResource(corners->GetTexture(), cornerTarget->GetTexture()->GetTexture());
        gpu->CopyResource(blocks->GetBuffer(), blockBuffer->GetBuffer());
    }
    cache->UnlockRenderTarget(cornerTarget);
    cache->UnlockCacheEntry(cache->GetStructuredBufferList(), blockBuffer);
    return copied;
}

} // namespace Tessarine::Fwd
