/*
 * Lets effectors act on a mesh's chunks through one borrowed buffer of clone records. A first
 * compute pass writes the records from the chunk centres, the linked effectors change them in
 * place, and a second pass moves the vertices by the result. The buffer's counter ties the steps
 * together: it is reset before the first pass and copied out for the effectors. Both borrowed
 * buffers must go back to their cache once the work is done.
 */
#include "fwd/deformers/ChunkEffectorDeformerNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/cloners/BaseMoEffectorNode.h"
#include "fwd/cloners/CloneHelpers.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {
namespace OC = ObjectCompute;
BaseShader* g_chunkEffectorEffect = nullptr;
} // namespace

ChunkEffectorDeformerNode::ChunkEffectorDeformerNode()
    : m_cloneHelpers(std::make_unique<CloneHelpers>())
{
    UseClassEffect(g_chunkEffectorEffect, "ChunkEffectorDeformerShader.fx");
    m_effectors.AddAcceptedType(Scenegraph::BaseMoEffectorNode::kTypeId);
}

ChunkEffectorDeformerNode::~ChunkEffectorDeformerNode() = default;

int32_t ChunkEffectorDeformerNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    // These two come before the base's inputs, and the 2 in the return value must match the number
    // of pushes here.
    out.PushBack(&m_effectors);
    out.PushBack(&m_maskImage);
    return 2 + BaseObjectDeformerNode::GetNodeInputs(out);
}

void ChunkEffectorDeformerNode::BindParameters(RenderContext* context, BaseShader* effect)
{
    BindCommonParameters(context, effect);
    effect->SetInt("WEIGHTMAPINDEX", m_weightMap);
    D3D11::Texture* mask = m_maskImage.GetTextureAndTransform(context, nullptr);
    effect->SetTexture("MASKTEXTURE", mask);
    // An amount of 0 tells the effect that no mask texture is bound.
    OC::BindFloat(effect, "MASKTEXTUREAMOUNT", mask ? 1.0f : 0.0f);
}

void ChunkEffectorDeformerNode::ApplyEffectors(RenderContext* context, D3D11::StructuredBuffer* clones)
{
    // Without links the records stay as generated, and the vertex pass still runs on them.
    if (m_effectors.GetNumLinks() == 0) return;
    D3D11::StructuredBuffer* counts = OC::Borrow(4, 4);
    if (!counts) return;
    // The records the generation counted.
    counts->ClearUnorderedAccessView(0);
    // Must follow the clear, which would otherwise wipe the copied count.
    clones->CopyCountTo(counts);
    if (D3D11::DrawIndirectArgumentBuffer* arguments = m_cloneHelpers->GetDispatchArguments(counts)) {
        for (uint32_t i = 0; i < m_effectors.GetNumLinks(); ++i) {
            Scenegraph::BaseNode* node = m_effectors.GetNode(i);
            // The kind test has to come before the static_cast below, which checks nothing itself.
            // A skipped link does not stop the later ones.
            if (!node || !node->IsKindOf(Scenegraph::BaseMoEffectorNode::kTypeId) || !node->m_enabled ||
                !node->IsInRangeAt(context->m_time))
                continue;
            static_cast<Scenegraph::BaseMoEffectorNode*>(node)->ApplyToClones(context, clones, counts, arguments,
                                                                               m_worldMatrix);
        }
    }
    OC::GiveBack(counts);
}

void ChunkEffectorDeformerNode::DeformMesh(RenderContext* context, const DeformerBuffers& buffers)
{
    BaseShader* effect = EffectInUse();
    // The chunk buffers are null when the pipeline runs this at a subdivision level, so the mesh
    // is left unchanged there.
    if (!effect || !context || !buffers.m_positions || !buffers.m_chunkCentres || !buffers.m_chunkIndex ||
        !HasUsableSettings())
        return;
    const uint32_t n = buffers.m_positions->GetElementCount();
    const uint32_t chunks = buffers.m_chunkCentres->GetElementCount();
    if (n == 0 || chunks == 0) return;
    WorldScope world(context, m_worldMatrix);
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    // One record per chunk: 1000 chunks need 1000 x 184 = 184000 bytes.
    D3D11::StructuredBuffer* clones =
        device && device->GetRenderTargetCache()
            ? device->GetRenderTargetCache()->GetStructuredBuffer(chunks, kCloneRecordSize, false, true)
            : nullptr;
    if (!clones) return;
    clones->ClearUnorderedAccessView(0);
    // ApplyEffectors takes the number of records from this counter, so it has to start at zero.
    clones->ResetCounter();
    BindParameters(context, effect);
    OC::Bind(effect, "RWCLONEINSTANCEBUFFER", clones);
    OC::Bind(effect, "CHUNKPOSITIONBUFFER", buffers.m_chunkCentres);
    OC::BindUInt(effect, "CHUNKCOUNT", chunks);
    OC::Run(effect, "GenerateClones", chunks, context);
    // Direct3D 11 does not allow a buffer to be bound for writing and reading at once, so the
    // write binding is dropped before the records are read.
    OC::Bind(effect, "RWCLONEINSTANCEBUFFER", nullptr);

    ApplyEffectors(context, clones);

    BindParameters(context, effect);
    OC::Bind(effect, "NORMALBUFFER", buffers.m_normals);
    OC::Bind(effect, "RWVERTEXBUFFER", buffers.m_positions);
    OC::BindUInt(effect, "POINTCOUNT", n);
    OC::Bind(effect, "VERTEXCHUNKINDEXBUFFER", buffers.m_chunkIndex);
    OC::Bind(effect, "CHUNKPOSITIONBUFFER", buffers.m_chunkCentres);
    OC::Bind(effect, "CLONEINSTANCEBUFFER", clones);
    OC::Run(effect, "ApplyDisplacement", n, context);
    OC::Bind(effect, "RWVERTEXBUFFER", nullptr);
    OC::Bind(effect, "CLONEINSTANCEBUFFER", nullptr);
    OC::GiveBack(clones);
}

} // namespace Tessarine::Fwd
