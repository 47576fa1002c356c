/*
 * Feeds the shaders of two image warps, which differ in who moves their clock. The sine warp asks
 * its base for a clock through a constructor flag and only reads the time, while the ripple
 * advances the time itself just before its 2D pass. Both hand time, table values and falloff to
 * the shader in BindWarpParameters.
 */
#include "fwd/postfx/SineRippleImageWarpNodes.h"

#include "fwd/render/FeedParameters.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

// The && stops at the first failure: the ripple table is listed only if listing the sine table
// returned true.
[[maybe_unused]] const bool g_sineRippleImageWarpNodesParametersListed =
        Scenegraph::ListParameterTable("SineImageWarpNode", kSineImageWarpNodeParameters)
        && Scenegraph::ListParameterTable("RippleImageWarpNode", kRippleImageWarpNodeParameters);

BaseShader* g_sineWarpEffect = nullptr;
BaseShader* g_rippleWarpEffect = nullptr;

} // namespace

SineImageWarpNode::SineImageWarpNode() : WithParameters(g_sineWarpEffect, kEffectName, kFalloffInput | kAnimationClock)
{
    Scenegraph::NameParameters(*this, kSineImageWarpNodeParameters);
}

SineImageWarpNode::~SineImageWarpNode() = default;

void SineImageWarpNode::BindWarpParameters(BaseShader* effect, RenderContext*, bool volume)
{
    FeedParameters(effect, *this, kSineImageWarpNodeParameters);
    effect->SetFloat("ANIMATIONTIME", GetAnimationTime());
    BindFalloff(effect, m_falloffRange.GetValue(), false);
    // Added to the falloff bound above, not in place of it: the volume form gets both, from the
    // same range.
    if (volume) BindVolumeFalloff(effect, m_falloffRange.GetValue());
}

RippleImageWarpNode::RippleImageWarpNode() : WithParameters(g_rippleWarpEffect, kEffectName, kFalloffInput)
{
    Scenegraph::NameParameters(*this, kRippleImageWarpNodeParameters);
}

RippleImageWarpNode::~RippleImageWarpNode() = default;

void RippleImageWarpNode::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    // Leaving here also holds the clock, which moves in ProcessColourBuffer, so the ripples resume
    // where they stopped.
    if (!EffectInUse() || !IsEffectActive()) return;
    ApplyToLayer(context, manager);
}

void RippleImageWarpNode::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !context || !m_enabled || !EffectInUse()) return;
    // Advanced before the pass, so that the shader gets the new time: a clock at 2.0 with a step
    // of 0.02 draws at 2.02.
    SetAnimationTime(GetAnimationTime() + context->m_deltaTime);
    RunPass2D(colourBuffer, context, kTechnique2D);
}

void RippleImageWarpNode::BindWarpParameters(BaseShader* effect, RenderContext*, bool)
{
    FeedParameters(effect, *this, kRippleImageWarpNodeParameters);
    BindFalloff(effect, m_falloffRange.GetValue(), true);
    effect->SetFloat("ANIMATIONTIME", GetAnimationTime());
}

} // namespace Tessarine::Fwd
