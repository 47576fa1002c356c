/*
 * Runs one force affector over a particle buffer set as a compute dispatch. ApplyAffector takes
 * the effect from GetEffect, places the affector relative to the particle system, feeds the
 * parameter table, mode and force matrix, then dispatches. The class's own effect is shared
 * between nodes through a file-level pointer, taken on first need and given back by the
 * destructor.
 */
#include "fwd/particles/ParticleGPUForceAffectorNode.h"

#include "fwd/render/FeedParameters.h"
#include "d3d11/ShaderParam.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUForceAffectorNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUForceAffectorNode", kParticleGPUForceAffectorNodeParameters);

} // namespace

namespace {

BaseShader* g_forceEffect = nullptr;

} // namespace

ParticleGPUForceAffectorNode::ParticleGPUForceAffectorNode()
{
    m_transformNode.AddAcceptedType(Scenegraph::Node::kTypeId);
    m_forceTransformer.AddAcceptedType(Scenegraph::Node::kTypeId);
    // The defaults hold until the node's first evaluation.
    Scenegraph::DeclareParameters(*this, kParticleGPUForceAffectorNodeParameters);
}

ParticleGPUForceAffectorNode::~ParticleGPUForceAffectorNode()
{
    // Only the class effect goes back; m_currentShader is not owned and stays untouched.
    ReleaseShared(m_classEffect, g_forceEffect);
}

int32_t ParticleGPUForceAffectorNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_transformNode);
    out.PushBack(&m_forceTransformer);
    // The 2 counts the inputs pushed just above, so it must change together with them.
    return 2 + ParticleGPUAffectorNode::GetNodeInputs(out);
}

BaseShader* ParticleGPUForceAffectorNode::GetEffect()
{
    // Checked on every call, so a shader set later takes over at once. While m_classEffect is
    // still null, each call without a current shader tries again to make it.
    if (m_currentShader) return m_currentShader;
    if (!m_classEffect)
        m_classEffect =
            TakeShared(g_forceEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_classEffect;
}

void ParticleGPUForceAffectorNode::ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    BaseShader* effect = GetEffect();
    if (!effect || !context || !buffers) return;
    const SavedTime saved(*context);
    Scenegraph::BaseNode* source = m_transformNode.GetNumLinks() > 0 ? m_transformNode.GetNode(0) : nullptr;
    // Affector space to the particle system's space: with the affector at x = 5 and an unrotated,
    // unscaled system at x = 3, the centre lands at x = 2.
    context->m_world = (source ? source->m_worldMatrix : m_worldMatrix) *
                       Core::MatrixInverse(nullptr, buffers->m_systemTransform);
    context->UpdateWorldProducts();
    Core::Matrix44 forceTransform;
    forceTransform.SetIdentity();
    // Without a link the matrix stays identity and the direction is not turned.
    if (Scenegraph::BaseNode* turn = m_forceTransformer.GetNumLinks() > 0 ? m_forceTransformer.GetNode(0) : nullptr)
        forceTransform = turn->m_worldMatrix;

    FeedParameters(effect, *this, kParticleGPUForceAffectorNodeParameters);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("LIFEEFFECTCOEFFS")) p->SetFloat4(m_lifeEffectCoeffs);
    effect->SetInt("FORCEMODE", m_forceMode);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("FORCETRANSFORM")) p->SetMatrix(forceTransform);
    if (D3D11::ShaderTechnique* technique = effect->GetTechnique("GenerateAffectorVelocities")) {
        effect->SetTechnique(technique);
        DispatchAffector(buffers, context, effect);
    }
}

void ParticleGPUForceAffectorNode::DrawInViewport(Scenegraph::RenderContext* context)
{
    // The lower bound of 0.001 applies to the drawing alone; the effect gets the radius through
    // the parameter table.
    DrawAffectorGizmo(context, 1e-4f, std::max(m_radius.GetValue(), 0.001f));
}

} // namespace Tessarine::Fwd
