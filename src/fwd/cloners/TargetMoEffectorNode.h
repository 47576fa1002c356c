#pragma once
// The target effector: turns clones to face a target (the node linked to
// "Target Node", the current camera, or the effector itself). Only the
// rotation changes; its apply modes are add, blend (1) and replace. The
// CPU form is the plain one (with its effector values left at 0 it changes
// nothing).

#include "fwd/cloners/BaseMoEffectorNode.h"

namespace Tessarine::Scenegraph {

class TargetMoEffectorNode : public BaseMoEffectorNode {
public:
    static constexpr uint32_t kPrime = 1901;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseMoEffectorNode::kTypeId, kPrime);
    enum TargetSource : int32_t { kTargetNode = 0, kTargetCamera = 1 };

    uint32_t GetTypeId() const override { return kTypeId; }
    // "Target Node", then the base's.
    int32_t GetNodeInputs(NodeInputList& out) override;
    void ApplyToClonesOnCpu(CpuCloneRecord* records, uint32_t count, const Core::Matrix44& parent) override;

    NodeInput m_targetNode{"Target Node", 1};
    int32_t m_invertDirection = 0;
    int32_t m_targetSource = kTargetNode;
};

} // namespace Tessarine::Scenegraph

namespace Tessarine::Fwd {

class TargetMoEffectorNode : public Scenegraph::TargetMoEffectorNode {
public:
    Scenegraph::BaseNode* CreateClone() override;
    void ApplyToClones(RenderContext* context, D3D11::StructuredBuffer* cloneBuffer,
                       D3D11::StructuredBuffer* countBuffer, D3D11::DrawIndirectArgumentBuffer* dispatchArguments,
                       const Core::Matrix44& clonerTransform) override;

    // The world matrix the clones turn towards: a move to the camera's
    // position, the linked node's world matrix, or the effector's own.
    Core::Matrix44 GetTargetMatrix(const RenderContext* context) const;
};

} // namespace Tessarine::Fwd
