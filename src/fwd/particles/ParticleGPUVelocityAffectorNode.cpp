/*
 * Prepares the velocity effect for a kernel run and draws the affector's range.
 * SetKernelParameters places the range by the linked node or the affector itself, moves it into
 * the particle system's space when a system matrix is given, then binds the range settings, the
 * mask and the strength modulator. Inputs are reported in a fixed order, own ones before those of
 * the base.
 */
#include "fwd/particles/ParticleGPUVelocityAffectorNode.h"

#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"
#include "scenegraph/Envelope.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUVelocityAffectorNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUVelocityAffectorNode", kParticleGPUVelocityAffectorNodeParameters);

} // namespace

namespace {

// Each node's m_effect is built from this one pointer, so the class effect is common to the nodes
// and not a private copy.
BaseShader* g_classEffect = nullptr;

} // namespace

ParticleGPUVelocityAffectorNode::ParticleGPUVelocityAffectorNode() : m_effect(g_classEffect, kEffectName)
{
    m_velocityNode.AddAcceptedType(Scenegraph::Node::kTypeId);
    m_maskNode.AddAcceptedType(kRenderToTexturePrime);
    m_maskNode.AddAcceptedType(kImagePlanePrime);
    m_velocityAmountModulator.AddAcceptedType(kModulatorPrime);
    // The defaults hold until the node's first evaluation.
    Scenegraph::DeclareParameters(*this, kParticleGPUVelocityAffectorNodeParameters);
}

ParticleGPUVelocityAffectorNode::~ParticleGPUVelocityAffectorNode() = default;

int32_t ParticleGPUVelocityAffectorNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_velocityNode);
    out.PushBack(&m_maskNode);
    out.PushBack(&m_velocityAmountModulator);
    // The 3 counts the inputs pushed above and must change with them.
    return 3 + ParticleGPUAffectorNode::GetNodeInputs(out);
}

void ParticleGPUVelocityAffectorNode::GetRadii(float& inner, float& outer) const
{
    RangeRadii(m_innerRadius.GetValue(), m_radius.GetValue(), inner, outer);
}

void ParticleGPUVelocityAffectorNode::SetKernelParameters(RenderContext& context, BaseShader& effect,
                                                          const Core::Matrix44* systemWorld)
{
    Scenegraph::BaseNode* source = m_velocityNode.GetNumLinks() > 0 ? m_velocityNode.GetNode(0) : nullptr;
    context.m_world = source ? source->m_worldMatrix : m_worldMatrix;
    // Brings the world matrix into the system's space. With the system at x 10 and the affector at
    // x 12, neither rotated nor scaled, the range lies at x 2. Without a system matrix it stays in
    // world space.
    if (systemWorld) context.m_world = context.m_world * Core::MatrixInverse(nullptr, *systemWorld);
    // Has to follow the last write to m_world, so that the products are formed from the final
    // matrix.
    context.UpdateWorldProducts();
    SetVelocityRangeParameters(context, effect,
                               {m_innerRadius.GetValue(), m_radius.GetValue(), m_spreadAngle.GetValue(),
                                m_velocityAmount.GetValue(), m_randomness.GetValue(), m_velocityMode, m_falloffShape});
    BindMaskTexture(&effect, m_maskNode);
    BindModulator(m_velocityAmountModulator, &context, &effect, "VELOCITYAMOUNTMODULATOR",
                  "VELOCITYAMOUNTMODULATORTEXTURE", "VELOCITYAMOUNTMODULATORENABLED");
}

void ParticleGPUVelocityAffectorNode::DrawInViewport(Scenegraph::RenderContext* context)
{
    float inner = 0.0f, outer = 0.0f;
    GetRadii(inner, outer);
    DrawAffectorGizmo(context, inner, outer);
}

} // namespace Tessarine::Fwd
