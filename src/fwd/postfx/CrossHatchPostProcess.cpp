/*
 * Redraws the colour buffer as hatching in a single pass, with a pattern offset that jumps as time
 * advances. All instances share one effect: the constructor tries to take a reference,
 * ProcessColourBuffer tries again while no shader is set, and the destructor gives it back.
 */
#include "fwd/postfx/CrossHatchPostProcess.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "fwd/postfxbase/PostEffectPasses.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

#include <cmath>

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_crossHatchPostProcessParametersListed =
        Scenegraph::ListParameterTable("CrossHatchPostProcess", kCrossHatchParameters);

BaseShader* g_crossHatchEffect = nullptr;

} // namespace

CrossHatchPostProcess::CrossHatchPostProcess()
{
    Scenegraph::NameParameters(*this, kCrossHatchParameters);
    AcquireOwnEffect();
}

CrossHatchPostProcess::~CrossHatchPostProcess()
{
    // Cleared first, so the base destructor does not find a pointer to an effect whose reference
    // is already gone.
    if (m_shader == m_ownEffect) m_shader = nullptr;
    ReleaseShared(m_ownEffect, g_crossHatchEffect);
}

BaseShader* CrossHatchPostProcess::AcquireOwnEffect()
{
    // Without a GPU device this returns null and stores nothing, so a later call can still
    // succeed.
    if (!m_ownEffect && D3D11::RenderDevice::GetGpuDevice())
        m_ownEffect = TakeShared(g_crossHatchEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_ownEffect;
}

void CrossHatchPostProcess::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    ApplyToLayer(context, manager);
}

float CrossHatchPostProcess::PatternOffset(float time, float rate)
{
    const float phase = time * 10.0f * rate;
    const float s = std::sin(phase);
    const float scaled = float(double(s) * 43758.5453);
    // fmod keeps the sign of its input, hence a range of (-1, 1) rather than [0, 1). At time 0.1
    // and rate 1 the phase is 1, the scaled sine about 36821.55 and the offset about 0.55.
    return std::fmod(scaled, 1.0f);
}

void CrossHatchPostProcess::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !context || !IsEffectActive()) return;
    // A shader that is already set wins; the shared effect is only the fallback.
    if (!m_shader) m_shader = AcquireOwnEffect();
    BaseShader* effect = m_shader;
    if (!effect) return;
    BindBlendParameters(effect);
    effect->SetTexture("HATCHTEXTURE", m_hatchTexture);
    PostEffectPasses::SetTarget(effect, "INPUTBUFFER", colourBuffer);
    FeedParameters(effect, *this, kCrossHatchParameters);
    effect->SetInt("NUMHATCHTEXTURES", kHatchTileCount);
    const float offset = PatternOffset(context->m_time, m_animationRate.GetValue());
    // The same value goes to both axes, so the pattern shifts along its diagonal.
    PostEffectPasses::SetFloat2(effect, "HATCHTEXTUREOFFSET", offset, offset);
    DrawIntoNewTarget(effect, "CrossHatch", colourBuffer, context);
    // Both textures are unbound after the draw, because the effect outlives this pass and other
    // nodes use it too.
    PostEffectPasses::SetTarget(effect, "INPUTBUFFER", nullptr);
    effect->SetTexture("HATCHTEXTURE", nullptr);
}

} // namespace Tessarine::Fwd
