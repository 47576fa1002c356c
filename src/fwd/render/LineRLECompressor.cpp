/*
 * Encodes a texture's rows as run lengths in three compute passes that hand their results on
 * through borrowed scratch buffers. The first writes each row's code and its length, the second
 * turns the lengths into row offsets and a total, and the third packs the rows together. The
 * packed rows and the total are then copied into the caller's buffers. Each pass's write views are
 * released before the next pass reads the same buffers.
 */
#include "fwd/render/LineRLECompressor.h"

#include "core/system/LogMessage.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/render/BaseShader.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

namespace Tessarine::Fwd {

namespace {

constexpr const char* kEffectName = "RLECompressShader.fx";

void BindView(BaseShader* shader, const char* semantic, D3D11::StructuredBuffer* buffer, bool write)
{
    // A semantic the effect lacks is passed over; a null buffer clears the binding.
    D3D11::ShaderParam* param = shader->GetVariableBySemantic(semantic);
    if (!param) return;
    if (write) param->SetUnorderedAccessView(buffer ? buffer->GetUnorderedAccessView() : nullptr);
    else param->SetShaderResourceView(buffer ? buffer->GetShaderResourceView() : nullptr);
}

// Selects the technique and dispatches; a technique the effect lacks is
// skipped.
void Run(BaseShader* shader, RenderContext& context, const char* technique, uint32_t rows)
{
    D3D11::ShaderTechnique* selected = shader->GetTechnique(technique);
    if (!selected) return;
    shader->SetTechnique(selected);
    shader->DispatchAllPasses(context, 1, rows, 1);
}

} // namespace

BaseShader* LineRLECompressor::s_shared = nullptr;

LineRLECompressor::LineRLECompressor()
{
    // The first compressor loads the effect, and the reference detached here is that compressor's
    // own; later ones add theirs. If loading fails both pointers stay null, so the next
    // constructor tries again.
    if (!s_shared) {
        Core::Ref<BaseShader> made = BaseShader::CreateFromEmbedded(kEffectName);
        if (!made) return;
        made->SetName("RLECompressShader");
        s_shared = made.Detach();
    } else {
        s_shared->AddRef();
    }
    m_shader = s_shared;
}

LineRLECompressor::~LineRLECompressor()
{
    // The shared pointer is cleared when the count reaches zero; otherwise the next constructor
    // would add a reference to a destroyed effect.
    if (m_shader && m_shader->Release() == 0) s_shared = nullptr;
}

bool LineRLECompressor::CompressLines(D3D11::StructuredBuffer* data, D3D11::StructuredBuffer* size,
                                      D3D11::Texture* source, RenderContext* context)
{
    if (!m_shader || !data || !size || !source || !context) return false;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    if (!cache || !gpu) return false;
    const uint32_t width = source->GetWidth(), height = source->GetHeight();
    // Keeps width x height x 8, computed below in 32 bits, from wrapping.
    if (width == 0 || height == 0 || uint64_t(width) * height * 8 > 0xFFFFFFFFull) return false;
    // The sizes must match exactly, because CopyResource copies whole resources of equal size. A
    // 1920 x 1080 frame needs 16,588,800 bytes of data, which is the 4,147,200 words of the output
    // scratch buffer.
    if (data->GetElementCount() * uint64_t(data->GetElementSize()) != uint64_t(width) * height * 8 ||
        size->GetElementCount() * uint64_t(size->GetElementSize()) != 16) {
        TESS_LOG(1, "LineRLECompressor", "") << "The run-length buffers do not fit a frame of " << width << " x "
                                             << height << ".";
        return false;
    }

    D3D11::StructuredBuffer* lengths = cache->GetStructuredBuffer(height, 4, false, false);
    // This buffer has four times the words of the packed output: 8 per pixel against 2.
    D3D11::StructuredBuffer* rows = cache->GetStructuredBuffer(width * height * 8, 4, false, false);
    D3D11::StructuredBuffer* offsets = cache->GetStructuredBuffer(height, 4, false, false);
    D3D11::StructuredBuffer* total = cache->GetStructuredBuffer(4, 4, false, false);
    D3D11::StructuredBuffer* output = cache->GetStructuredBuffer(width * height * 2, 4, false, false);
    D3D11::StructuredBuffer* borrowed[] = {lengths, rows, offsets, total, output};
    // One missing buffer skips all the passes, but those that were obtained are still given back
    // at the end.
    bool complete = true;
    for (D3D11::StructuredBuffer* buffer : borrowed) complete = complete && buffer;

    if (complete) {
        BaseShader* shader = m_shader;
        // Borrowed buffers may carry an earlier user's contents, so each is zeroed before the pass
        // that writes it.
        lengths->ClearUnorderedAccessView(0);
        rows->ClearUnorderedAccessView(0);
        BindView(shader, "RWLINERLELENGTHBUFFER", lengths, true);
        BindView(shader, "RWLINERLEBUFFER", rows, true);
        shader->SetInt("IMAGEWIDTH", int32_t(width));
        shader->SetInt("IMAGEHEIGHT", int32_t(height));
        shader->SetTexture("INPUTBUFFER", source);
        Run(shader, *context, "RLECompressLines", height);
        // Direct3D 11 does not let a buffer be bound for writing and reading at once, so the write
        // views go before the same buffers are bound as inputs below.
        BindView(shader, "RWLINERLELENGTHBUFFER", nullptr, true);
        BindView(shader, "RWLINERLEBUFFER", nullptr, true);

        BindView(shader, "LINERLELENGTHBUFFER", lengths, false);
        BindView(shader, "LINERLEBUFFER", rows, false);
        offsets->ClearUnorderedAccessView(0);
        total->ClearUnorderedAccessView(0);
        BindView(shader, "RWLINERLEOFFSETBUFFER", offsets, true);
        BindView(shader, "RWTOTALSIZEBUFFER", total, true);
        Run(shader, *context, "GenerateLineOffsets", 1);
        BindView(shader, "RWLINERLEOFFSETBUFFER", nullptr, true);
        BindView(shader, "RWTOTALSIZEBUFFER", nullptr, true);

        // The lengths and rows are still bound from the pass before; only the offsets are added.
        BindView(shader, "LINERLEOFFSETBUFFER", offsets, false);
        output->ClearUnorderedAccessView(0);
        BindView(shader, "RWOUTPUTBUFFER", output, true);
        Run(shader, *context, "CompactLines", height);
        // The effect outlives this call, so it must not keep views of scratch buffers that go back
        // to the cache, nor the source texture.
        for (const char* semantic : {"LINERLELENGTHBUFFER", "LINERLEBUFFER", "LINERLEOFFSETBUFFER"})
            BindView(shader, semantic, nullptr, false);
        BindView(shader, "RWOUTPUTBUFFER", nullptr, true);
        shader->SetTexture("INPUTBUFFER", nullptr);

        gpu->CopyResource(data->GetBuffer(), output->GetBuffer());
        gpu->CopyResource(size->GetBuffer(), total->GetBuffer());
    }
    // The buffers can go back although the copies are only queued: the context's commands take
    // effect in order, so a later user's writes come after them.
    for (D3D11::StructuredBuffer* buffer : borrowed)
        if (buffer) cache->UnlockCacheEntry(cache->GetStructuredBufferList(), buffer);
    return complete;
}

} // namespace Tessarine::Fwd
