/*
 * Feeds the scale affector's kernel with its placement, radii, envelopes and blend settings, and
 * draws the matching gizmo. The constructor declares the parameter table and the node types each
 * input accepts. SetKernelParameters fills the effect for one particle system and leaves the
 * context's world matrix changed. The kernel and the gizmo both take their radii from GetRadii, so
 * the drawn range is the applied one.
 */
#include "fwd/particles/ParticleGPUScaleAffectorNode.h"

#include "fwd/render/FeedParameters.h"
#include "d3d11/ShaderParam.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUScaleAffectorNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUScaleAffectorNode", kParticleGPUScaleAffectorNodeParameters);

} // namespace

namespace {
// One slot for the whole class: each node's m_effect is constructed on it, so the nodes share the
// effect loaded from kEffectName.
BaseShader* g_scaleEffect = nullptr;
} // namespace

ParticleGPUScaleAffectorNode::ParticleGPUScaleAffectorNode() : m_effect(g_scaleEffect, kEffectName)
{
    m_maskNode.AddAcceptedType(kRenderToTexturePrime);
    m_maskNode.AddAcceptedType(kImagePlanePrime);
    m_scaleAmountModulator.AddAcceptedType(kModulatorPrime);
    Scenegraph::DeclareParameters(*this, kParticleGPUScaleAffectorNodeParameters);
}

ParticleGPUScaleAffectorNode::~ParticleGPUScaleAffectorNode() = default;

int32_t ParticleGPUScaleAffectorNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_maskNode);
    out.PushBack(&m_scaleAmountModulator);
    return 2 + ParticleGPUAffectorNode::GetNodeInputs(out);
}

void ParticleGPUScaleAffectorNode::GetRadii(float& inner, float& outer) const
{
    RangeRadii(m_innerRadius.GetValue(), m_radius.GetValue(), inner, outer);
}

void ParticleGPUScaleAffectorNode::SetKernelParameters(RenderContext& context, BaseShader& effect,
                                                       const Core::Matrix44* systemWorld)
{
    context.m_world = m_worldMatrix;
    // With a system matrix the affector is placed relative to that system: its own world first,
    // then the inverse of the system's. The products are refreshed afterwards because they depend
    // on m_world.
    if (systemWorld) context.m_world = context.m_world * Core::MatrixInverse(nullptr, *systemWorld);
    context.UpdateWorldProducts();
    float inner = 0.0f, outer = 0.0f;
    GetRadii(inner, outer);
    // The radii are bound by hand because their table entries name no semantic, so FeedParameters
    // would not supply the corrected pair.
    effect.SetFloat("AFFECTORRADIUS", outer);
    effect.SetFloat("AFFECTORINNERRADIUS", inner);
    FeedParameters(&effect, *this, kParticleGPUScaleAffectorNodeParameters);
    if (D3D11::ShaderParam* p = effect.GetVariableBySemantic("LIFEEFFECTCOEFFS")) p->SetFloat4(m_lifeEffectCoeffs);
    effect.SetInt("AFFECTORBLENDMODE", m_blendMode);
    effect.SetInt("AFFECTORFALLOFFSHAPE", m_falloffShape);
    effect.SetFloat("TIMEDELTA", context.m_deltaTime);
    BindMaskTexture(&effect, m_maskNode);
    BindModulator(m_scaleAmountModulator, &context, &effect, "SCALEAMOUNTMODULATOR", "SCALEAMOUNTMODULATORTEXTURE",
                  "SCALEAMOUNTMODULATORENABLED");
}

void ParticleGPUScaleAffectorNode::DrawInViewport(Scenegraph::RenderContext* context)
{
    float inner = 0.0f, outer = 0.0f;
    GetRadii(inner, outer);
    DrawAffectorGizmo(context, inner, outer);
}

} // namespace Tessarine::Fwd
