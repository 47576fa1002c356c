/*
 * Redraws the layer's image through a strip mesh, steered by the node's parameters, a shared
 * random table and a mask. The constructor tries to take the shared effect and table; if there is
 * no GPU device yet, the draw path asks again while the shader slot is empty. ProcessColourBuffer
 * binds the inputs, draws into a new target and then unbinds the old image.
 */
#include "fwd/postfx/RGBDistortPostProcess.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/postfxbase/DistortionRandomTable.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_rGBDistortPostProcessParametersListed =
        Scenegraph::ListParameterTable("RGBDistortPostProcess", kRGBDistortPostProcessParameters);

BaseShader* g_rgbDistortEffect = nullptr;
D3D11::Texture* g_rgbDistortTable = nullptr;

} // namespace

RGBDistortPostProcess::RGBDistortPostProcess()
{
    Scenegraph::NameParameters(*this, kRGBDistortPostProcessParameters);
    AcquireOwnEffect();
}

RGBDistortPostProcess::~RGBDistortPostProcess()
{
    if (m_shader == m_ownEffect) m_shader = nullptr;
    ReleaseShared(m_ownEffect, g_rgbDistortEffect);
    ReleaseShared(m_randomTable, g_rgbDistortTable);
    // The strip belongs to this instance alone, so it is released directly and not through a
    // file-wide slot.
    if (m_strip) m_strip->Release();
}

BaseShader* RGBDistortPostProcess::AcquireOwnEffect()
{
    if (!D3D11::RenderDevice::GetGpuDevice()) return m_ownEffect;
    if (!m_ownEffect)
        m_ownEffect =
                TakeShared(g_rgbDistortEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    // Tested apart from the effect, so an absent table can be made later without taking a second
    // effect reference.
    if (!m_randomTable) m_randomTable = TakeShared(g_rgbDistortTable, [] { return CreateDistortionRandomTable(0); });
    return m_ownEffect;
}

int32_t RGBDistortPostProcess::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_maskImage);
    return 1 + BasePostProcessNode::GetNodeInputs(out);
}

void RGBDistortPostProcess::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    if (!m_shader) m_shader = AcquireOwnEffect();
    if (!m_shader) return;
    ApplyToLayer(context, manager);
}

void RGBDistortPostProcess::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!m_shader) m_shader = AcquireOwnEffect();
    BaseShader* effect = m_shader;
    if (!effect || !colourBuffer || !context || !IsEffectActive()) return;
    if (!m_strip) m_strip = CreateDistortionStrip();
    BindBlendParameters(effect);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("DISTORTAMOUNT")) {
        // These three have no Feeds entry in the parameter table, so FeedParameters does not cover
        // them. They travel as one vector, by default (1.1, 1, 1).
        const float amounts[3] = {m_redDistortion.GetValue(), m_greenDistortion.GetValue(),
                                  m_blueDistortion.GetValue()};
        p->SetFloat3(amounts);
    }
    FeedParameters(effect, *this, kRGBDistortPostProcessParameters);
    effect->SetTexture("RANDOMTABLE", m_randomTable);
    BindDistortionMask(effect, m_maskImage);
    D3D11::ShaderParam* input = effect->GetVariableBySemantic("INPUTBUFFER");
    if (input) input->SetTexture(colourBuffer->GetTexture());
    DrawIntoNewTarget(effect, kTechnique, colourBuffer, context, m_strip);
    // colourBuffer may by now name the new target, while the parameter still holds the old image.
    if (input) input->SetTexture(nullptr);
}

} // namespace Tessarine::Fwd
