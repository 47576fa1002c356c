/*
 * Tints a layer in one pass: ProcessColourBuffer samples the four channel envelopes, hands them
 * with the input image to the effect shared through g_tintEffect, and lets DrawIntoNewTarget draw
 * the outcome.
 */
#include "fwd/postfx/TintPostProcess.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"

namespace Tessarine::Fwd {

namespace {

BaseShader* g_tintEffect = nullptr;
[[maybe_unused]] const bool g_tintParametersListed =
        Scenegraph::ListParameterTable("TintPostProcess", kTintPostProcessParameters);

} // namespace

TintPostProcess::TintPostProcess() : m_ownEffect(g_tintEffect, kEffectName)
{
    Scenegraph::DeclareParameters(*this, kTintPostProcessParameters);
    m_colour.SetChannelEnvelopes(&m_colourR, &m_colourG, &m_colourB, &m_colourA);
    m_ownEffect.Acquire();
}

TintPostProcess::~TintPostProcess()
{
    // m_shader may hold the same pointer as m_ownEffect. It is cleared here because the holder is
    // destroyed next and the base class after it, which would otherwise still see the pointer.
    if (m_shader == m_ownEffect.Get()) m_shader = nullptr;
}

void TintPostProcess::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    if (m_enabled) BasePostProcessNode::Render(context, manager);
}

void TintPostProcess::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    ApplyToLayer(context, manager);
}

void TintPostProcess::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !context || !IsEffectActive()) return;
    if (!m_shader) m_shader = m_ownEffect.Acquire();
    BaseShader* effect = m_shader;
    if (!effect) return;
    BindBlendParameters(effect);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("TINTCOLOUR")) {
        const float tint[4] = {m_colourR.GetValue(), m_colourG.GetValue(), m_colourB.GetValue(), m_colourA.GetValue()};
        p->SetFloat4(tint);
    }
    effect->SetTexture("INPUTBUFFER", colourBuffer->GetTexture());
    DrawIntoNewTarget(effect, kTechnique, colourBuffer, context);
    // The input is unbound after the draw so that the effect, shared between tint nodes, keeps no
    // texture of this layer.
    effect->SetTexture("INPUTBUFFER", nullptr);
}

} // namespace Tessarine::Fwd
