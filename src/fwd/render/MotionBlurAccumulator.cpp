/*
 * Sums sub-frames into one target and turns the sum into their mean, each by a full-screen draw of
 * one shared effect. A caller offsets each sub-frame with SubFrameJitter, adds it with Accumulate,
 * passing first for the opening one, and calls Resolve with the number added. Both draws go
 * through EnsureEffect and do nothing without the effect.
 */
#include "fwd/render/MotionBlurAccumulator.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"

namespace Tessarine::Fwd {

namespace {

// A scrambled 32-bit value of v: the jitter's low-discrepancy-looking
// sequence (same value for the same sub-frame, so frames repeat exactly).
uint32_t Scramble(uint32_t v)
{
    const uint32_t a = v ^ 0xBC602Fu;
    const uint32_t e = a * 0x9E3779B9u;
    const uint32_t c = e ^ (e << 6) ^ (e >> 26);
    const uint32_t s = c * 0x9E3779B9u;
    return ((s >> 12) ^ (s << 5)) + s;
}

} // namespace

void MotionBlurAccumulator::SubFrameJitter(uint32_t n, float width, float height, float out[2])
{
    const float scale = 1.0f / 4294967296.0f;
    // The scrambled value maps to 0..1 and then to -0.8..0.8 over the extent: for a width of 1600
    // the offset stays within +-0.0005. The y axis takes the value of n + 1, so that the two axes
    // differ.
    out[0] = width > 0 ? -0.8f / width + float(Scramble(n)) * scale * 1.6f / width : 0.0f;
    out[1] = height > 0 ? -0.8f / height + float(Scramble(n + 1)) * scale * 1.6f / height : 0.0f;
}

bool MotionBlurAccumulator::EnsureEffect()
{
    if (m_effect) return true;
    if (m_failed) return false;
    m_effect = BaseShader::CreateFromEmbedded("MotionBlurAccumulation.fx");
    // A failure is remembered, so later frames do not try to create the effect again.
    m_failed = !m_effect;
    return !m_failed;
}

void MotionBlurAccumulator::Accumulate(D3D11::RenderTarget* subFrame, D3D11::RenderTarget* accumulation, bool first)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!device || !subFrame || !accumulation || !EnsureEffect()) return;
    device->PushRenderTargets(&accumulation, 1, nullptr, false);
    if (D3D11::ShaderParam* p = m_effect->GetVariableByName("SourceTexture")) p->SetTexture(subFrame->GetTexture());
    if (D3D11::ShaderParam* p = m_effect->GetVariableByName("SampleScale")) p->SetFloat(1.0f);
    m_effect->DrawFullScreen(first ? "AccumulateFirst" : "Accumulate");
    device->PopRenderTargets();
    // The source is unbound so that the sub-frame can be drawn into again without still being read
    // as a texture.
    if (D3D11::ShaderParam* p = m_effect->GetVariableByName("SourceTexture")) p->SetTexture(nullptr);
}

void MotionBlurAccumulator::Resolve(D3D11::RenderTarget* accumulation, int32_t count)
{
    if (!accumulation || count <= 0 || !EnsureEffect()) return;
    if (D3D11::ShaderParam* p = m_effect->GetVariableByName("SourceTexture"))
        p->SetTexture(accumulation->GetTexture());
    // Four sub-frames give a scale of 0.25; the count check above keeps the division from zero.
    if (D3D11::ShaderParam* p = m_effect->GetVariableByName("SampleScale")) p->SetFloat(1.0f / float(count));
    m_effect->DrawFullScreen("Resolve");
    if (D3D11::ShaderParam* p = m_effect->GetVariableByName("SourceTexture")) p->SetTexture(nullptr);
}

} // namespace Tessarine::Fwd
