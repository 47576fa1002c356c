/*
 * Grades the layer's image in one draw: brightness, contrast, saturation and hue are folded into
 * one matrix on the CPU, while curves, channel scales and levels go to the effect as separate
 * values. The constructor takes a reference on the shared effect; where that gave nothing,
 * ApplyPostProcess and ProcessColourBuffer try again. Because other instances write to the same
 * effect, ProcessColourBuffer sets its variables anew before it draws.
 */
#include "fwd/postfx/ColourCorrectionNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"

#include <cmath>

namespace Tessarine::Fwd {

namespace {

// The bool is there to make the call run during static initialisation.
[[maybe_unused]] const bool g_colourCorrectionNodeParametersListed =
        Scenegraph::ListParameterTable("ColourCorrectionNode", kColourCorrectionNodeParameters);

BaseShader* g_colourCorrectEffect = nullptr;

void SetFloat3(BaseShader* effect, const char* semantic, const Scenegraph::Envelope& r, const Scenegraph::Envelope& g,
               const Scenegraph::Envelope& b)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) {
        const float v[3] = {r.GetValue(), g.GetValue(), b.GetValue()};
        p->SetFloat3(v);
    }
}

} // namespace

ColourCorrectionNode::ColourCorrectionNode()
{
    Scenegraph::NameParameters(*this, kColourCorrectionNodeParameters);
    // Evaluated at time 0, so that GetValue() has a result to give before a frame has evaluated
    // the envelopes.
    for (Scenegraph::Envelope* e :
         {&m_inBlack, &m_inWhite, &m_outBlack, &m_outWhite,   &m_gamma,      &m_redAll,   &m_redLow,
          &m_redMid,  &m_redHi,   &m_greenAll, &m_greenLow,   &m_greenMid,   &m_greenHi,  &m_blueAll,
          &m_blueLow, &m_blueMid, &m_blueHi,   &m_saturation, &m_brightness, &m_contrast, &m_hue})
        e->Evaluate(0.0f);
    AcquireOwnEffect();
}

ColourCorrectionNode::~ColourCorrectionNode()
{
    // m_shader holds no reference of its own. It is cleared before the release, so the base
    // destructor, which runs later, does not find a pointer to an effect that may be gone. A
    // different shader set there is left alone.
    if (m_shader == m_ownEffect) m_shader = nullptr;
    ReleaseShared(m_ownEffect, g_colourCorrectEffect);
}

BaseShader* ColourCorrectionNode::AcquireOwnEffect()
{
    // Without a device this returns null and keeps nothing, so a later call can still succeed.
    if (!m_ownEffect && D3D11::RenderDevice::GetGpuDevice())
        m_ownEffect =
                TakeShared(g_colourCorrectEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_ownEffect;
}

Scenegraph::BaseNode* ColourCorrectionNode::CreateClone() { return new ColourCorrectionNode(); }

void ColourCorrectionNode::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    if (IsEffectActive()) BasePostProcessNode::Render(context, manager);
}

void ColourCorrectionNode::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    if (!m_shader) m_shader = AcquireOwnEffect();
    if (!m_shader) return;
    ApplyToLayer(context, manager);
}

Core::Matrix44 ColourCorrectionNode::BuildColourMatrix(float brightness, float contrast, float saturation, float hue)
{
    Core::Matrix44 b, toCentre, scale, fromCentre, s, h;
    b.SetScale(brightness, brightness, brightness);
    // Row vectors meet the leftmost factor first, so the contrast scale works between two shifts
    // and leaves 0.5 in place. With contrast 2, 0.75 becomes 0.25, then 0.5, then 1.0.
    toCentre.SetTranslation(-0.5f, -0.5f, -0.5f);
    scale.SetScale(contrast, contrast, contrast);
    fromCentre.SetTranslation(0.5f, 0.5f, 0.5f);
    // The three weights sum to 1, so greys keep their value at any saturation. At saturation 0.5
    // pure red becomes (0.6543, 0.1543, 0.1543); at 0 it becomes 0.3086 in all three channels.
    const float sr = (1.0f - saturation) * kLumaRed, sg = (1.0f - saturation) * kLumaGreen,
                sb = (1.0f - saturation) * kLumaBlue;
    s.SetRows(sr + saturation, sr, sr, 0, sg, sg + saturation, sg, 0, sb, sb, sb + saturation, 0, 0, 0, 0, 1);
    // A turn about the grey axis (a, a, a), a = 1/sqrt(3).
    const float a = 1.0f / std::sqrt(3.0f);
    const float x = a, y = a, z = a;
    // The hue is in radians and is not scaled: 0 gives the identity, and 2*pi/3 (about 2.094)
    // turns pure red into pure green.
    const float c = std::cos(hue), n = std::sin(hue), t = 1.0f - c;
    h.SetRows(x * x * t + c, x * y * t + z * n, x * z * t - y * n, 0, x * y * t - z * n, y * y * t + c,
              y * z * t + x * n, 0, x * z * t + y * n, y * z * t - x * n, z * z * t + c, 0, 0, 0, 0, 1);
    return b * toCentre * scale * fromCentre * s * h;
}

void ColourCorrectionNode::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !context || !IsEffectActive()) return;
    if (!m_shader) m_shader = AcquireOwnEffect();
    BaseShader* effect = m_shader;
    if (!effect) return;
    BindBlendParameters(effect);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("HSVMATRIX"))
        p->SetMatrix(BuildColourMatrix(m_brightness.GetValue(), m_contrast.GetValue(), m_saturation.GetValue(),
                                       m_hue.GetValue()));
    // Only the five levels name an effect variable in the table. The per-channel envelopes do not,
    // so they are packed below as red, green, blue triples.
    FeedParameters(effect, *this, kColourCorrectionNodeParameters);
    SetFloat3(effect, "LOWS", m_redLow, m_greenLow, m_blueLow);
    SetFloat3(effect, "MIDS", m_redMid, m_greenMid, m_blueMid);
    SetFloat3(effect, "HIS", m_redHi, m_greenHi, m_blueHi);
    SetFloat3(effect, "COLOURSCALES", m_redAll, m_greenAll, m_blueAll);
    D3D11::ShaderParam* input = effect->GetVariableBySemantic("COLOURBUFFER");
    if (input) input->SetTexture(colourBuffer->GetTexture());
    DrawIntoNewTarget(effect, kTechnique, colourBuffer, context);
    // The input may go back to the cache: it must not stay bound.
    if (input) input->SetTexture(nullptr);
}

} // namespace Tessarine::Fwd
