/*
 * Draws a gradient as a quad into an image or a volume with one effect shared by the nodes of this
 * class. Both emit methods follow the same order: BeginEmit readies the shader, SetParameters
 * fills it, the target's proportions and the world matrix follow, and the quad is drawn last.
 */
#include "fwd/generators/GradientGeneratorNode.h"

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

// Initialised for its side effect, which lists the parameter table at program start; the value
// itself is not read.
[[maybe_unused]] const bool g_gradientParametersListed =
        Scenegraph::ListParameterTable("GradientGeneratorNode", kGradientParameters);

BaseShader* g_effect = nullptr;

constexpr float kMinRangeWidth = 0.001f;
constexpr float kMinPower = 0.000001f;

} // namespace

// For example, inner -0.5, outer 0 and power 0 become 0, 0.001 and 0.000001. The comparisons are
// false for NaN, so a NaN input also ends at its lower bound.
GradientGeneratorNode::Ranges GradientGeneratorNode::EffectiveRanges(float inner, float outer, float power)
{
    Ranges r;
    r.m_inner = inner > 0.0f ? inner : 0.0f;
    // The outer range is raised from the clamped inner one: raising it from
    // a negative inner range could leave both at 0, and the ramp would
    // divide by their difference.
    r.m_outer = outer > r.m_inner + kMinRangeWidth ? outer : r.m_inner + kMinRangeWidth;
    r.m_power = power > kMinPower ? power : kMinPower;
    return r;
}

GradientGeneratorNode::GradientGeneratorNode()
{
    Scenegraph::DeclareParameters(*this, kGradientParameters);
}

GradientGeneratorNode::~GradientGeneratorNode()
{
    if (m_currentShader == m_effect) m_currentShader = nullptr;
    ReleaseShared(m_effect, g_effect);
}

// Created on first use, not in the constructor, so a node built without a render device gets its
// effect at a later emit.
BaseShader* GradientGeneratorNode::GetClassEffect()
{
    if (!m_effect && D3D11::RenderDevice::GetInstance())
        m_effect = TakeShared(g_effect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_effect;
}

void GradientGeneratorNode::SetParameters()
{
    // The limited values are set by hand: the range and power rows of the table name no shader
    // semantic, so feeding the table below does not put the raw values back.
    const Ranges r = EffectiveRanges(m_innerRange.GetValue(), m_outerRange.GetValue(), m_falloffPower.GetValue());
    m_currentShader->SetFloat("INNERRANGE", r.m_inner);
    m_currentShader->SetFloat("OUTERRANGE", r.m_outer);
    m_currentShader->SetFloat("FALLOFFPOWER", r.m_power);
    if (D3D11::ShaderParam* p = m_currentShader->GetVariableBySemantic("GRADIENTCOLOUR")) p->SetFloat4(m_baseColour);
    FeedParameters(m_currentShader, *this, kGradientParameters);
    m_currentShader->SetInt("GRADIENTMODE", m_gradientMode);
    m_currentShader->SetInt("INVERTGRADIENT", m_invert);
}

void GradientGeneratorNode::Emit2D(RenderContext* context, D3D11::RenderTarget** slot)
{
    GpuMarker section("GenerateGradient2D");
    if (!BeginEmit(context, GetClassEffect(), "EmitGradient2D")) return;
    SetParameters();
    SetPatternAspect2D(m_currentShader, slot ? *slot : nullptr);
    // The scope object has to live until the quad is drawn, since it holds the world matrix for
    // that draw.
    WorldScope world(context, GetLocalToParent());
    DrawQuad2D(context, slot);
}

void GradientGeneratorNode::Emit3D(RenderContext* context, D3D11::VolumeTexture** slot)
{
    GpuMarker section("GenerateGradient3D");
    if (!BeginEmit(context, GetClassEffect(), "EmitGradient3D")) return;
    SetParameters();
    SetPatternVolumeSize(m_currentShader, slot ? *slot : nullptr);
    // Into a volume the node's transform is taken the other way round.
    WorldScope world(context, Core::MatrixInverse(nullptr, m_parentMatrix) * m_worldMatrix);
    DrawQuad3D(context, slot);
}

} // namespace Tessarine::Fwd
