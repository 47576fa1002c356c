#include "fwd/particles/ParticleGPUSpringAffectorNode.h"

#include "d3d11/ShaderParam.h"
#include "fwd/particles/ParticleGPUBufferSet.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

BaseShader* g_springEffect = nullptr;
constexpr const char* kSpringEffectFile = "ParticleSpringAffectorShader.fx";

} // namespace

ParticleGPUSpringAffectorNode::ParticleGPUSpringAffectorNode()
{
    for (Scenegraph::Envelope* e : {&m_springLength, &m_springStrength, &m_springDampening})
        e->SetValue(e->GetDefaultValue());
}

ParticleGPUSpringAffectorNode::~ParticleGPUSpringAffectorNode()
{
    ReleaseShared(m_classEffect, g_springEffect);
}

int32_t ParticleGPUSpringAffectorNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    const int32_t base = Scenegraph::Node::GetEnvelopes(out);
    for (Scenegraph::Envelope* e : {&m_springLength, &m_springStrength, &m_springDampening}) out.PushBack(e);
    return base + 3;
}

BaseShader* ParticleGPUSpringAffectorNode::GetEffect()
{
    if (m_currentShader) return m_currentShader;
    if (!m_classEffect)
        m_classEffect =
            TakeShared(g_springEffect, [] { return BaseShader::CreateFromEmbedded(kSpringEffectFile).Detach(); });
    return m_classEffect;
}

void ParticleGPUSpringAffectorNode::ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    BaseShader* effect = GetEffect();
    if (!effect || !context || !buffers || !buffers->m_emissionPosition || !buffers->HasParticleBuffers()) return;
    const SavedTime saved(*context);
    context->m_world = m_worldMatrix;
    context->UpdateWorldProducts();
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("LIFEEFFECTCOEFFS")) p->SetFloat4(m_lifeEffectCoeffs);
    effect->SetFloat("SPRINGLENGTH", m_springLength.GetValue());
    effect->SetFloat("SPRINGSTRENGTH", m_springStrength.GetValue());
    effect->SetFloat("SPRINGDAMPENING", std::clamp(m_springDampening.GetValue(), 0.0f, 0.9999f));
    D3D11::ShaderTechnique* technique = effect->GetTechnique("EvaluateSprings");
    if (!technique || !effect->SetTechnique(technique)) return;
    BindParticleBuffers(buffers, effect);
    DispatchOverSlots(context, effect, buffers->m_particleCount);
}

} // namespace Tessarine::Fwd
