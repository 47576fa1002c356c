/*
 * Changes particle velocities with a compute kernel that sends waves out from the node.
 * ApplyAffector moves the context to the affector's own clock and space, uploads the wave settings
 * and the optional mask, then dispatches over the particle buffers.
 */
#include "fwd/particles/ParticleGPUShockwaveAffectorNode.h"

#include "fwd/render/FeedParameters.h"
#include "d3d11/ShaderParam.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>
#include <iterator>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUShockwaveAffectorNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUShockwaveAffectorNode", kParticleGPUShockwaveAffectorNodeParameters);

} // namespace

namespace {
BaseShader* g_shockwaveEffect = nullptr;
} // namespace

ParticleGPUShockwaveAffectorNode::ParticleGPUShockwaveAffectorNode() : m_effect(g_shockwaveEffect, kEffectName)
{
    m_maskNode.AddAcceptedType(kRenderToTexturePrime);
    m_maskNode.AddAcceptedType(kImagePlanePrime);
    Scenegraph::DeclareParameters(*this, kParticleGPUShockwaveAffectorNodeParameters);
}

ParticleGPUShockwaveAffectorNode::~ParticleGPUShockwaveAffectorNode() = default;

int32_t ParticleGPUShockwaveAffectorNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_maskNode);
    return 1 + ParticleGPUAffectorNode::GetNodeInputs(out);
}

void ParticleGPUShockwaveAffectorNode::ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    if (!context || !buffers) return;
    // One coefficient of at least 0.001 is enough to run; otherwise the whole dispatch is skipped.
    // Negative values count as off.
    if (std::all_of(std::begin(m_lifeEffectCoeffs), std::end(m_lifeEffectCoeffs), [](float c) { return c < 0.001f; }))
        return;
    BaseShader* effect = GetEffect();
    if (!effect) return;
    // Has to be made before the clock is scaled below, so that it holds the unscaled values.
    const SavedTime saved(*context);
    const float speed = m_simulationSpeed.GetValue();
    context->m_deltaTime *= speed;
    // The start time is in hundredths of the context's time unit. With a start of 200, a time of 5
    // and a speed of 2, the wave clock reads (5 - 2) * 2 = 6.
    context->m_time = (context->m_time - float(m_startTime) * 0.01f) * speed;
    // Takes the affector's local space to the world and then into the particle system's space. The
    // products must be updated afterwards, before the dispatch uses them.
    context->m_world = m_worldMatrix * Core::MatrixInverse(nullptr, buffers->m_systemTransform);
    context->UpdateWorldProducts();
    FeedParameters(effect, *this, kParticleGPUShockwaveAffectorNodeParameters);
    effect->SetFloat("ANIMATIONTIME", context->m_time);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("LIFEEFFECTCOEFFS")) p->SetFloat4(m_lifeEffectCoeffs);
    BindMaskTexture(effect, m_maskNode);
    if (D3D11::ShaderTechnique* technique = effect->GetTechnique("GenerateAffectorVelocities")) {
        effect->SetTechnique(technique);
        // The step the dispatch binds follows the affector's own clock.
        m_timeDeltaScale = speed;
        DispatchAffector(buffers, context, effect);
        // Put back to 1 so that a later dispatch from this node is not scaled by this speed.
        m_timeDeltaScale = 1.0f;
    }
}

void ParticleGPUShockwaveAffectorNode::DrawInViewport(Scenegraph::RenderContext* context)
{
    DrawAffectorGizmo(context, 0.0f, m_radius.GetValue());
}

} // namespace Tessarine::Fwd
