/*
 * Draws the plasma pattern into a 2D target or a volume and scrolls its palette over time. An emit
 * first advances the palette time by the frame, then begins its technique, feeds the parameters
 * and sizes, and draws. The palette time is kept by the node and accumulates from frame to frame,
 * so a change of rate alters the speed without making the palette jump. The effect is shared
 * between nodes and held by reference.
 */
#include "fwd/generators/PlasmaGeneratorNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "fwd/generators/PatternSizeParameters.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

#include <cmath>

namespace Tessarine::Fwd {

namespace {

BaseShader* g_plasmaEffect = nullptr;
[[maybe_unused]] const bool g_plasmaParametersListed =
        Scenegraph::ListParameterTable("PlasmaGeneratorNode", kPlasmaParameters);

} // namespace

PlasmaGeneratorNode::PlasmaGeneratorNode()
{
    Scenegraph::DeclareParameters(*this, kPlasmaParameters);
}

PlasmaGeneratorNode::~PlasmaGeneratorNode()
{
    // The current shader must not outlast the node's reference to the effect, so it is cleared
    // first.
    if (m_currentShader == m_effect) m_currentShader = nullptr;
    ReleaseShared(m_effect, g_plasmaEffect);
}

void PlasmaGeneratorNode::ResetTime()
{
    BaseGeneratorNode::ResetTime();
    // The palette offset starts again at zero together with the base's time.
    m_paletteTime = 0.0;
}

BaseShader* PlasmaGeneratorNode::GetClassEffect()
{
    // Without a render device nothing is created and null is returned, leaving a later call to
    // make or share the effect.
    if (!m_effect && D3D11::RenderDevice::GetInstance())
        m_effect = TakeShared(g_plasmaEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_effect;
}

void PlasmaGeneratorNode::AdvancePaletteTime(RenderContext* context)
{
    if (!context) return;
    // At a rate of 0.5 a frame of 0.02 s adds 0.01; a negative rate runs the palette backwards.
    const double next = m_paletteTime + double(m_paletteAnimationRate.GetValue()) * double(context->m_deltaTime);
    // Tested as a float because that is what the shader receives. A NaN or a sum too large for a
    // float is dropped and the last good time stays, since a bad value would otherwise persist in
    // every later sum.
    if (std::isfinite(float(next))) m_paletteTime = next;
}

// Uses the current shader without a null test, so it must follow a successful BeginEmit.
void PlasmaGeneratorNode::SetParameters()
{
    BaseShader* shader = m_currentShader;
    FeedParameters(shader, *this, kPlasmaParameters);
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("PLASMACOLOUR")) p->SetFloat4(m_baseColour);
    shader->SetInt("MODE", m_mode);
    shader->SetFloat("PALETTEANIMATIONOFFSET", float(m_paletteTime));
}

void PlasmaGeneratorNode::Emit2D(RenderContext* context, D3D11::RenderTarget** slot)
{
    GpuMarker section("GeneratePlasma2D");
    // Advanced before BeginEmit, so the palette keeps moving through frames in which the emit
    // cannot begin.
    AdvancePaletteTime(context);
    if (!BeginEmit(context, GetClassEffect(), "EmitPlasma2D")) return;
    SetParameters();
    // Without a target the aspect falls back to (1, 1, 1).
    SetPatternAspect2D(m_currentShader, slot ? *slot : nullptr);
    WorldScope world(context, GetLocalToParent());
    DrawQuad2D(context, slot);
}

void PlasmaGeneratorNode::Emit3D(RenderContext* context, D3D11::VolumeTexture** slot)
{
    GpuMarker section("GeneratePlasma3D");
    AdvancePaletteTime(context);
    if (!BeginEmit(context, GetClassEffect(), "EmitPlasma3D")) return;
    SetParameters();
    // Without a volume the size parameters keep their earlier values.
    SetPatternVolumeSize(m_currentShader, slot ? *slot : nullptr);
    WorldScope world(context, GetLocalToParent());
    DrawQuad3D(context, slot);
}

} // namespace Tessarine::Fwd
