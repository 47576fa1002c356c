/*
 * Draws the cell pattern with one effect that the generators of this class share. Both emits keep
 * the same order: advance the palette clock, let BeginEmit select the technique, set the
 * parameters, add the size of the target, then draw the quad. One parameter table declares the
 * envelopes and also feeds the effect; the values it cannot express, such as the three cell counts
 * packed into one vector, are set by hand.
 */
#include "fwd/generators/CellsGeneratorNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "fwd/generators/PatternSizeParameters.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_cellsParametersListed =
        Scenegraph::ListParameterTable("CellsGeneratorNode", kCellsParameters);

BaseShader* g_effect = nullptr;

} // namespace

// A hardness of 1 gives 10, 9 would give 90 and is cut to 80, and 0 or a negative value gives
// 0.001, so the effect never gets a sharpness of zero.
float CellsGeneratorNode::EffectHardness(float hardness)
{
    const float k = hardness * 10.0f;
    return k > 80.0f ? 80.0f : k >= 0.001f ? k : 0.001f; // NaN gives the softest
}

CellsGeneratorNode::CellsGeneratorNode()
{
    Scenegraph::DeclareParameters(*this, kCellsParameters);
}

CellsGeneratorNode::~CellsGeneratorNode()
{
    // The base destructor runs after this one, so its pointer must not still name an effect whose
    // reference is given up here.
    if (m_currentShader == m_effect) m_currentShader = nullptr;
    ReleaseShared(m_effect, g_effect);
}

void CellsGeneratorNode::ResetTime()
{
    BaseGeneratorNode::ResetTime();
    m_paletteTime = 0.0;
}

BaseShader* CellsGeneratorNode::GetClassEffect()
{
    if (!m_effect && D3D11::RenderDevice::GetInstance())
        m_effect = TakeShared(g_effect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_effect;
}

void CellsGeneratorNode::SetParameters(RenderContext*)
{
    BaseShader* shader = m_currentShader;
    const float scale[3] = {m_numPointsX.GetValue(), m_numPointsY.GetValue(), m_numPointsZ.GetValue()};
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("CELLSCALE")) p->SetFloat3(scale);
    FeedParameters(shader, *this, kCellsParameters);
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("PLASMACOLOUR")) p->SetFloat4(m_baseColour);
    shader->SetFloat("PALETTEANIMATIONOFFSET", float(m_paletteTime));
    shader->SetInt("WRAPMODE", m_wrapMode);
}

void CellsGeneratorNode::Emit2D(RenderContext* context, D3D11::RenderTarget** slot)
{
    GpuMarker section("GenerateCells2D");
    // The clock moves before BeginEmit can refuse, so the palette runs on through emits that draw
    // nothing; at a rate of 0.5, two seconds of frames add 1.0.
    if (context) m_paletteTime += double(m_paletteAnimationRate.GetValue()) * double(context->m_deltaTime);
    if (!BeginEmit(context, GetClassEffect(), "EmitCells2D")) return;
    SetParameters(context);
    SetPatternAspect2D(m_currentShader, slot ? *slot : nullptr);
    WorldScope world(context, GetLocalToParent());
    DrawQuad2D(context, slot);
}

void CellsGeneratorNode::Emit3D(RenderContext* context, D3D11::VolumeTexture** slot)
{
    GpuMarker section("GenerateCells3D");
    if (context) m_paletteTime += double(m_paletteAnimationRate.GetValue()) * double(context->m_deltaTime);
    if (!BeginEmit(context, GetClassEffect(), "EmitCells3D")) return;
    SetParameters(context);
    SetPatternVolumeSize(m_currentShader, slot ? *slot : nullptr);
    WorldScope world(context, GetLocalToParent());
    DrawQuad3D(context, slot);
}

} // namespace Tessarine::Fwd
