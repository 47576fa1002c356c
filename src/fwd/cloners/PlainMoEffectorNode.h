#pragma once
// The plain effector: adds to the clones (or multiplies them by, or moves
// them towards the generated values plus) a fixed translation, rotation and
// scale, weighted by its falloff. The scene-graph class holds the CPU form;
// the renderer's class runs the same on the GPU.

#include "fwd/cloners/BaseMoEffectorNode.h"

namespace Tessarine::Scenegraph {

class PlainMoEffectorNode : public BaseMoEffectorNode {
public:
    static constexpr uint32_t kPrime = 1759;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseMoEffectorNode::kTypeId, kPrime);

    uint32_t GetTypeId() const override { return kTypeId; }
    // The plain CPU form (AddEffectorValuesOnCpu).
    void ApplyToClonesOnCpu(CpuCloneRecord* records, uint32_t count, const Core::Matrix44& parent) override;
};

} // namespace Tessarine::Scenegraph

namespace Tessarine::Fwd {

class PlainMoEffectorNode : public Scenegraph::PlainMoEffectorNode {
public:
    Scenegraph::BaseNode* CreateClone() override;
    void ApplyToClones(RenderContext* context, D3D11::StructuredBuffer* cloneBuffer,
                       D3D11::StructuredBuffer* countBuffer, D3D11::DrawIndirectArgumentBuffer* dispatchArguments,
                       const Core::Matrix44& clonerTransform) override;
};

} // namespace Tessarine::Fwd
