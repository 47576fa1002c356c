/*
 * Sends the node's settings and placement to the turbulence effect and draws the matching gizmo.
 * SetKernelParameters chooses the world matrix first, then passes the range settings, then the
 * noise settings from the parameter table. The gizmo takes its radii from GetRadii, so it shows
 * the limited radii and not the raw envelope values.
 */
#include "fwd/particles/ParticleGPUTurbulenceAffectorNode.h"

#include "fwd/render/FeedParameters.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUTurbulenceAffectorNodeListed = Scenegraph::ListParameterTable(
        "ParticleGPUTurbulenceAffectorNode", kParticleGPUTurbulenceAffectorNodeParameters);

} // namespace

namespace {
BaseShader* g_turbulenceEffect = nullptr;
} // namespace

ParticleGPUTurbulenceAffectorNode::ParticleGPUTurbulenceAffectorNode() : m_effect(g_turbulenceEffect, kEffectName)
{
    m_velocityNode.AddAcceptedType(Scenegraph::Node::kTypeId);
    Scenegraph::DeclareParameters(*this, kParticleGPUTurbulenceAffectorNodeParameters);
}

ParticleGPUTurbulenceAffectorNode::~ParticleGPUTurbulenceAffectorNode() = default;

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
    // Multiplying by the inverse parent matrix brings the linked node into the parent's space, the
    // space m_localMatrix is in when nothing is linked. With an unrotated, unscaled parent at x 10
    // and a source at x 12, the range sits at x 2.
    context.m_world =
        source ? source->m_worldMatrix * Core::MatrixInverse(nullptr, m_parentMatrix) : m_localMatrix;
    context.UpdateWorldProducts();
    SetVelocityRangeParameters(context, effect,
                               {m_innerRadius.GetValue(), m_radius.GetValue(), m_spreadAngle.GetValue(),
                                m_velocityAmount.GetValue(), m_randomness.GetValue(), m_velocityMode, m_falloffShape});
    // Just the table entries marked with Feeds name an effect variable, here the noise scale and
    // threshold; the other envelopes went in through the call above.
    FeedParameters(&effect, *this, kParticleGPUTurbulenceAffectorNodeParameters);
}

void ParticleGPUTurbulenceAffectorNode::DrawInViewport(Scenegraph::RenderContext* context)
{
    float inner = 0.0f, outer = 0.0f;
    GetRadii(inner, outer);
    DrawAffectorGizmo(context, inner, outer);
}

} // namespace Tessarine::Fwd
