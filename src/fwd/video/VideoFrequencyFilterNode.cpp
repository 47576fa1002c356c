/*
 * Runs the chain's image through a forward FFT, a filter pass on the spectrum and the inverse FFT,
 * then draws the result at the input's size. ProcessImage drives it all: it picks the effect,
 * keeps m_fft matched to the rounded-up sides and passes the data between two raw buffers borrowed
 * from the cache. The built-in effect is shared between nodes through one file-level pointer, so
 * parameters set on it are cleared again after use.
 */
#include "fwd/video/VideoFrequencyFilterNode.h"

#include "d3d11/FFT.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

BaseShader* g_frequencyFilterEffect = nullptr;

// A null argument unbinds that view. The passes are bracketed with such calls because D3D11 does
// not allow a resource to stay bound for reading while it is written, and the buffers swap roles
// between passes.
void SetSpectrumViews(BaseShader* effect, D3D11::RawBuffer* read, D3D11::RawBuffer* write)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("IMAGEFFTBUFFER")) p->SetRawBuffer(read);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("RWIMAGEFFTBUFFER"))
        p->SetUnorderedAccessView(write ? write->GetUnorderedAccessView() : nullptr);
}

void RunSpectrumPass(BaseShader* effect, RenderContext* context, const char* technique, uint32_t width, uint32_t height)
{
    D3D11::ShaderTechnique* selected = effect->GetTechnique(technique);
    if (!selected || !context) return;
    effect->SetTechnique(selected);
    // One group covers 8 elements along each side, so 1024 by 512 dispatches 128 by 64 groups. The
    // sides are powers of two of at least 16 here, so the divisions leave no remainder.
    effect->DispatchAllPasses(*context, width / 8, height / 8, 1);
}

} // namespace

VideoFrequencyFilterNode::VideoFrequencyFilterNode()
{
    if (D3D11::RenderDevice::GetInstance())
        m_ownEffect = TakeShared(g_frequencyFilterEffect,
                                 [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
}

VideoFrequencyFilterNode::~VideoFrequencyFilterNode()
{
    m_fft.reset();
    m_effect = nullptr;
    ReleaseShared(m_ownEffect, g_frequencyFilterEffect);
}

uint32_t VideoFrequencyFilterNode::TransformSide(uint32_t side)
{
    // 640 gives 1024, 512 stays 512 and 0 gives 1. The bound on p stops the doubling at 2^31,
    // since one more shift would wrap to 0 and the loop would never end.
    uint32_t p = 1;
    while (p < side && p < (1u << 31)) p <<= 1;
    return p;
}

bool VideoFrequencyFilterNode::MakeTransform(uint32_t width, uint32_t height)
{
    m_fft = std::make_unique<D3D11::FFT>();
    return m_fft->Create(width, height);
}

void VideoFrequencyFilterNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                            D3D11::RenderTarget* inColour)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!inColour || !cache) return;
    // The constructor takes the effect only when a device exists, so a node made earlier gets it
    // here on its first run with one.
    if (!m_ownEffect)
        m_ownEffect = TakeShared(g_frequencyFilterEffect,
                                 [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    m_effect = m_customEffect ? m_customEffect : m_ownEffect;
    if (!m_effect) return;
    const uint32_t w = inColour->GetWidth(), h = inColour->GetHeight();
    if (w < kMinSide || h < kMinSide) return;
    const uint32_t W = TransformSide(w), H = TransformSide(h);

    // The comparison uses the rounded sides, so a change from 640 to 600 wide keeps the transform,
    // as both round to 1024.
    if (m_fft && (m_fft->GetWidth() != W || m_fft->GetHeight() != H)) m_fft.reset();
    // A size whose transform could not be made is not tried again (its
    // failure is on record) until the size changes.
    if (!m_fft && (W != m_failedWidth || H != m_failedHeight)) {
        // Counts attempts, failed ones included. The failed sides start at 0, which no rounded
        // side can equal, so the first size is always tried.
        ++m_transformBuilds;
        if (!MakeTransform(W, H) || !m_fft || !m_fft->IsCreated()) {
            m_fft.reset();
            m_failedWidth = W;
            m_failedHeight = H;
        }
    }
    // Without a transform the image goes on as it came.
    if (!m_fft) {
        outColour = inColour;
        return;
    }

    BaseShader* effect = m_effect;
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("FFTWIDTH")) p->SetUInt(W);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("FFTHEIGHT")) p->SetUInt(H);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("IMAGESOURCETEXTURE"))
        p->SetTexture(inColour->GetTexture());

    // Each element is a complex number of 8 bytes: 1024 by 512 needs 4,194,304 bytes per buffer.
    const uint32_t bytes = W * H * 8;
    D3D11::RawBuffer* a = cache->GetRawBuffer(bytes);
    D3D11::RawBuffer* b = cache->GetRawBuffer(bytes);
    // Stays false when either buffer is missing, which leads to the branch that passes the input
    // on.
    bool transformed = false;
    if (a && b) {
        a->ClearUnorderedAccessView();
        SetSpectrumViews(effect, nullptr, a);
        RunSpectrumPass(effect, context, "GenerateFFTSourceData", W, H);
        SetSpectrumViews(effect, nullptr, nullptr);
        {
            GpuMarker section("ForwardFFT");
            transformed = m_fft->ForwardTransform(b, a);
        }
        SetSpectrumViews(effect, b, b);
        RunSpectrumPass(effect, context, "FilterImage", W, H);
        SetSpectrumViews(effect, nullptr, nullptr);
        {
            GpuMarker section("InverseFFT");
            // The call stands left of && so that the inverse runs even after a failed forward
            // transform; the result is true only if both succeeded.
            transformed = m_fft->InverseTransform(a, b) && transformed;
        }
    }
    if (transformed) {
        // The target has the input's own sides, not the transform's larger ones.
        D3D11::RenderTarget* target = cache->GetRenderTarget(int32_t(w), int32_t(h), inColour->GetFormat(), 1);
        if (target && device->PushRenderTargets(&target, 1, nullptr, false)) {
            SetSpectrumViews(effect, a, nullptr);
            effect->DrawFullScreen("CopyToScreen");
            device->PopRenderTargets();
            SetSpectrumViews(effect, nullptr, nullptr);
        }
        outColour = target;
    } else {
        outColour = inColour;
    }
    // Reached on success and failure alike, so the effect does not keep hold of the input's
    // texture after the run.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("IMAGESOURCETEXTURE")) p->SetTexture(nullptr);
    // The buffers go back only now because CopyToScreen reads its image from a. Each is tested by
    // itself, since one may have been obtained without the other.
    if (a) cache->UnlockCacheEntry(cache->GetRawBufferList(), a);
    if (b) cache->UnlockCacheEntry(cache->GetRawBufferList(), b);
}

} // namespace Tessarine::Fwd
