/*
 * Distorts the colour buffer by drawing it through a strip mesh with one technique, fed by two
 * random tables and an optional mask. The effect and tables are shared between instances through
 * the file's global slots, while the strip belongs to the node. ApplyPostProcess makes sure there
 * is a shader before handing over to ApplyToLayer, and ProcessColourBuffer does the drawing.
 */
#include "fwd/postfx/DistortPostProcess.h"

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

[[maybe_unused]] const bool g_distortPostProcessParametersListed =
        Scenegraph::ListParameterTable("DistortPostProcess", kDistortPostProcessParameters);

BaseShader* g_distortEffect = nullptr;
D3D11::Texture* g_distortTable = nullptr;
D3D11::Texture* g_distortTable2 = nullptr;

} // namespace

DistortPostProcess::DistortPostProcess()
{
    Scenegraph::NameParameters(*this, kDistortPostProcessParameters);
    AcquireOwnEffect();
}

DistortPostProcess::~DistortPostProcess()
{
    // Cleared first because m_shader can be the same pointer as m_ownEffect, whose reference the
    // next line gives up.
    if (m_shader == m_ownEffect) m_shader = nullptr;
    ReleaseShared(m_ownEffect, g_distortEffect);
    ReleaseShared(m_randomTable, g_distortTable);
    ReleaseShared(m_randomTable2, g_distortTable2);
    if (m_strip) m_strip->Release();
}

BaseShader* DistortPostProcess::AcquireOwnEffect()
{
    // Each resource has its own null check, so a repeated call takes no second reference to one
    // already held. The destructor relies on this, as it releases each just once.
    if (!D3D11::RenderDevice::GetGpuDevice()) return m_ownEffect;
    if (!m_ownEffect)
        m_ownEffect = TakeShared(g_distortEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    if (!m_randomTable) m_randomTable = TakeShared(g_distortTable, [] { return CreateDistortionRandomTable(0); });
    if (!m_randomTable2)
        m_randomTable2 = TakeShared(g_distortTable2, [] { return CreateDistortionRandomTable(kSecondTableOffset); });
    return m_ownEffect;
}

int32_t DistortPostProcess::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_maskImage);
    return 1 + BasePostProcessNode::GetNodeInputs(out);
}

void DistortPostProcess::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    if (!m_shader) m_shader = AcquireOwnEffect();
    if (!m_shader) return;
    ApplyToLayer(context, manager);
}

void DistortPostProcess::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!m_shader) m_shader = AcquireOwnEffect();
    BaseShader* effect = m_shader;
    if (!effect || !colourBuffer || !context || !IsEffectActive()) return;
    // Made on the first draw that passes the checks above, then kept until the destructor releases
    // it.
    if (!m_strip) m_strip = CreateDistortionStrip();
    BindBlendParameters(effect);
    // Sends just the table entries that name a semantic with Feeds. The four pixel noise values
    // have none, because the effect takes them packed in pairs, as set below.
    FeedParameters(effect, *this, kDistortPostProcessParameters);
    effect->SetTexture("RANDOMTABLE", m_randomTable);
    effect->SetTexture("RANDOMTABLE2", m_randomTable2);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("PIXELNOISEAMOUNT")) {
        // At the default of 0.1 the shader receives 0.1 / 1024, about 0.0001.
        const float amount[2] = {m_pixelNoiseX.GetValue() / kPixelNoiseDivisor,
                                 m_pixelNoiseY.GetValue() / kPixelNoiseDivisor};
        p->SetFloat2(amount);
    }
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("PIXELNOISESCALE")) {
        const float scale[2] = {m_pixelNoiseScaleX.GetValue(), m_pixelNoiseScaleY.GetValue()};
        p->SetFloat2(scale);
    }
    BindDistortionMask(effect, m_maskImage);
    // Looked up once and used on both sides of the draw. The draw may replace colourBuffer, so the
    // old texture is unbound through this parameter afterwards.
    D3D11::ShaderParam* input = effect->GetVariableBySemantic("INPUTBUFFER");
    if (input) input->SetTexture(colourBuffer->GetTexture());
    DrawIntoNewTarget(effect, kTechnique, colourBuffer, context, m_strip);
    if (input) input->SetTexture(nullptr);
}

} // namespace Tessarine::Fwd
