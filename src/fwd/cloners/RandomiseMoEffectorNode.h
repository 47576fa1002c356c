#pragma once
// The randomise effector: the plain effector's translation, rotation and
// scale times a per-clone random fraction, drawn from the clone index and
// the seed so that a clone keeps its offset from frame to frame. The
// scene-graph class holds the CPU form (random values by record order);
// the renderer's class runs the GPU form.

#include "fwd/cloners/BaseMoEffectorNode.h"

namespace Tessarine::Scenegraph {

class RandomiseMoEffectorNode : public BaseMoEffectorNode {
public:
    static constexpr uint32_t kPrime = 1777;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseMoEffectorNode::kTypeId, kPrime);

    uint32_t GetTypeId() const override { return kTypeId; }
    // Per record, in order, a counter n from 0: position += g x Triple(n,
    // -1, 1) x the effector position; rotation += g x Triple(n + 3, 0, 1) x
    // the effector rotation; scale += g x Triple(n + 6, 0, 1) x the
    // effector scale; n += 9.
    void ApplyToClonesOnCpu(CpuCloneRecord* records, uint32_t count, const Core::Matrix44& parent) override;

    // The effectors' random hash and a value in [a, b] from it.
    static uint32_t RandomHash(uint32_t n);
    static float RandomValue(uint32_t n, float a, float b);
};

} // namespace Tessarine::Scenegraph

namespace Tessarine::Fwd {

class RandomiseMoEffectorNode : public Scenegraph::RandomiseMoEffectorNode {
public:
    Scenegraph::BaseNode* CreateClone() override;
    void CopyTo(Scenegraph::BaseNode* destination) override;
    void ApplyToClones(RenderContext* context, D3D11::StructuredBuffer* cloneBuffer,
                       D3D11::StructuredBuffer* countBuffer, D3D11::DrawIndirectArgumentBuffer* dispatchArguments,
                       const Core::Matrix44& clonerTransform) override;

    int32_t m_useUniformScale = 0; // one random fraction on all three scale axes
    int32_t m_seed = 0;
};

} // namespace Tessarine::Fwd
