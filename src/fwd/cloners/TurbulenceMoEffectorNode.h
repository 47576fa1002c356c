#pragma once
// The turbulence effector: moves, turns and scales clones by animated
// fractal noise. Three channels of four-dimensional fractal simplex noise,
// read at each clone's position times "Noise Scale" and at the animation
// time, weigh the effector's translation, rotation and scale per axis.

#include "fwd/cloners/BaseMoEffectorNode.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

class TurbulenceMoEffectorNode : public Scenegraph::WithParameters<TurbulenceMoEffectorNode, BaseMoEffectorNode> {
public:
    TurbulenceMoEffectorNode();
    static constexpr uint32_t kPrime = 2087;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseMoEffectorNode::kTypeId, kPrime);
    static constexpr int32_t kMaxOctaves = 8;

    uint32_t GetTypeId() const override { return kTypeId; }
    // The randomise effector's CPU form.
    void ApplyToClonesOnCpu(CpuCloneRecord* records, uint32_t count, const Core::Matrix44& parent) override;
    double GetAnimationRate() const override { return double(m_animationRate.GetValue()); }

    int32_t m_uniformScale = 0; // one noise channel for all three scale axes
    int32_t m_octaves = 4;      // used as 1..kMaxOctaves
    Envelope m_animationRate;
    Envelope m_gain;
    Envelope m_lacunarity;
    Envelope m_noiseScale;
};

inline constexpr Scenegraph::Parameter<TurbulenceMoEffectorNode> kTurbulenceMoEffectorNodeParameters[] = {
        {&TurbulenceMoEffectorNode::m_animationRate, "Animation Rate", "1"},
        Scenegraph::Parameter<TurbulenceMoEffectorNode>{&TurbulenceMoEffectorNode::m_gain, "Gain", "0.5"}.Feeds("GAIN"),
        Scenegraph::Parameter<TurbulenceMoEffectorNode>{&TurbulenceMoEffectorNode::m_lacunarity, "Lacunarity", "2"}
                .Feeds("LACUNARITY"),
        Scenegraph::Parameter<TurbulenceMoEffectorNode>{&TurbulenceMoEffectorNode::m_noiseScale, "Noise Scale", "1"}
                .Feeds("NOISESCALE"),
};
constexpr const auto& ParametersOf(const TurbulenceMoEffectorNode*) { return kTurbulenceMoEffectorNodeParameters; }

} // namespace Tessarine::Scenegraph

namespace Tessarine::Fwd {

class TurbulenceMoEffectorNode : public Scenegraph::TurbulenceMoEffectorNode {
public:
    TurbulenceMoEffectorNode();

    Scenegraph::BaseNode* CreateClone() override;
    void CopyTo(Scenegraph::BaseNode* destination) override;
    void ApplyToClones(RenderContext* context, D3D11::StructuredBuffer* cloneBuffer,
                       D3D11::StructuredBuffer* countBuffer, D3D11::DrawIndirectArgumentBuffer* dispatchArguments,
                       const Core::Matrix44& clonerTransform) override;
};

} // namespace Tessarine::Fwd
