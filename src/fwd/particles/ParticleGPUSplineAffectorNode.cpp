/*
 * Feeds a linked spline's points and the node's envelope values to a compute effect that generates
 * affector velocities for a particle buffer set. ApplyAffector takes its effect from GetEffect,
 * picks a spline, moves the context's world into the particle system's space, and then binds and
 * dispatches. The effect is either one assigned from outside or a shared one, taken on first need
 * and given up in the destructor.
 */
#include "fwd/particles/ParticleGPUSplineAffectorNode.h"

#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/rigs/SplineNode.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUSplineAffectorNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUSplineAffectorNode", kParticleGPUSplineAffectorNodeParameters);

} // namespace

namespace {

BaseShader* g_splineAffectorEffect = nullptr;

} // namespace

ParticleGPUSplineAffectorNode::ParticleGPUSplineAffectorNode()
{
    m_splineNode.AddAcceptedType(Scenegraph::SplineNode::kTypeId);
    Scenegraph::DeclareParameters(*this, kParticleGPUSplineAffectorNodeParameters);
}

ParticleGPUSplineAffectorNode::~ParticleGPUSplineAffectorNode()
{
    // Only the shared effect is given up here; m_currentShader is not owned and must not be
    // released.
    ReleaseShared(m_classEffect, g_splineAffectorEffect);
}

int32_t ParticleGPUSplineAffectorNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_splineNode);
    return 1 + ParticleGPUAffectorNode::GetNodeInputs(out);
}

BaseShader* ParticleGPUSplineAffectorNode::GetEffect()
{
    if (m_currentShader) return m_currentShader;
    if (!m_classEffect)
        m_classEffect = TakeShared(g_splineAffectorEffect, [] {
            return BaseShader::CreateFromEmbedded(kEffectName).Detach();
        });
    return m_classEffect;
}

bool ParticleGPUSplineAffectorNode::HasActiveSpline() const
{
    // Neither the time range nor the point count is tested, so this can be true while
    // ApplyAffector finds nothing to use.
    for (uint32_t i = 0; i < m_splineNode.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_splineNode.GetNode(i);
        if (node && node->m_enabled && node->IsKindOf(Scenegraph::SplineNode::kTypeId)) return true;
    }
    return false;
}

void ParticleGPUSplineAffectorNode::ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    BaseShader* effect = GetEffect();
    if (!effect || !context || !buffers) return;
    SplineNode* spline = nullptr;
    // The search ends at the first enabled spline in range. If that one has no points the call
    // returns below, without trying later links.
    for (uint32_t i = 0; i < m_splineNode.GetNumLinks() && !spline; ++i) {
        Scenegraph::BaseNode* node = m_splineNode.GetNode(i);
        if (node && node->m_enabled && node->IsInRangeAt(context->m_absoluteTime) &&
            node->IsKindOf(Scenegraph::SplineNode::kTypeId))
            spline = dynamic_cast<SplineNode*>(node);
    }
    if (!spline || spline->GetPointCount() == 0) return;
    D3D11::StructuredBuffer* points = spline->GetPointBuffer();
    if (!points) return;
    const SavedTime saved(*context);
    // Maps the node's space into the particle system's own space. With pure translations, a node
    // at x = 5 and a system at x = 3 give x = 2. UpdateWorldProducts has to follow the assignment,
    // so that it works from the new matrix.
    context->m_world = m_worldMatrix * Core::MatrixInverse(nullptr, buffers->m_systemTransform);
    context->UpdateWorldProducts();
    namespace OC = ObjectCompute;
    OC::BindFloat(effect, "SPLINETIMEMIN", m_splineTimeMin.GetValue());
    OC::BindFloat(effect, "SPLINETIMEMAX", m_splineTimeMax.GetValue());
    OC::Bind(effect, "SPLINEPOINTBUFFER", points);
    OC::BindUInt(effect, "SPLINEPOINTCOUNT", spline->GetPointCount());
    OC::BindFloat(effect, "AFFECTORRADIUS", m_radius.GetValue());
    OC::BindFloat(effect, "VELOCITYSCALE", m_velocityAmount.GetValue());
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("LIFEEFFECTCOEFFS")) p->SetFloat4(m_lifeEffectCoeffs);
    OC::BindFloat(effect, "RANDOMNESS", m_randomness.GetValue());
    OC::BindFloat(effect, "SPLINERATE", m_splineRate.GetValue());
    OC::BindUInt(effect, "SPLINELOOPING", spline->IsClosed() ? 1u : 0u);
    // An effect without this technique gets its values bound but dispatches nothing.
    if (D3D11::ShaderTechnique* technique = effect->GetTechnique("GenerateAffectorVelocities")) {
        effect->SetTechnique(technique);
        DispatchAffector(buffers, context, effect);
    }
}

} // namespace Tessarine::Fwd
