/*
 * Fills a 2D target or a volume with a flat colour through one effect shared by the generators of
 * this class. Each emit lets BeginEmit select the technique, hands over the colour and the blend
 * amount, and draws a quad under the node's transform. The volume path also tells the effect the
 * size of one cell of the grid.
 */
#include "fwd/generators/ClearGeneratorNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_clearParametersListed =
        Scenegraph::ListParameterTable("ClearGeneratorNode", kClearParameters);

BaseShader* g_clearEffect = nullptr;

} // namespace

ClearGeneratorNode::ClearGeneratorNode() = default;

ClearGeneratorNode::~ClearGeneratorNode()
{
    // Dropped before the reference goes, since the base part of the object outlives this
    // destructor body.
    if (m_currentShader == m_effect) m_currentShader = nullptr;
    ReleaseShared(m_effect, g_clearEffect);
}

BaseShader* ClearGeneratorNode::GetClassEffect()
{
    // Made with the first generator that draws on a device.
    if (!m_effect && D3D11::RenderDevice::GetInstance())
        m_effect = TakeShared(g_clearEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_effect;
}

void ClearGeneratorNode::SetParameters(RenderContext*)
{
    // The current shader is used unchecked here, so both emits call this only after BeginEmit has
    // returned true.
    if (D3D11::ShaderParam* p = m_currentShader->GetVariableBySemantic("CLEARCOLOUR")) p->SetFloat4(m_baseColour);
    FeedParameters(m_currentShader, *this, kClearParameters);
}

void ClearGeneratorNode::Emit2D(RenderContext* context, D3D11::RenderTarget** slot)
{
    GpuMarker section("GenerateClear2D");
    if (!BeginEmit(context, GetClassEffect(), "EmitClear2D")) return;
    SetParameters(context);
    WorldScope world(context, GetLocalToParent());
    DrawQuad2D(context, slot);
}

void ClearGeneratorNode::Emit3D(RenderContext* context, D3D11::VolumeTexture** slot)
{
    GpuMarker section("GenerateClear3D");
    if (!BeginEmit(context, GetClassEffect(), "EmitClear3D")) return;
    SetParameters(context);
    if (slot && *slot) {
        const auto& desc = (*slot)->GetDesc();
        // A volume of 64 x 64 x 32 gives 1/64, 1/64 and 1/32. A dimension of zero counts as 1,
        // which keeps the division finite.
        const float inverse[3] = {1.0f / float(std::max(desc.Width, 1u)), 1.0f / float(std::max(desc.Height, 1u)),
                                  1.0f / float(std::max(desc.Depth, 1u))};
        if (D3D11::ShaderParam* p = m_currentShader->GetVariableBySemantic("INVGRIDSIZE")) p->SetFloat3(inverse);
    }
    WorldScope world(context, GetLocalToParent());
    DrawQuad3D(context, slot);
}

} // namespace Tessarine::Fwd
