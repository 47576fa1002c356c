/*
 * Removes the clones that the falloff covers: the CPU form clears the node of each record it hits,
 * and the GPU form leaves the work to one kernel dispatch.
 */
#include "fwd/cloners/KillBoxMoEffectorNode.h"

namespace Tessarine::Scenegraph {

void KillBoxMoEffectorNode::ApplyToClonesOnCpu(CpuCloneRecord* records, uint32_t count, const Core::Matrix44& parent)
{
    if (!records) return;
    const Core::Matrix44 local = GetCpuFalloffTransform(parent);
    // The record stays in the array, so count and order hold for later effectors; the fracture
    // node skips records without a node. A weight of exactly 0.0001 spares the piece.
    for (uint32_t i = 0; i < count; ++i)
        if (GetFalloffWeightAt(local, records[i].m_position) > 0.0001f) records[i].m_node = nullptr;
}

} // namespace Tessarine::Scenegraph

namespace Tessarine::Fwd {

Scenegraph::BaseNode* KillBoxMoEffectorNode::CreateClone()
{
    auto* copy = new KillBoxMoEffectorNode();
    CopyTo(copy);
    return copy;
}

void KillBoxMoEffectorNode::ApplyToClones(RenderContext* context, D3D11::StructuredBuffer* cloneBuffer,
                                          D3D11::StructuredBuffer* countBuffer,
                                          D3D11::DrawIndirectArgumentBuffer* dispatchArguments,
                                          const Core::Matrix44& clonerTransform)
{
    ApplyEffectorKernel(context, "ApplyKillBoxEffector", cloneBuffer, countBuffer, dispatchArguments, clonerTransform);
}

} // namespace Tessarine::Fwd
