#include "fwd/particles/ParticleGPUPrimitiveAffectorNode.h"

#include "d3d11/ShaderParam.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {
BaseShader* g_primitiveEffect = nullptr;
} // namespace

ParticleGPUPrimitiveAffectorNode::ParticleGPUPrimitiveAffectorNode()
    : m_effect(g_primitiveEffect, "ParticlePrimitiveAffectorShader.fx")
{
    for (Scenegraph::Envelope* e : {&m_randomness, &m_radius, &m_velocityScale, &m_weight, &m_stickiness,
                                    &m_colourWeight, &m_velocityRandomness})
        e->SetValue(e->GetDefaultValue());
}

ParticleGPUPrimitiveAffectorNode::~ParticleGPUPrimitiveAffectorNode() = default;

int32_t ParticleGPUPrimitiveAffectorNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    const int32_t base = Scenegraph::Node::GetEnvelopes(out);
    for (Scenegraph::Envelope* e : {&m_weight, &m_radius, &m_velocityScale, &m_stickiness, &m_colourWeight,
                                    &m_randomness, &m_velocityRandomness})
        out.PushBack(e);
    return base + 7;
}

void ParticleGPUPrimitiveAffectorNode::SetKernelParameters(RenderContext& context, BaseShader& effect,
                                                           const Core::Matrix44* systemWorld)
{
    context.m_world = m_worldMatrix;
    if (systemWorld) context.m_world = context.m_world * Core::MatrixInverse(nullptr, *systemWorld);
    context.UpdateWorldProducts();
    effect.SetFloat("RADIUS", m_radius.GetValue());
    effect.SetFloat("VELOCITYSCALE", m_velocityScale.GetValue());
    effect.SetFloat("RANDOMNESS", m_randomness.GetValue());
    effect.SetFloat("WEIGHT", std::clamp(m_weight.GetValue(), 0.0f, 1.0f));
    effect.SetFloat("COLOURWEIGHT", m_colourWeight.GetValue());
    effect.SetFloat("STICKINESS", m_stickiness.GetValue());
    effect.SetFloat("VELOCITYRANDOMNESS", m_velocityRandomness.GetValue());
    if (D3D11::ShaderParam* p = effect.GetVariableBySemantic("LIFEEFFECTCOEFFS")) p->SetFloat4(m_lifeEffectCoeffs);
    effect.SetInt("MODE", m_velocityMode);
    effect.SetInt("PRIMITIVETYPE", m_primitiveType);
    effect.SetFloat("TIMEDELTA", context.m_deltaTime);
    effect.SetInt("AFFECTORBLENDMODE", m_blendMode);
}

void ParticleGPUPrimitiveAffectorNode::DrawInViewport(Scenegraph::RenderContext* context)
{
    if (m_primitiveType == kNoise2D) return;
    DrawAffectorGizmo(context, 0.0f, m_radius.GetValue());
}

} // namespace Tessarine::Fwd
