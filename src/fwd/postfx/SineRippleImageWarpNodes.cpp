#include "fwd/postfx/SineRippleImageWarpNodes.h"

#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

BaseShader* g_sineWarpEffect = nullptr;
BaseShader* g_rippleWarpEffect = nullptr;

int32_t PushWarpEnvelopes(Scenegraph::EnvelopeList& out, std::initializer_list<Scenegraph::Envelope*> envelopes)
{
    for (Scenegraph::Envelope* e : envelopes) out.PushBack(e);
    return int32_t(envelopes.size());
}

} // namespace

SineImageWarpNode::SineImageWarpNode() : ImageWarpNode(g_sineWarpEffect, kEffectName, kFalloffInput | kAnimationClock)
{
}

SineImageWarpNode::~SineImageWarpNode() = default;

int32_t SineImageWarpNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    const int32_t count = BasePostProcessNode::GetEnvelopes(out);
    return count
           + PushWarpEnvelopes(out, {&m_displacementAmount, &m_noiseAmount, &m_falloffRange, &m_maxDisplacement,
                                     &m_animationRate, &m_sineScaleMajor, &m_sineScaleMinor});
}

void SineImageWarpNode::BindWarpParameters(BaseShader* effect, RenderContext*, bool volume)
{
    effect->SetFloat("DISPLACEMENTAMOUNT", m_displacementAmount.GetValue());
    effect->SetFloat("MAXDISPLACEMENT", m_maxDisplacement.GetValue());
    effect->SetFloat("ANIMATIONTIME", GetAnimationTime());
    BindFalloff(effect, m_falloffRange.GetValue(), false);
    effect->SetFloat("SINESCALEMAJORAXIS", m_sineScaleMajor.GetValue());
    effect->SetFloat("SINESCALEMINORAXIS", m_sineScaleMinor.GetValue());
    if (volume) BindVolumeFalloff(effect, m_falloffRange.GetValue());
}

RippleImageWarpNode::RippleImageWarpNode() : ImageWarpNode(g_rippleWarpEffect, kEffectName, kFalloffInput) {}

RippleImageWarpNode::~RippleImageWarpNode() = default;

int32_t RippleImageWarpNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    const int32_t count = BasePostProcessNode::GetEnvelopes(out);
    return count
           + PushWarpEnvelopes(out, {&m_displacementAmount, &m_falloffRange, &m_maxDisplacement, &m_rippleSpeed,
                                     &m_ripplePeakSharpness, &m_rippleScale, &m_rippleRepeatRate});
}

void RippleImageWarpNode::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    if (!EffectInUse() || !IsEffectActive()) return;
    ApplyToLayer(context, manager);
}

void RippleImageWarpNode::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !context || !m_enabled || !EffectInUse()) return;
    SetAnimationTime(GetAnimationTime() + context->m_deltaTime);
    RunPass2D(colourBuffer, context, kTechnique2D);
}

void RippleImageWarpNode::BindWarpParameters(BaseShader* effect, RenderContext*, bool)
{
    effect->SetFloat("DISPLACEMENTAMOUNT", m_displacementAmount.GetValue());
    effect->SetFloat("MAXDISPLACEMENT", m_maxDisplacement.GetValue());
    effect->SetFloat("RIPPLESPEED", m_rippleSpeed.GetValue());
    effect->SetFloat("RIPPLEPEAKPOWER", m_ripplePeakSharpness.GetValue());
    effect->SetFloat("RIPPLESCALE", m_rippleScale.GetValue());
    effect->SetFloat("RIPPLEREPEATRATE", m_rippleRepeatRate.GetValue());
    BindFalloff(effect, m_falloffRange.GetValue(), true);
    effect->SetFloat("ANIMATIONTIME", GetAnimationTime());
}

} // namespace Tessarine::Fwd
