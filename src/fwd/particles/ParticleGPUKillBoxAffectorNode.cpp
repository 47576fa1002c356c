#include "fwd/particles/ParticleGPUKillBoxAffectorNode.h"

#include "fwd/objects/ObjectComputePass.h"
#include "fwd/particles/ParticleGPUBufferSet.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {
BaseShader* g_killBoxEffect = nullptr;
} // namespace

ParticleGPUKillBoxAffectorNode::ParticleGPUKillBoxAffectorNode()
    : m_effect(g_killBoxEffect, "ParticleKillBoxShader.fx")
{
    m_proceduralNode.AddAcceptedType(kProceduralRootPrime);
    m_boxNode.AddAcceptedType(Scenegraph::Node::kTypeId);
    m_particleKillAmount.SetValue(m_particleKillAmount.GetDefaultValue());
}

ParticleGPUKillBoxAffectorNode::~ParticleGPUKillBoxAffectorNode() = default;

int32_t ParticleGPUKillBoxAffectorNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    const int32_t base = Scenegraph::Node::GetEnvelopes(out);
    out.PushBack(&m_particleKillAmount);
    return base + 1;
}

int32_t ParticleGPUKillBoxAffectorNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_boxNode);
    out.PushBack(&m_proceduralNode);
    return 2 + ParticleGPUAffectorNode::GetNodeInputs(out);
}

Core::Matrix44 ParticleGPUKillBoxAffectorNode::GetBoxMatrix(const Core::Matrix44* systemWorld) const
{
    Scenegraph::BaseNode* box = m_boxNode.GetNumLinks() > 0 ? m_boxNode.GetNode(0) : nullptr;
    Core::Matrix44 world = box ? box->m_worldMatrix * Core::MatrixInverse(nullptr, m_parentMatrix) : m_worldMatrix;
    if (systemWorld) world = world * Core::MatrixInverse(nullptr, *systemWorld);
    return world;
}

void ParticleGPUKillBoxAffectorNode::ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    BaseShader* effect = GetEffect();
    if (!effect || !context || !buffers) return;
    const SavedTime saved(*context);
    context->m_world = GetBoxMatrix(&buffers->m_systemTransform);
    context->UpdateWorldProducts();
    ObjectCompute::BindUInt(effect, "KILLMODE", m_killMode);
    ObjectCompute::BindUInt(effect, "KILLOPERATION", m_killOperation);
    effect->SetFloat("TIMEDELTA", context->m_deltaTime);
    effect->SetFloat("PARTICLEUSEAMOUNT", m_particleKillAmount.GetValue());
    if (D3D11::ShaderTechnique* technique = effect->GetTechnique("GenerateAffectorVelocities")) {
        effect->SetTechnique(technique);
        DispatchAffector(buffers, context, effect);
    }
}

} // namespace Tessarine::Fwd
