/*
 * Grades a colour buffer with one full-screen draw. The two entry points choose the buffer and
 * make sure an effect is present, then both end in Grade, which turns the blur settings into a tap
 * count and step, feeds the shader and draws. The colour buffer travels by reference because the
 * draw can exchange it for another target, and the caller has to keep the pointer it gets back.
 */
#include "fwd/postfx/FilmGradingPostProcess.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_filmGradingPostProcessParametersListed =
        Scenegraph::ListParameterTable("FilmGradingPostProcess", kFilmGradingPostProcessParameters);

BaseShader* g_filmGradingEffect = nullptr;

} // namespace

FilmGradingPostProcess::FilmGradingPostProcess()
{
    Scenegraph::NameParameters(*this, kFilmGradingPostProcessParameters);
    AcquireOwnEffect();
}

FilmGradingPostProcess::~FilmGradingPostProcess()
{
    // m_shader is often a second pointer to the shared effect, set by the entry points below
    // without a reference of its own, so it is cleared before the one reference is returned.
    if (m_shader == m_ownEffect) m_shader = nullptr;
    ReleaseShared(m_ownEffect, g_filmGradingEffect);
}

BaseShader* FilmGradingPostProcess::AcquireOwnEffect()
{
    if (!m_ownEffect && D3D11::RenderDevice::GetGpuDevice())
        m_ownEffect =
                TakeShared(g_filmGradingEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_ownEffect;
}

// Normalised mode keeps 20 taps. Otherwise there is about one tap per pixel of blur: scale 1 gives
// a length of 20 / 1920 = 0.0104, which at width 1000 is 10.4 pixels, so 10 taps of 0.00104.
FilmGradingPostProcess::Taps FilmGradingPostProcess::ComputeTaps(float blurScale, bool normalised, uint32_t width)
{
    const float length = blurScale * float(kNormalisedTaps) / kReferenceWidth;
    int32_t count = kNormalisedTaps;
    if (!normalised) {
        const float pixel = 1.0f / float(std::max(width, 1u));
        const float steps = std::trunc(length / pixel);
        // The cap is tested while the value is still a float, since converting one too large for
        // an int is undefined. Scale 10 at width 1920 wants about 200 taps and gets 100 of double
        // length; scale 0 gives one tap of length 0, so the division below is never by zero.
        count = steps >= float(kMaxTaps) ? kMaxTaps : std::max(int32_t(steps), 1);
    }
    return {count, length / float(count)};
}

void FilmGradingPostProcess::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    if (!m_shader) m_shader = AcquireOwnEffect();
    if (!m_shader || !context || !manager || manager->GetRenderLayerCount() == 0) return;
    RenderLayer* layer = context->m_currentRenderLayer ? context->m_currentRenderLayer : manager->GetRenderLayer(0);
    if (!layer || !layer->m_compositionBuffer) return;
    D3D11::RenderTarget* buffer = layer->m_compositionBuffer;
    Grade(buffer, context);
    // Grade worked on a local copy of the pointer, so the layer must be given the result or it
    // would keep the old buffer.
    layer->m_compositionBuffer = buffer;
}

void FilmGradingPostProcess::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!IsEffectActive()) return;
    if (!m_shader) m_shader = AcquireOwnEffect();
    if (!m_shader) return;
    Grade(colourBuffer, context);
}

void FilmGradingPostProcess::Grade(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    BaseShader* effect = m_shader;
    if (!effect || !colourBuffer || !context) return;
    const uint32_t width = colourBuffer->GetWidth(), height = colourBuffer->GetHeight();
    const Taps taps = ComputeTaps(m_blurScale.GetValue(), m_normaliseSteps != 0, width);
    BindBlendParameters(effect);
    FeedParameters(effect, *this, kFilmGradingPostProcessParameters);
    // The shader receives the computed step and not the envelope's value, which is why Blur Scale
    // has no semantic in the parameter table.
    effect->SetFloat("BLURSCALE", taps.m_step);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("CENTREPOS")) {
        // Y changes sign on the way to the shader: a Centre Y of 0.25 arrives as -0.25.
        const float centre[2] = {m_centreX.GetValue(), -m_centreY.GetValue()};
        p->SetFloat2(centre);
    }
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("INVRENDERTARGETSIZE")) {
        const float inverse[2] = {1.0f / float(std::max(width, 1u)), 1.0f / float(std::max(height, 1u))};
        p->SetFloat2(inverse);
    }
    effect->SetInt("NUMTAPSREQUIRED", taps.m_count);
    D3D11::ShaderParam* input = effect->GetVariableBySemantic("INPUTBUFFER");
    if (input) input->SetTexture(colourBuffer->GetTexture());
    // The same flag chose the tap count above, so count and technique must be switched together.
    DrawIntoNewTarget(effect, m_normaliseSteps != 0 ? kTechniqueNormalised : kTechniqueVariable, colourBuffer, context);
    // The old image is unbound after the draw, since Direct3D 11 does not let a texture be shader
    // input and render target at once.
    if (input) input->SetTexture(nullptr);
}

} // namespace Tessarine::Fwd
