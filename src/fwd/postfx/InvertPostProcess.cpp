/*
 * Inverts a layer's colours in one full pass, holding a counted reference on an effect shared by
 * the whole class. ApplyPostProcess hands over to ApplyToLayer, and ProcessColourBuffer binds the
 * buffer as input and draws into a new target that takes its place.
 */
#include "fwd/postfx/InvertPostProcess.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"

namespace Tessarine::Fwd {

namespace {

BaseShader* g_invertEffect = nullptr;

} // namespace

InvertPostProcess::InvertPostProcess()
{
    AcquireOwnEffect();
}

InvertPostProcess::~InvertPostProcess()
{
    // Cleared first, so the slot does not outlive the reference given up on the next line.
    if (m_shader == m_ownEffect) m_shader = nullptr;
    ReleaseShared(m_ownEffect, g_invertEffect);
}

BaseShader* InvertPostProcess::AcquireOwnEffect()
{
    if (!m_ownEffect && D3D11::RenderDevice::GetGpuDevice())
        m_ownEffect =
            TakeShared(g_invertEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_ownEffect;
}

void InvertPostProcess::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    if (m_enabled) BasePostProcessNode::Render(context, manager);
}

void InvertPostProcess::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    ApplyToLayer(context, manager);
}

void InvertPostProcess::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !context || !IsEffectActive()) return;
    // A shader already in the slot wins. An empty one is filled here, which also covers a node
    // constructed before there was a device.
    if (!m_shader) m_shader = AcquireOwnEffect();
    BaseShader* effect = m_shader;
    if (!effect) return;
    BindBlendParameters(effect);
    D3D11::ShaderParam* input = effect->GetVariableBySemantic("INPUTBUFFER");
    if (input) input->SetTexture(colourBuffer->GetTexture());
    DrawIntoNewTarget(effect, kTechnique, colourBuffer, context);
    // The input may go back to the cache: it must not stay bound.
    if (input) input->SetTexture(nullptr);
}

} // namespace Tessarine::Fwd
