#include "fwd/particles/ParticleGPUTurbulenceAffectorNode.h"

#include "d3d11/ShaderParam.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {
BaseShader* g_turbulenceEffect = nullptr;
constexpr float kTurbulenceDegreesToRadians = 0.017453292519943295f;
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
    float inner = 0.0f, outer = 0.0f;
    GetRadii(inner, outer);
    effect.SetFloat("AFFECTORRADIUS", outer);
    effect.SetFloat("AFFECTORINNERRADIUS", inner);
    effect.SetFloat("VELOCITYSPREAD", m_spreadAngle.GetValue() * kTurbulenceDegreesToRadians);
    effect.SetFloat("VELOCITYSCALE", m_velocityAmount.GetValue());
    effect.SetFloat("RANDOMNESS", m_randomness.GetValue());
    if (D3D11::ShaderParam* p = effect.GetVariableBySemantic("LIFEEFFECTCOEFFS")) p->SetFloat4(m_lifeEffectCoeffs);
    effect.SetInt("VELOCITYMODE", m_velocityMode);
    effect.SetInt("AFFECTORFALLOFFSHAPE", m_falloffShape);
    effect.SetFloat("TIMEDELTA", context.m_deltaTime);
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
