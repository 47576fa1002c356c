/*
 * Runs one compute pass that applies the spring forces to a particle buffer set. The constructor
 * declares the parameters from the header's table. ApplyAffector then picks a shader, sets the
 * world matrices, feeds the parameters, binds the buffers and dispatches over the particle slots.
 * The embedded shader is held once in g_springEffect and shared between nodes, each taking it on
 * first need and releasing it in the destructor.
 */
#include "fwd/particles/ParticleGPUSpringAffectorNode.h"

#include "fwd/render/FeedParameters.h"
#include "d3d11/ShaderParam.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUSpringAffectorNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUSpringAffectorNode", kParticleGPUSpringAffectorNodeParameters);

} // namespace

namespace {

BaseShader* g_springEffect = nullptr;

} // namespace

ParticleGPUSpringAffectorNode::ParticleGPUSpringAffectorNode()
{
    Scenegraph::DeclareParameters(*this, kParticleGPUSpringAffectorNodeParameters);
}

ParticleGPUSpringAffectorNode::~ParticleGPUSpringAffectorNode()
{
    ReleaseShared(m_classEffect, g_springEffect);
}

BaseShader* ParticleGPUSpringAffectorNode::GetEffect()
{
    // A shader set in m_currentShader wins, and then the shared one isn't even loaded.
    if (m_currentShader) return m_currentShader;
    if (!m_classEffect)
        m_classEffect =
            TakeShared(g_springEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_classEffect;
}

void ParticleGPUSpringAffectorNode::ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    BaseShader* effect = GetEffect();
    // All the tests come before the context is touched, so a refused call leaves its matrices
    // alone.
    if (!effect || !context || !buffers || !buffers->m_emissionPosition || !buffers->HasParticleBuffers()) return;
    const SavedTime saved(*context);
    context->m_world = m_worldMatrix;
    context->UpdateWorldProducts();
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("LIFEEFFECTCOEFFS")) p->SetFloat4(m_lifeEffectCoeffs);
    FeedParameters(effect, *this, kParticleGPUSpringAffectorNodeParameters);
    D3D11::ShaderTechnique* technique = effect->GetTechnique("EvaluateSprings");
    if (!technique || !effect->SetTechnique(technique)) return;
    BindParticleBuffers(buffers, effect);
    DispatchOverSlots(context, effect, buffers->m_particleCount);
}

} // namespace Tessarine::Fwd
