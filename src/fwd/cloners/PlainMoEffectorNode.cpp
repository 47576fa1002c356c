/*
 * Both forms pass straight to shared effector code: the CPU form to the common adding routine, the
 * GPU form to the kernel named here.
 */
#include "fwd/cloners/PlainMoEffectorNode.h"

namespace Tessarine::Scenegraph {

void PlainMoEffectorNode::ApplyToClonesOnCpu(CpuCloneRecord* records, uint32_t count, const Core::Matrix44& parent)
{
    AddEffectorValuesOnCpu(records, count, parent);
}

} // namespace Tessarine::Scenegraph

namespace Tessarine::Fwd {

Scenegraph::BaseNode* PlainMoEffectorNode::CreateClone()
{
    // The class adds no fields of its own, so the inherited CopyTo is enough. A field added later
    // needs an override.
    auto* copy = new PlainMoEffectorNode();
    CopyTo(copy);
    return copy;
}

void PlainMoEffectorNode::ApplyToClones(RenderContext* context, D3D11::StructuredBuffer* cloneBuffer,
                                        D3D11::StructuredBuffer* countBuffer,
                                        D3D11::DrawIndirectArgumentBuffer* dispatchArguments,
                                        const Core::Matrix44& clonerTransform)
{
    ApplyEffectorKernel(context, "ApplyPlainEffector", cloneBuffer, countBuffer, dispatchArguments, clonerTransform);
}

} // namespace Tessarine::Fwd
