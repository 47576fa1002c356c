/*
 * Supplies the vortex kernel with its frame, parameters and mask each time the base affector asks
 * for them. SetKernelParameters puts the result of GetVortexMatrix into the context's world
 * matrix, then feeds the parameter table, which routes the spread angle through SpreadRadiansOf.
 */
#include "fwd/particles/ParticleGPUVortexAffectorNode.h"

#include "fwd/render/FeedParameters.h"
#include "d3d11/ShaderParam.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUVortexAffectorNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUVortexAffectorNode", kParticleGPUVortexAffectorNodeParameters);

} // namespace

namespace {

BaseShader* g_vortexEffect = nullptr;
constexpr float kVortexDegreesToRadians = 0.017453292519943295f;

} // namespace

ParticleGPUVortexAffectorNode::ParticleGPUVortexAffectorNode() : m_effect(g_vortexEffect, kEffectName)
{
    m_vortexPositionNode.AddAcceptedType(Scenegraph::Node::kTypeId);
    m_maskNode.AddAcceptedType(kRenderToTexturePrime);
    m_maskNode.AddAcceptedType(kImagePlanePrime);
    Scenegraph::DeclareParameters(*this, kParticleGPUVortexAffectorNodeParameters);
}

ParticleGPUVortexAffectorNode::~ParticleGPUVortexAffectorNode() = default;

int32_t ParticleGPUVortexAffectorNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_vortexPositionNode);
    out.PushBack(&m_maskNode);
    return 2 + ParticleGPUAffectorNode::GetNodeInputs(out);
}

// 90 degrees becomes about 1.5708.
float ParticleGPUVortexAffectorNode::SpreadRadiansOf(float degrees) { return degrees * kVortexDegreesToRadians; }

// Multiplying by the inverse parent expresses the linked node in the parent's space, the same
// space as m_localMatrix. With a parent moved to x = 10 and a node at x = 12, neither rotated or
// scaled, the vortex sits at x = 2.
Core::Matrix44 ParticleGPUVortexAffectorNode::GetVortexMatrix() const
{
    Scenegraph::BaseNode* source = m_vortexPositionNode.GetNumLinks() > 0 ? m_vortexPositionNode.GetNode(0) : nullptr;
    if (!source) return m_localMatrix;
    return source->m_worldMatrix * Core::MatrixInverse(nullptr, m_parentMatrix);
}

void ParticleGPUVortexAffectorNode::SetKernelParameters(RenderContext& context, BaseShader& effect,
                                                        const Core::Matrix44*)
{
    // The world matrix must be set before UpdateWorldProducts, which would otherwise derive its
    // products from the previous one. It is left in place for the caller.
    context.m_world = GetVortexMatrix();
    context.UpdateWorldProducts();
    FeedParameters(&effect, *this, kParticleGPUVortexAffectorNodeParameters);
    // The time step and life coefficients have no row in the parameter table, so they are set
    // separately.
    effect.SetFloat("TIMEDELTA", context.m_deltaTime);
    if (D3D11::ShaderParam* p = effect.GetVariableBySemantic("LIFEEFFECTCOEFFS")) p->SetFloat4(m_lifeEffectCoeffs);
    BindMaskTexture(&effect, m_maskNode);
}

void ParticleGPUVortexAffectorNode::DrawInViewport(Scenegraph::RenderContext* context)
{
    DrawAffectorGizmo(context, 0.0f, m_radius.GetValue());
}

} // namespace Tessarine::Fwd
