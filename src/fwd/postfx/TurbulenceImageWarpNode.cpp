/*
 * Draws animated noise into a smaller target and then warps the image with it. ProcessColourBuffer
 * binds the parameters, renders the noise with the quad, and hands the result to DrawWarp2D as
 * NOISE2DTEXTURE. BindWarpParameters serves both the image form and the volume form, which its
 * last argument tells apart.
 */
#include "fwd/postfx/TurbulenceImageWarpNode.h"

#include "d3d11/RenderTarget.h"
#include "fwd/fields/FluidPassSupport.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/NoiseTextures.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_turbulenceImageWarpNodeParametersListed =
        Scenegraph::ListParameterTable("TurbulenceImageWarpNode", kTurbulenceImageWarpNodeParameters);

BaseShader* g_turbulenceWarpEffect = nullptr;

} // namespace

TurbulenceImageWarpNode::TurbulenceImageWarpNode()
    : WithParameters(g_turbulenceWarpEffect, kEffectName,
                    kFalloffInput | kMaskInput | kAnimationClock | kVolumeTestsActive)
{
    Scenegraph::NameParameters(*this, kTurbulenceImageWarpNodeParameters);
}

// Defined here, where NoiseTextures is included, because the unique_ptr member needs the complete
// type to delete it.
TurbulenceImageWarpNode::~TurbulenceImageWarpNode() = default;

void TurbulenceImageWarpNode::BindWarpParameters(BaseShader* effect, RenderContext*, bool volume)
{
    FeedParameters(effect, *this, kTurbulenceImageWarpNodeParameters);
    // The falloff range names no effect semantic in the parameter table, so it is passed by hand
    // here and again for volumes.
    BindFalloff(effect, m_falloffRange.GetValue(), false);
    BindMask(effect);
    effect->SetFloat("ANIMATIONTIME", GetAnimationTime());
    if (!m_noiseTextures) m_noiseTextures = std::make_unique<NoiseTextures>();
    m_noiseTextures->Bind(effect);
    if (volume) BindVolumeFalloff(effect, m_falloffRange.GetValue());
}

void TurbulenceImageWarpNode::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!IsEffectActive()) return;
    BaseShader* effect = EffectInUse();
    BaseGeometry* quad = GetQuadGeometry();
    if (!effect || !colourBuffer || !context || !quad) return;
    ContextScope scope(context, GetWarpTransform());
    BindAll(effect, context, false);
    // A 1920 x 1080 image gives 960 x 540 and an aspect of about 1.78. NoiseSide never returns 0,
    // so the division below is defined.
    const uint32_t width = NoiseSide(colourBuffer->GetWidth()), height = NoiseSide(colourBuffer->GetHeight());
    effect->SetFloat("NOISEASPECT", float(width) / float(height));
    D3D11::RenderTarget* noise = FluidPass::BorrowTarget(width, height, Platform::Gpu::FORMAT_R16G16_FLOAT);
    // The tests run in order, so Pop is reached only after a successful push.
    if (noise && FluidPass::Select(effect, kNoiseTechnique) && FluidPass::PushTargets(&noise, 1)) {
        quad->Render(context, effect);
        FluidPass::Pop();
    }
    FluidPass::SetTarget(effect, "NOISE2DTEXTURE", noise);
    DrawWarp2D(effect, kTechnique2D, colourBuffer, context);
    // The noise is unbound before its target goes back, so the effect doesn't keep a returned
    // texture.
    FluidPass::SetTarget(effect, "NOISE2DTEXTURE", nullptr);
    FluidPass::ReturnTarget(noise);
}

} // namespace Tessarine::Fwd
