/*
 * Turns clones towards a target, on the GPU through the effector kernel that the base class
 * provides. ApplyToClones binds the target transform and the invert switch to the effect and then
 * starts the kernel, asking GetTargetMatrix for the target on each call. The CPU path hands its
 * records straight to the base class and reads no target.
 */
#include "fwd/cloners/TargetMoEffectorNode.h"

#include "core/math/Matrix44.h"
#include "d3d11/ShaderParam.h"
#include "fwd/render/BaseShader.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Scenegraph {

int32_t TargetMoEffectorNode::GetNodeInputs(NodeInputList& out)
{
    out.PushBack(&m_targetNode);
    return 1 + BaseMoEffectorNode::GetNodeInputs(out);
}

void TargetMoEffectorNode::ApplyToClonesOnCpu(CpuCloneRecord* records, uint32_t count, const Core::Matrix44& parent)
{
    AddEffectorValuesOnCpu(records, count, parent);
}

} // namespace Tessarine::Scenegraph

namespace Tessarine::Fwd {

Scenegraph::BaseNode* TargetMoEffectorNode::CreateClone()
{
    auto* copy = new TargetMoEffectorNode();
    CopyTo(copy);
    copy->m_invertDirection = m_invertDirection;
    copy->m_targetSource = m_targetSource;
    return copy;
}

Core::Matrix44 TargetMoEffectorNode::GetTargetMatrix(const RenderContext* context) const
{
    Core::Matrix44 target;
    target.SetIdentity();
    if (m_targetSource == kTargetCamera) {
        if (context) {
            target.m[3][0] = context->m_cameraPosition.x;
            target.m[3][1] = context->m_cameraPosition.y;
            target.m[3][2] = context->m_cameraPosition.z;
        }
        // Without a context the camera's position is unknown and the identity goes back, which
        // puts the target at the world origin.
        return target;
    }
    // An input without links, or with a null first link, falls through to the effector's own world
    // matrix.
    if (m_targetNode.GetNumLinks() > 0)
        if (const Scenegraph::BaseNode* linked = m_targetNode.GetNode(0)) return linked->m_worldMatrix;
    return m_worldMatrix;
}

void TargetMoEffectorNode::ApplyToClones(RenderContext* context, D3D11::StructuredBuffer* cloneBuffer,
                                         D3D11::StructuredBuffer* countBuffer,
                                         D3D11::DrawIndirectArgumentBuffer* dispatchArguments,
                                         const Core::Matrix44& clonerTransform)
{
    if (BaseShader* effect = GetEffect()) {
        // Takes the cloner's space into the target's. A cloner at x = 5 and a target at x = 2,
        // both unrotated, give a move of 3 along x.
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("CLONETARGETTRANSFORM"))
            p->SetMatrix(clonerTransform * Core::MatrixInverse(nullptr, GetTargetMatrix(context)));
        ObjectCompute::BindUInt(effect, "INVERTDIRECTION", m_invertDirection ? 1u : 0u);
    }
    ApplyEffectorKernel(context, "ApplyTargetEffector", cloneBuffer, countBuffer, dispatchArguments, clonerTransform);
}

} // namespace Tessarine::Fwd
