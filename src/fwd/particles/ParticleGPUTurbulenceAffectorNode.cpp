#include "fwd/particles/ParticleGPUTurbulenceAffectorNode.h"

#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {
BaseShader* g_turbulenceEffect = nullptr;
} // namespace

ParticleGPUTurbulenceAffectorNode::ParticleGPUTurbulenceAffectorNode()
    : m_effect(g_turbulenceEffect, "ParticleTurbulenceAffectorShader.fx")
{
    m_velocityNode.AddAcceptedType(Scenegraph::Node::kTypeId);
    for (Scenegraph::Envelope* e : {&m_velocityAmount, &m_spreadAngle, &m_innerRadius, &m_radius, &m_randomness,
                                    &m_noiseScale, &m_noiseThreshold})
        e->SetValue(e->GetDefaultValue());
}

ParticleGPUTurbulenceAffectorNode::~ParticleGPUTurbulenceAffectorNode() = default;

int32_t ParticleGPUTurbulenceAffectorNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    const int32_t base = Scenegraph::Node::GetEnvelopes(out);
    for (Scenegraph::Envelope* e : {&m_velocityAmount, &m_spreadAngle, &m_radius, &m_innerRadius, &m_randomness,
                                    &m_noiseScale, &m_noiseThreshold})
        out.PushBack(e);
    return base + 7;
}

int32_t ParticleGPUTurbulenceAffectorNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_velocityNode);
    return 1 + ParticleGPUAffectorNode::GetNodeInputs(out);
}

void ParticleGPUTurbulenceAffectorNode::GetRadii(float& inner, float& outer) const
{
    RangeRadii(m_innerRadius.GetValue(), m_radius.GetValue(), inner, outer);
}

void ParticleGPUTurbulenceAffectorNode::SetKernelParameters(RenderContext& context, BaseShader& effect,
                                                            const Core::Matrix44*)
{
    Scenegraph::BaseNode* source = m_velocityNode.GetNumLinks() > 0 ? m_velocityNode.GetNode(0) : nullptr;
    context.m_world =
        source ? source->m_worldMatrix * Core::MatrixInverse(nullptr, m_parentMatrix) : m_localMatrix;
    context.UpdateWorldProducts();
    SetVelocityRangeParameters(context, effect,
                               {m_innerRadius.GetValue(), m_radius.GetValue(), m_spreadAngle.GetValue(),
                                m_velocityAmount.GetValue(), m_randomness.GetValue(), m_velocityMode, m_falloffShape});
    effect.SetFloat("NOISESCALE", m_noiseScale.GetValue());
    effect.SetFloat("NOISETHRESHOLD", m_noiseThreshold.GetValue());
}

void ParticleGPUTurbulenceAffectorNode::DrawInViewport(Scenegraph::RenderContext* context)
{
    float inner = 0.0f, outer = 0.0f;
    GetRadii(inner, outer);
    DrawAffectorGizmo(context, inner, outer);
}

} // namespace Tessarine::Fwd
