#include "fwd/particles/ParticleGPUShockwaveAffectorNode.h"

#include "d3d11/ShaderParam.h"
#include "fwd/particles/ParticleGPUBufferSet.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>
#include <iterator>

namespace Tessarine::Fwd {

namespace {
BaseShader* g_shockwaveEffect = nullptr;
} // namespace

ParticleGPUShockwaveAffectorNode::ParticleGPUShockwaveAffectorNode()
    : m_effect(g_shockwaveEffect, "ParticleShockwaveAffectorShader.fx")
{
    m_maskNode.AddAcceptedType(kRenderToTexturePrime);
    m_maskNode.AddAcceptedType(kImagePlanePrime);
    for (Scenegraph::Envelope* e : {&m_simulationSpeed, &m_radius, &m_waveSize, &m_waveDelay, &m_travelSpeed,
                                    &m_waveOffset})
        e->SetValue(e->GetDefaultValue());
}

ParticleGPUShockwaveAffectorNode::~ParticleGPUShockwaveAffectorNode() = default;

int32_t ParticleGPUShockwaveAffectorNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    const int32_t base = Scenegraph::Node::GetEnvelopes(out);
    for (Scenegraph::Envelope* e : {&m_simulationSpeed, &m_radius, &m_waveSize, &m_waveDelay, &m_travelSpeed,
                                    &m_waveOffset})
        out.PushBack(e);
    return base + 6;
}

int32_t ParticleGPUShockwaveAffectorNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_maskNode);
    return 1 + ParticleGPUAffectorNode::GetNodeInputs(out);
}

void ParticleGPUShockwaveAffectorNode::ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    if (!context || !buffers) return;
    if (std::all_of(std::begin(m_lifeEffectCoeffs), std::end(m_lifeEffectCoeffs), [](float c) { return c < 0.001f; }))
        return;
    BaseShader* effect = GetEffect();
    if (!effect) return;
    const SavedTime saved(*context);
    const float speed = m_simulationSpeed.GetValue();
    context->m_deltaTime *= speed;
    context->m_time = (context->m_time - float(m_startTime) * 0.01f) * speed;
    context->m_world = m_worldMatrix * Core::MatrixInverse(nullptr, buffers->m_systemTransform);
    context->UpdateWorldProducts();
    effect->SetFloat("AFFECTORRADIUS", m_radius.GetValue());
    effect->SetFloat("ANIMATIONTIME", context->m_time);
    effect->SetFloat("WAVESIZE", m_waveSize.GetValue());
    effect->SetFloat("WAVEDELAY", m_waveDelay.GetValue());
    effect->SetFloat("TRAVELSPEED", m_travelSpeed.GetValue());
    effect->SetFloat("WAVEOFFSET", m_waveOffset.GetValue());
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("LIFEEFFECTCOEFFS")) p->SetFloat4(m_lifeEffectCoeffs);
    BindMaskTexture(effect, m_maskNode);
    if (D3D11::ShaderTechnique* technique = effect->GetTechnique("GenerateAffectorVelocities")) {
        effect->SetTechnique(technique);
        // The step the dispatch binds follows the affector's own clock.
        m_timeDeltaScale = speed;
        DispatchAffector(buffers, context, effect);
        m_timeDeltaScale = 1.0f;
    }
}

void ParticleGPUShockwaveAffectorNode::DrawInViewport(Scenegraph::RenderContext* context)
{
    DrawAffectorGizmo(context, 0.0f, m_radius.GetValue());
}

} // namespace Tessarine::Fwd
