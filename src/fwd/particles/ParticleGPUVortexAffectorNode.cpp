#include "fwd/particles/ParticleGPUVortexAffectorNode.h"

#include "d3d11/ShaderParam.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

BaseShader* g_vortexEffect = nullptr;
constexpr float kVortexDegreesToRadians = 0.017453292519943295f;

} // namespace

ParticleGPUVortexAffectorNode::ParticleGPUVortexAffectorNode()
    : m_effect(g_vortexEffect, "ParticleVortexAffectorShader.fx")
{
    m_vortexPositionNode.AddAcceptedType(Scenegraph::Node::kTypeId);
    m_maskNode.AddAcceptedType(kRenderToTexturePrime);
    m_maskNode.AddAcceptedType(kImagePlanePrime);
    for (Scenegraph::Envelope* e : {&m_velocityAmount, &m_spreadAngle, &m_vortexAngleScale, &m_radius, &m_randomness,
                                    &m_outwardVelocityBlend})
        e->SetValue(e->GetDefaultValue());
}

ParticleGPUVortexAffectorNode::~ParticleGPUVortexAffectorNode() = default;

int32_t ParticleGPUVortexAffectorNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    const int32_t base = Scenegraph::Node::GetEnvelopes(out);
    for (Scenegraph::Envelope* e : {&m_velocityAmount, &m_spreadAngle, &m_vortexAngleScale, &m_radius, &m_randomness,
                                    &m_outwardVelocityBlend})
        out.PushBack(e);
    return base + 6;
}

int32_t ParticleGPUVortexAffectorNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_vortexPositionNode);
    out.PushBack(&m_maskNode);
    return 2 + ParticleGPUAffectorNode::GetNodeInputs(out);
}

Core::Matrix44 ParticleGPUVortexAffectorNode::GetVortexMatrix() const
{
    Scenegraph::BaseNode* source = m_vortexPositionNode.GetNumLinks() > 0 ? m_vortexPositionNode.GetNode(0) : nullptr;
    if (!source) return m_localMatrix;
    return source->m_worldMatrix * Core::MatrixInverse(nullptr, m_parentMatrix);
}

void ParticleGPUVortexAffectorNode::SetKernelParameters(RenderContext& context, BaseShader& effect,
                                                        const Core::Matrix44*)
{
    context.m_world = GetVortexMatrix();
    context.UpdateWorldProducts();
    effect.SetFloat("AFFECTORRADIUS", m_radius.GetValue());
    effect.SetFloat("VELOCITYSPREAD", m_spreadAngle.GetValue() * kVortexDegreesToRadians);
    effect.SetFloat("VELOCITYSCALE", m_velocityAmount.GetValue());
    effect.SetFloat("VORTEXANGLESCALE", m_vortexAngleScale.GetValue());
    effect.SetFloat("RANDOMNESS", m_randomness.GetValue());
    effect.SetFloat("TIMEDELTA", context.m_deltaTime);
    effect.SetFloat("OUTWARDVELOCITYBLENDAMOUNT", m_outwardVelocityBlend.GetValue());
    if (D3D11::ShaderParam* p = effect.GetVariableBySemantic("LIFEEFFECTCOEFFS")) p->SetFloat4(m_lifeEffectCoeffs);
    BindMaskTexture(&effect, m_maskNode);
}

void ParticleGPUVortexAffectorNode::DrawInViewport(Scenegraph::RenderContext* context)
{
    DrawAffectorGizmo(context, 0.0f, m_radius.GetValue());
}

} // namespace Tessarine::Fwd
