/*
 * Feeds the displacement map effect with an amount, a limit, a direction mode, a mapping and an
 * image, then leaves the run over meshes, particles or 2D textures to the base class.
 * BindParameters picks the mapping and the image node anew for the context's current time, so
 * animated link ranges take effect from pass to pass. When several links qualify, the last one
 * wins.
 */
#include "fwd/deformers/DisplacementMapNode.h"

#include "core/math/Matrix44.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/RenderContext.h"
#include "scenegraph/rigs/MappingNode.h"

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_displacementMapNodeParametersListed =
        Scenegraph::ListParameterTable("DisplacementMapNode", kDisplacementMapParameters);

// One pointer for the whole class, handed to UseClassEffect by the constructor of each instance.
BaseShader* g_displacementMapEffect = nullptr;

} // namespace

DisplacementMapNode::DisplacementMapNode()
{
    Scenegraph::NameParameters(*this, kDisplacementMapParameters);
    UseClassEffect(g_displacementMapEffect, kEffectName);
}

DisplacementMapNode::~DisplacementMapNode() = default;

int32_t DisplacementMapNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_image);
    out.PushBack(&m_mapping);
    // The 2 counts the inputs pushed above, so it must change if one is added or removed.
    return 2 + BaseObjectDeformerNode::GetNodeInputs(out);
}

void DisplacementMapNode::SetImageTexture(D3D11::Texture* texture)
{
    m_imageTexture = Core::Ref<D3D11::Texture>::Share(texture);
}

Scenegraph::MappingNode* DisplacementMapNode::FindMapping(const RenderContext* context) const
{
    Scenegraph::MappingNode* found = nullptr;
    for (uint32_t i = 0; i < m_mapping.GetNumLinks(); ++i) {
        auto* mapping = dynamic_cast<Scenegraph::MappingNode*>(m_mapping.GetNode(i));
        // There is no early exit, so a later match replaces an earlier one: with links A, B and C
        // where just A and B are in range, B is returned. Links of another node type fail the cast
        // and are passed over. A null context drops the time test.
        if (mapping && (!context || mapping->IsInRangeAt(context->m_time))) found = mapping;
    }
    return found;
}

Scenegraph::BaseNode* DisplacementMapNode::FindImageNode(const RenderContext* context) const
{
    Scenegraph::BaseNode* found = nullptr;
    for (uint32_t i = 0; i < m_image.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_image.GetNode(i);
        // Same rule as FindMapping, but a node of any type qualifies.
        if (node && (!context || node->IsInRangeAt(context->m_time))) found = node;
    }
    return found;
}

void DisplacementMapNode::BindParameters(RenderContext* context, BaseShader* effect)
{
    effect->SetInt("WORLDSPACEDEFORMER", 0);
    effect->SetInt("DISPLACEMENTDIRECTIONMODE", m_displacementDirectionMode);
    FeedParameters(effect, *this, kDisplacementMapParameters);
    // Takes world space into the deformer's space; skipped when the effect lacks the semantic.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("DISPLACEMENTDIRECTIONTRANSFORM"))
        p->SetMatrix(Core::MatrixInverse(nullptr, m_worldMatrix));
    // The mapping may be null, which is the case where points read 1 instead of an image value.
    BindMapping(FindMapping(context), context, effect);
    BindCommonParameters(context, effect);
    // Both image sources are passed on: the linked node, which may be null, and the texture set
    // through SetImageTexture.
    BindMappingImage(FindImageNode(context), context, effect, m_imageTexture.Get());
}

void DisplacementMapNode::DeformMesh(RenderContext* context, const DeformerBuffers& buffers)
{
    RunMeshOperation(context, buffers, nullptr);
}

void DisplacementMapNode::DeformMeshIndirect(RenderContext* context, const DeformerBuffers& buffers,
                                             D3D11::DrawIndirectArgumentBuffer* indirect)
{
    RunMeshOperation(context, buffers, indirect);
}

void DisplacementMapNode::DeformParticles(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    RunParticleOperation(context, buffers);
}

void DisplacementMapNode::Deform2D(RenderContext* context, D3D11::RenderTarget*& texture)
{
    Run2DOperation(context, texture);
}

} // namespace Tessarine::Fwd
