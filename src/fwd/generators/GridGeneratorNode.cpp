/*
 * Draws the grid pattern as a quad into an image or a volume, using one effect shared by the nodes
 * of this class. Each emit readies the shader through BeginEmit, then sets parameters, target
 * proportions and world matrix, and draws last.
 */
#include "fwd/generators/GridGeneratorNode.h"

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

[[maybe_unused]] const bool g_gridParametersListed =
        Scenegraph::ListParameterTable("GridGeneratorNode", kGridParameters);

BaseShader* g_gridEffect = nullptr;

} // namespace

GridGeneratorNode::GridGeneratorNode()
{
    Scenegraph::DeclareParameters(*this, kGridParameters);
}

GridGeneratorNode::~GridGeneratorNode()
{
    // A shader set from outside is left in place; only the pointer to the class effect is dropped
    // before its reference is released.
    if (m_currentShader == m_effect) m_currentShader = nullptr;
    ReleaseShared(m_effect, g_gridEffect);
}

BaseShader* GridGeneratorNode::GetClassEffect()
{
    // While there is no render device this returns null and tries again at the next emit.
    if (!m_effect && D3D11::RenderDevice::GetInstance())
        m_effect = TakeShared(g_gridEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_effect;
}

// Uses m_currentShader without a check, so it may run only after BeginEmit has succeeded. Colour
// and dimension are set by hand because the parameter table has no rows for them.
void GridGeneratorNode::SetParameters()
{
    FeedParameters(m_currentShader, *this, kGridParameters);
    if (D3D11::ShaderParam* p = m_currentShader->GetVariableBySemantic("GRIDCOLOUR")) p->SetFloat4(m_baseColour);
    m_currentShader->SetInt("GRIDDIMENSION", m_gridDimension);
}

void GridGeneratorNode::Emit2D(RenderContext* context, D3D11::RenderTarget** slot)
{
    GpuMarker section("GenerateGrid2D");
    if (!BeginEmit(context, GetClassEffect(), "EmitGrid2D")) return;
    SetParameters();
    SetPatternAspect2D(m_currentShader, slot ? *slot : nullptr);
    WorldScope world(context, GetLocalToParent());
    DrawQuad2D(context, slot);
}

void GridGeneratorNode::Emit3D(RenderContext* context, D3D11::VolumeTexture** slot)
{
    GpuMarker section("GenerateGrid3D");
    if (!BeginEmit(context, GetClassEffect(), "EmitGrid3D")) return;
    SetParameters();
    SetPatternVolumeSize(m_currentShader, slot ? *slot : nullptr);
    // Volumes use the same local-to-parent matrix as images here, unlike in the gradient
    // generator.
    WorldScope world(context, GetLocalToParent());
    DrawQuad3D(context, slot);
}

} // namespace Tessarine::Fwd
