/*
 * Picks the object deformers among an owner's direct children and runs them on its vertex buffers;
 * HasAny and Apply share one selection, so the question and the run agree for the same time.
 */
#include "fwd/meshing/MeshingObjectDeformers.h"

#include "fwd/fields/BaseObjectDeformerNode.h"
#include "fwd/render/RenderContext.h"
#include "scenegraph/BaseNode.h"

namespace Tessarine::Fwd::MeshingDeformers {

namespace {

BaseObjectDeformerNode* DeformerAt(const Scenegraph::BaseNode* owner, uint32_t i, float time, Stage stage)
{
    Scenegraph::BaseNode* child = owner->GetChild(i);
    if (!child || !child->IsKindOf(BaseObjectDeformerNode::kTypeId) || !child->m_enabled || !child->IsInRangeAt(time))
        return nullptr;
    auto* deformer = static_cast<BaseObjectDeformerNode*>(child);
    // kAfterIndexBuffer takes the deformers whose AppliesAfterSubdivision is true and
    // kAfterExtraction those where it is false, so a deformer falls in exactly one of the two;
    // kAllStages skips the test.
    if (stage != kAllStages && deformer->AppliesAfterSubdivision() != (stage == kAfterIndexBuffer)) return nullptr;
    return deformer;
}

} // namespace

bool HasAny(const Scenegraph::BaseNode* owner, float time, Stage stage)
{
    if (!owner) return false;
    for (uint32_t i = 0; i < owner->GetNumChildren(); ++i)
        if (DeformerAt(owner, i, time, stage)) return true;
    return false;
}

int32_t Apply(RenderContext* context, const Scenegraph::BaseNode* owner, Stage stage, const Core::Matrix44& world,
              const DeformerBuffers& buffers, D3D11::DrawIndirectArgumentBuffer* arguments)
{
    if (!context || !owner || !buffers.m_positions || !arguments) return 0;
    // UpdateWorldMatrices has to follow both writes of m_world, and a return added between them
    // would leave the caller with this mesh's world matrix.
    const Core::Matrix44 saved = context->m_world;
    context->m_world = world;
    context->UpdateWorldMatrices();
    int32_t ran = 0;
    for (uint32_t i = 0; i < owner->GetNumChildren(); ++i)
        if (BaseObjectDeformerNode* deformer = DeformerAt(owner, i, context->m_time, stage)) {
            deformer->DeformMeshIndirect(context, buffers, arguments);
            ++ran;
        }
    context->m_world = saved;
    context->UpdateWorldMatrices();
    return ran;
}

} // namespace Tessarine::Fwd::MeshingDeformers
