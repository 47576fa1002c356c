#pragma once
// The sine and quantise effectors. The sine effector moves, turns and
// scales clones by a sine wave running through its falloff space: a
// clone's phase is a weighted sum of its coordinates (plain, cylindrical
// or spherical, the "Direction") plus the animation time. The quantise
// effector snaps positions, rotations and scales to whole multiples of
// steps (its effector values). The scene-graph classes hold the values
// and CPU forms; the renderer's classes run the GPU kernels.

#include "fwd/cloners/BaseMoEffectorNode.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

class SineMoEffectorNode : public WithParameters<SineMoEffectorNode, BaseMoEffectorNode> {
public:
    SineMoEffectorNode();
    static constexpr uint32_t kPrime = 1889;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseMoEffectorNode::kTypeId, kPrime);
    enum Direction : int32_t { kDirectionLinear = 0, kDirectionRadial = 1, kDirectionSpherical = 2 };

    uint32_t GetTypeId() const override { return kTypeId; }
    // The randomise effector's CPU form.
    void ApplyToClonesOnCpu(CpuCloneRecord* records, uint32_t count, const Core::Matrix44& parent) override;
    double GetAnimationRate() const override { return double(m_animationRate.GetValue()); }

    Envelope m_axisScale[3] = {Envelope{"Sine Axis Scale X", 0.0f}, Envelope{"Sine Axis Scale Y", 0.0f},
                               Envelope{"Sine Axis Scale Z", 0.0f}};
    Envelope m_animationRate;
    int32_t m_scaleBias = 0;     // the wave as 0..1 instead of -1..1
    int32_t m_absoluteValue = 0; // the wave's magnitude
    int32_t m_direction = kDirectionLinear;
};

inline constexpr Scenegraph::Parameter<SineMoEffectorNode> kSineMoEffectorNodeParameters[] = {
        {&SineMoEffectorNode::m_animationRate, "Animation Rate", "1"},
        // The axis scales stay an array: the wave reads them by axis.
        ListedBlock<SineMoEffectorNode, &SineMoEffectorNode::m_axisScale>(),
};
constexpr const auto& ParametersOf(const SineMoEffectorNode*) { return kSineMoEffectorNodeParameters; }

class QuantiseMoEffectorNode : public BaseMoEffectorNode {
public:
    static constexpr uint32_t kPrime = 1913;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseMoEffectorNode::kTypeId, kPrime);
    // The smallest step: smaller, zero, negative and undefined steps take it.
    static constexpr float kMinStep = 0.0001f;

    uint32_t GetTypeId() const override { return kTypeId; }
    // The steps: the effector values, each at least kMinStep.
    void GetKernelEffectorValues(float translation[3], float rotation[3], float scale[3]) const override;
};

} // namespace Tessarine::Scenegraph

namespace Tessarine::Fwd {

class SineMoEffectorNode : public Scenegraph::SineMoEffectorNode {
public:
    Scenegraph::BaseNode* CreateClone() override;
    void CopyTo(Scenegraph::BaseNode* destination) override;
    void ApplyToClones(RenderContext* context, D3D11::StructuredBuffer* cloneBuffer,
                       D3D11::StructuredBuffer* countBuffer, D3D11::DrawIndirectArgumentBuffer* dispatchArguments,
                       const Core::Matrix44& clonerTransform) override;
};

class QuantiseMoEffectorNode : public Scenegraph::QuantiseMoEffectorNode {
public:
    Scenegraph::BaseNode* CreateClone() override;
    void ApplyToClones(RenderContext* context, D3D11::StructuredBuffer* cloneBuffer,
                       D3D11::StructuredBuffer* countBuffer, D3D11::DrawIndirectArgumentBuffer* dispatchArguments,
                       const Core::Matrix44& clonerTransform) override;
};

} // namespace Tessarine::Fwd
