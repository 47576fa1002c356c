#pragma once
// Scale affector: drives the size of the particles near it towards a
// target ("Scale Amount", spread per particle by "Randomness"), or grows
// and shrinks them over time, by writing the per-particle scale the system
// keeps in the fourth half of its particle normal buffer. The falloff runs
// from "Inner Radius" to "Radius" about a point, the local X axis or the
// local XY plane; five blend modes (blend, add, subtract, max, min) and a
// modulator input that scales the target. It has no trail or field pass.

#include "fwd/particles/ParticleAffectorSharedEffect.h"
#include "fwd/particles/ParticleGPUKernelAffectorNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

namespace Tessarine::Fwd {

class ParticleGPUScaleAffectorNode
    : public Scenegraph::WithParameters<ParticleGPUScaleAffectorNode, ParticleGPUKernelAffectorNode> {
public:
    static constexpr const char* kEffectName = "ParticleScaleAffectorShader.fx";
    enum BlendMode : int32_t { kBlend = 0, kAdd = 1, kSubtract = 2, kMax = 3, kMin = 4 };

    ParticleGPUScaleAffectorNode();
    ~ParticleGPUScaleAffectorNode() override;

    // "Mask Node", "Scale Amount Modulator", then the affector's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void DrawInViewport(Scenegraph::RenderContext* context) override;

    BaseShader* GetEffect() override { return m_effect.Get(m_overrideShader); }
    // A negative inner radius acts as 0; the outer one stays at least
    // 0.001 beyond it.
    void GetRadii(float& inner, float& outer) const;

    Scenegraph::NodeInput m_maskNode{"Mask Node", 1};
    Scenegraph::NodeInput m_scaleAmountModulator{"Scale Amount Modulator"};
    Scenegraph::Envelope m_scaleAmount;
    Scenegraph::Envelope m_innerRadius;
    Scenegraph::Envelope m_radius;
    Scenegraph::Envelope m_randomness;
    int32_t m_falloffShape = 0;
    int32_t m_blendMode = kBlend;
    // Set by the node type from its "Shader" resource; not owned.
    BaseShader* m_overrideShader = nullptr;

private:
    void SetKernelParameters(RenderContext& context, BaseShader& effect, const Core::Matrix44* systemWorld) override;

    ParticleAffectorSharedEffect m_effect;
};

using ParticleGPUScaleAffectorNodeParameter = Scenegraph::Parameter<ParticleGPUScaleAffectorNode>;
inline constexpr ParticleGPUScaleAffectorNodeParameter kParticleGPUScaleAffectorNodeParameters[] = {
        ParticleGPUScaleAffectorNodeParameter{&ParticleGPUScaleAffectorNode::m_scaleAmount, "Scale Amount", "1"}.Feeds(
                "SCALEAMOUNT"),
        ParticleGPUScaleAffectorNodeParameter{&ParticleGPUScaleAffectorNode::m_radius, "Radius"},
        ParticleGPUScaleAffectorNodeParameter{&ParticleGPUScaleAffectorNode::m_innerRadius, "Inner Radius"},
        ParticleGPUScaleAffectorNodeParameter{&ParticleGPUScaleAffectorNode::m_randomness, "Randomness"}.Feeds(
                "RANDOMNESS"),
};
constexpr const auto& ParametersOf(const ParticleGPUScaleAffectorNode*)
{
    return kParticleGPUScaleAffectorNodeParameters;
}

} // namespace Tessarine::Fwd
