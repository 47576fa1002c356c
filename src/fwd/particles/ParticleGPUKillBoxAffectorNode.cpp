/*
 * Runs the kill box as a compute dispatch over a particle buffer set. ApplyAffector starts from
 * the node's effect, swaps it for a generated one when FindShapeRoot finds an eligible shape, then
 * sets the world matrix from GetBoxMatrix and feeds the settings before dispatching. The shape
 * generator is kept in the node between updates, so an unchanged shape costs no new compile.
 */
#include "fwd/particles/ParticleGPUKillBoxAffectorNode.h"

#include "fwd/render/FeedParameters.h"
#include "fwd/meshingbase/ProceduralShaderGenerator.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUKillBoxAffectorNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUKillBoxAffectorNode", kParticleGPUKillBoxAffectorNodeParameters);

} // namespace

namespace {
BaseShader* g_killBoxEffect = nullptr;
} // namespace

ParticleGPUKillBoxAffectorNode::ParticleGPUKillBoxAffectorNode() : m_effect(g_killBoxEffect, kEffectName)
{
    Scenegraph::NameParameters(*this, kParticleGPUKillBoxAffectorNodeParameters);
    m_proceduralNode.AddAcceptedType(kProceduralRootPrime);
    m_boxNode.AddAcceptedType(Scenegraph::Node::kTypeId);
    m_particleKillAmount.SetValue(m_particleKillAmount.GetDefaultValue());
}

ParticleGPUKillBoxAffectorNode::~ParticleGPUKillBoxAffectorNode() = default;

// The returned number must match what was pushed: the two inputs here plus whatever the base class
// adds and counts.
int32_t ParticleGPUKillBoxAffectorNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_boxNode);
    out.PushBack(&m_proceduralNode);
    return 2 + ParticleGPUAffectorNode::GetNodeInputs(out);
}

// The loop does not stop at the first match: if links 0 and 2 both qualify, link 2 is returned.
// Null and disabled nodes are skipped, and a null result makes ApplyAffector keep the plain box.
Scenegraph::BaseNode* ParticleGPUKillBoxAffectorNode::FindShapeRoot(float sceneTime) const
{
    Scenegraph::BaseNode* root = nullptr;
    for (uint32_t i = 0; i < m_proceduralNode.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_proceduralNode.GetNode(i);
        if (node && node->m_enabled && node->IsInRangeAt(sceneTime) && node->IsKindOf(kProceduralRootPrime))
            root = node;
    }
    return root;
}

Core::Matrix44 ParticleGPUKillBoxAffectorNode::GetBoxMatrix(const Core::Matrix44* systemWorld) const
{
    Scenegraph::BaseNode* box = m_boxNode.GetNumLinks() > 0 ? m_boxNode.GetNode(0) : nullptr;
    // Multiplying by an inverse on the right moves the box into that space. With translations
    // alone, a box at x = 5 under a parent at x = 2 gives 3, and a system at x = 1 then gives 2.
    // Without a linked box the node's own matrix is taken without the parent step.
    Core::Matrix44 world = box ? box->m_worldMatrix * Core::MatrixInverse(nullptr, m_parentMatrix) : m_worldMatrix;
    if (systemWorld) world = world * Core::MatrixInverse(nullptr, *systemWorld);
    return world;
}

void ParticleGPUKillBoxAffectorNode::ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    BaseShader* effect = GetEffect();
    if (!effect || !context || !buffers) return;
    if (Scenegraph::BaseNode* root = FindShapeRoot(context->m_time)) {
        // The shape's text goes in front of the kill box's own; it is made
        // again only when the tree's structure or the base effect changed.
        if (!m_shapeGenerator) m_shapeGenerator = std::make_unique<ProceduralShaderGenerator>();
        // Both calls need the base effect, so effect may be replaced only after them; comparing
        // against the generated shader would test the wrong input.
        if (m_shapeGenerator->NeedsRecompile(effect, root)) m_shapeGenerator->CompileForChildren(effect, root, false, true);
        effect = m_shapeGenerator->GetShader();
        // A shape without a usable shader skips this update altogether; it does not fall back to
        // the box.
        if (!effect) return;
        m_shapeGenerator->SetNodeParameters(context, root, effect);
    }
    const SavedTime saved(*context);
    // The world must be replaced before its products are updated, or the dispatch would see
    // products of the previous matrix.
    context->m_world = GetBoxMatrix(&buffers->m_systemTransform);
    context->UpdateWorldProducts();
    ObjectCompute::BindUInt(effect, "KILLMODE", m_killMode);
    ObjectCompute::BindUInt(effect, "KILLOPERATION", m_killOperation);
    effect->SetFloat("TIMEDELTA", context->m_deltaTime);
    FeedParameters(effect, *this, kParticleGPUKillBoxAffectorNodeParameters);
    if (D3D11::ShaderTechnique* technique = effect->GetTechnique("GenerateAffectorVelocities")) {
        effect->SetTechnique(technique);
        DispatchAffector(buffers, context, effect);
    }
}

} // namespace Tessarine::Fwd
