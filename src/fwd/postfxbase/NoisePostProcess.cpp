/*
 * Draws animated noise over a layer's image. ProcessColourBuffer advances the instance's own
 * clock, turns it into a whole animation step, feeds the settings to the effect and draws the
 * colour buffer's texture through the one technique that SelectTechnique picks. The effect is
 * shared through g_noiseEffect, so its values are set again before each draw.
 */
#include "fwd/postfxbase/NoisePostProcess.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_noisePostProcessParametersListed =
        Scenegraph::ListParameterTable("NoisePostProcess", kNoisePostProcessParameters);

BaseShader* g_noiseEffect = nullptr;

} // namespace

NoisePostProcess::NoisePostProcess()
{
    Scenegraph::NameParameters(*this, kNoisePostProcessParameters);
    AcquireOwnEffect();
}

NoisePostProcess::~NoisePostProcess()
{
    // m_shader may borrow this pointer without holding a reference, so it is emptied before the
    // reference is released.
    if (m_shader == m_ownEffect) m_shader = nullptr;
    ReleaseShared(m_ownEffect, g_noiseEffect);
}

BaseShader* NoisePostProcess::AcquireOwnEffect()
{
    if (!m_ownEffect && D3D11::RenderDevice::GetGpuDevice())
        m_ownEffect = TakeShared(g_noiseEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_ownEffect;
}

void NoisePostProcess::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    ApplyToLayer(context, manager);
}

const char* NoisePostProcess::SelectTechnique() const
{
    // The first match wins: time-filtered beats white dots, which beat the cross-fade. Lines has
    // no technique of its own; it is the USELINES flag and combines with the last three.
    if (m_mode == kModeTimeFiltered) return "ApplyTimeFilteredNoise";
    if (m_whiteDots) return "ApplyRGBNoise";
    if (m_crossFade) return "ApplyNoiseInterpolated";
    return "ApplyNoise";
}

uint32_t NoisePostProcess::GetSequenceIndex() const
{
    // At a rate of 1000 a noise time of 0.25 gives step 250. The product is a double because a
    // float cannot hold the upper limit exactly.
    const double steps = m_noiseTime * double(m_animationRate.GetValue());
    // Negative or enormous products have no meaningful step: clamp into range.
    return uint32_t(std::clamp(steps, 0.0, 4294967295.0));
}

void NoisePostProcess::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !context || !IsEffectActive()) return;
    if (!m_shader) m_shader = AcquireOwnEffect();
    BaseShader* effect = m_shader;
    if (!effect) return;
    const float rate = m_animationRate.GetValue(), amount = m_amount.GetValue();
    // The flash period is (…) / rate / amount: nothing to show without either.
    if (m_mode == kModeTimeFiltered && (rate == 0.0f || amount == 0.0f)) return;
    // The clock moves only past the checks above, so an inactive effect resumes at the step where
    // it stopped.
    m_noiseTime += double(context->m_deltaTime);
    const uint32_t sequence = GetSequenceIndex();
    BindBlendParameters(effect);
    FeedParameters(effect, *this, kNoisePostProcessParameters);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("USELINES")) p->SetUInt(m_mode == kModeLines ? 1u : 0u);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("SEQUENCEINDEX")) p->SetUInt(sequence);
    // The cross-fade needs the fraction between two steps; the other techniques get the whole
    // step.
    effect->SetFloat("FSEQUENCEINDEX", m_crossFade ? rate * context->m_time : float(sequence));
    D3D11::ShaderParam* input = effect->GetVariableBySemantic("INPUTBUFFER");
    if (input) input->SetTexture(colourBuffer->GetTexture());
    DrawIntoNewTarget(effect, SelectTechnique(), colourBuffer, context);
    if (input) input->SetTexture(nullptr);
}

} // namespace Tessarine::Fwd
