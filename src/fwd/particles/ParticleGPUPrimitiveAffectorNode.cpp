/*
 * Places the primitive affector for its effect, passes it the settings and draws the viewport
 * gizmo. All instances start from one shared effect pointer through m_effect. SetKernelParameters
 * overwrites the context's world and does not put it back, so its caller must not rely on the
 * earlier matrix.
 */
#include "fwd/particles/ParticleGPUPrimitiveAffectorNode.h"

#include "fwd/render/FeedParameters.h"
#include "d3d11/ShaderParam.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUPrimitiveAffectorNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUPrimitiveAffectorNode", kParticleGPUPrimitiveAffectorNodeParameters);

} // namespace

namespace {
BaseShader* g_primitiveEffect = nullptr;
} // namespace

ParticleGPUPrimitiveAffectorNode::ParticleGPUPrimitiveAffectorNode() : m_effect(g_primitiveEffect, kEffectName)
{
    Scenegraph::DeclareParameters(*this, kParticleGPUPrimitiveAffectorNodeParameters);
}

ParticleGPUPrimitiveAffectorNode::~ParticleGPUPrimitiveAffectorNode() = default;

void ParticleGPUPrimitiveAffectorNode::SetKernelParameters(RenderContext& context, BaseShader& effect,
                                                           const Core::Matrix44* systemWorld)
{
    context.m_world = m_worldMatrix;
    // Vectors are rows, so this goes from affector to world to system space: with translation
    // only, an affector at x = 5 and a system at x = 2 give 3.
    if (systemWorld) context.m_world = context.m_world * Core::MatrixInverse(nullptr, *systemWorld);
    context.UpdateWorldProducts();
    FeedParameters(&effect, *this, kParticleGPUPrimitiveAffectorNodeParameters);
    if (D3D11::ShaderParam* p = effect.GetVariableBySemantic("LIFEEFFECTCOEFFS")) p->SetFloat4(m_lifeEffectCoeffs);
    effect.SetInt("MODE", m_velocityMode);
    effect.SetInt("PRIMITIVETYPE", m_primitiveType);
    effect.SetFloat("TIMEDELTA", context.m_deltaTime);
    effect.SetInt("AFFECTORBLENDMODE", m_blendMode);
}

void ParticleGPUPrimitiveAffectorNode::DrawInViewport(Scenegraph::RenderContext* context)
{
    // The random points have no outline, so nothing is drawn for them.
    if (m_primitiveType == kNoise2D) return;
    DrawAffectorGizmo(context, 0.0f, m_radius.GetValue());
}

} // namespace Tessarine::Fwd
