/*
 * Binds the ripple settings and the deformer's placement to the effect, then leaves the mesh and
 * particle work to the base's operations. The entry points only pick the operation; BindParameters
 * supplies the values for all of them. The one derived setting is the wave period, which
 * GetWavePeriod keeps away from zero before the effect gets it.
 */
#include "fwd/deformers/RippleDeformerNode.h"

#include "core/math/Matrix44.h"
#include "d3d11/ShaderParam.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"

#include <cmath>

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_rippleDeformerNodeParametersListed =
        Scenegraph::ListParameterTable("RippleDeformerNode", kRippleDeformerParameters);

BaseShader* g_rippleDeformerEffect = nullptr;

} // namespace

RippleDeformerNode::RippleDeformerNode()
{
    Scenegraph::NameParameters(*this, kRippleDeformerParameters);
    UseClassEffect(g_rippleDeformerEffect, kEffectName);
}

RippleDeformerNode::~RippleDeformerNode() = default;

float RippleDeformerNode::GetWavePeriod() const
{
    const float period = m_rippleSpeed.GetValue() * m_rippleRepeatRate.GetValue();
    if (std::isnan(period)) return kMinimumPeriod;
    if (std::fabs(period) >= kMinimumPeriod) return period;
    return period < 0.0f ? -kMinimumPeriod : kMinimumPeriod;
}

void RippleDeformerNode::BindParameters(RenderContext* context, BaseShader* effect)
{
    effect->SetInt("DISPLACEMENTDIRECTIONMODE", m_displacementDirectionMode);
    FeedParameters(effect, *this, kRippleDeformerParameters);
    // Set apart from the table because it combines two settings; their plain values are fed above
    // as well.
    effect->SetFloat("RIPPLEPERIOD", GetWavePeriod());
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("DISPLACEMENTDIRECTIONTRANSFORM"))
        p->SetMatrix(Core::MatrixInverse(nullptr, m_worldMatrix));
    BindCommonParameters(context, effect);
}

void RippleDeformerNode::DeformMesh(RenderContext* context, const DeformerBuffers& buffers)
{
    RunMeshOperation(context, buffers, nullptr);
}

void RippleDeformerNode::DeformMeshIndirect(RenderContext* context, const DeformerBuffers& buffers,
                                            D3D11::DrawIndirectArgumentBuffer* indirect)
{
    RunMeshOperation(context, buffers, indirect);
}

void RippleDeformerNode::DeformParticles(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    RunParticleOperation(context, buffers);
}

} // namespace Tessarine::Fwd
