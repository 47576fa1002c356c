#include "fwd/particles/ParticleGPUDistanceShadingNode.h"

#include "d3d11/ShaderParam.h"
#include "fwd/particles/ParticleGPUBufferSet.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

BaseShader* g_distanceShadingEffect = nullptr;

} // namespace

ParticleGPUDistanceShadingNode::ParticleGPUDistanceShadingNode()
{
    for (Scenegraph::Envelope* e : {&m_blendAmount, &m_radius, &m_innerRadius, &m_falloffPower})
        e->SetValue(e->GetDefaultValue());
}

ParticleGPUDistanceShadingNode::~ParticleGPUDistanceShadingNode()
{
    ReleaseShadingEffect(m_shader, g_distanceShadingEffect);
}

int32_t ParticleGPUDistanceShadingNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_positionNode);
    return 1 + ParticleGPUShadingNode::GetNodeInputs(out);
}

int32_t ParticleGPUDistanceShadingNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    const int32_t base = Scenegraph::Node::GetEnvelopes(out);
    for (Scenegraph::Envelope* e : {&m_blendAmount, &m_radius, &m_innerRadius, &m_falloffPower}) out.PushBack(e);
    return base + 4;
}

BaseShader* ParticleGPUDistanceShadingNode::GetEffect()
{
    if (m_overrideShader) return m_overrideShader;
    return TakeShadingEffect(m_shader, g_distanceShadingEffect, "ParticleDistanceShadingShader.fx");
}

void ParticleGPUDistanceShadingNode::Apply(RenderContext* context, ParticleGPUBufferSet* buffers, int32_t pass)
{
    if (pass != kShadingPass || !context || !buffers) return;
    BaseShader* effect = GetEffect();
    if (!effect) return;
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("POSITIONTRANSFORM"))
        p->SetMatrix(Core::MatrixInverse(nullptr, ReferenceFrame(m_positionNode)));
    effect->SetInt("COLOURBLENDMODE", m_colourBlendMode);
    effect->SetInt("DISTANCEMODE", m_distanceMode);
    effect->SetInt("INVERTDISTANCE", m_invertDistance);
    effect->SetFloat("COLOURBLENDAMOUNT", m_blendAmount.GetValue());
    effect->SetFloat("DISTANCESCALE", m_radius.GetValue());
    effect->SetFloat("INNERRADIUS", m_innerRadius.GetValue());
    effect->SetFloat("FALLOFFPOWER", m_falloffPower.GetValue());
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("DISTANCECOLOUR")) p->SetFloat4(m_distanceColour);
    DispatchShading(context, buffers, effect);
}

} // namespace Tessarine::Fwd
