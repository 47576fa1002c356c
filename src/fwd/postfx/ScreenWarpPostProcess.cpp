#include "fwd/postfx/ScreenWarpPostProcess.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "fwd/geometry/BaseGeometry.h"
#include "fwd/geometry/PrimitiveGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"

namespace Tessarine::Fwd {

namespace {

BaseShader* g_screenWarpEffect = nullptr;

} // namespace

ScreenWarpPostProcess::ScreenWarpPostProcess() { EffectInUse(); }

ScreenWarpPostProcess::~ScreenWarpPostProcess()
{
    if (m_shader == m_ownEffect) m_shader = nullptr;
    ReleaseShared(m_ownEffect, g_screenWarpEffect);
    if (m_grid) m_grid->Release();
}

BaseShader* ScreenWarpPostProcess::EffectInUse()
{
    if (!m_ownEffect && D3D11::RenderDevice::GetGpuDevice())
        m_ownEffect =
                TakeShared(g_screenWarpEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    if (!m_shader) m_shader = m_ownEffect;
    return m_shader;
}

void ScreenWarpPostProcess::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    if (m_enabled) BasePostProcessNode::Render(context, manager);
}

int32_t ScreenWarpPostProcess::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    const int32_t count = BasePostProcessNode::GetEnvelopes(out);
    for (Scenegraph::Envelope* e : {&m_amount, &m_innerRadius, &m_outerRadius}) out.PushBack(e);
    return count + 3;
}

void ScreenWarpPostProcess::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    if (!EffectInUse()) return;
    ApplyToLayer(context, manager);
}

void ScreenWarpPostProcess::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!IsEffectActive()) return;
    BaseShader* effect = EffectInUse();
    if (!effect || !colourBuffer || !context) return;
    if (!m_grid) m_grid = CreatePlaneGeometry(1, kGridRows, 1.0f, kPlaneXY, 1.0f);
    BindBlendParameters(effect);
    effect->SetFloat("AMOUNT", m_amount.GetValue());
    effect->SetFloat("INNERRADIUS", m_innerRadius.GetValue());
    effect->SetFloat("OUTERRADIUS", m_outerRadius.GetValue());
    effect->SetTexture("INPUTBUFFER", colourBuffer->GetTexture());
    DrawIntoNewTarget(effect, kTechnique, colourBuffer, context, m_grid);
    effect->SetTexture("INPUTBUFFER", nullptr);
}

} // namespace Tessarine::Fwd
