#pragma once
// Scale affector: drives the size of the particles near it towards a
// target ("Scale Amount", spread per particle by "Randomness"), or grows
// and shrinks them over time, by writing the per-particle scale the system
// keeps in the fourth half of its particle normal buffer. The falloff runs
// from "Inner Radius" to "Radius" about a point, the local X axis or the
// local XY plane; five blend modes (blend, add, subtract, max, min) and a
// modulator input that scales the target. It has no trail or field pass.

#include "fwd/particles/ParticleAffectorDeclaration.h"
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
        ParticleGPUScaleAffectorNodeParameter{&ParticleGPUScaleAffectorNode::m_scaleAmount, "Scale Amount", "1.0"}
                .Feeds("SCALEAMOUNT"),
        ParticleGPUScaleAffectorNodeParameter{&ParticleGPUScaleAffectorNode::m_radius, "Radius", "10.0"},
        ParticleGPUScaleAffectorNodeParameter{&ParticleGPUScaleAffectorNode::m_innerRadius, "Inner Radius"},
        ParticleGPUScaleAffectorNodeParameter{&ParticleGPUScaleAffectorNode::m_randomness, "Randomness"}.Feeds(
                "RANDOMNESS"),
};
constexpr const auto& ParametersOf(const ParticleGPUScaleAffectorNode*)
{
    return kParticleGPUScaleAffectorNodeParameters;
}

struct ParticleGPUScaleAffectorNodeType : Scenegraph::NodeTypeDeclaration<ParticleGPUScaleAffectorNode> {
    using N = ParticleGPUScaleAffectorNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"70DED956-BAB1-4B1A-B9EA-9332F326B7C0",
                                                            "Scale Affector",
                                                            "Particle GPU Scale Affector",
                                                            "Particles::Affectors",
                                                            0x535FFF,
                                                            "FwdParticleGPUScaleAffectorNode"};
    static constexpr ParticleAffectorShape kShape{
            .m_lifeEveryFrame = true, .m_lifeOnApply = true, .m_sharedAnswers = true};
    static constexpr auto kShaderSlot = &N::m_overrideShader;
    static constexpr Scenegraph::PropertyChoice kScaleBlendModes[] = {
            {0, "Blend"}, {1, "Add"}, {2, "Subtract"}, {3, "Max"}, {4, "Min"}};
    static constexpr Row kAffectorRows[] = {
            Row::Of(kAffectorAttributes, kParticleGPUScaleAffectorNodeParameters, &N::m_scaleAmount),
            Row::Of(kAffectorAttributes, kParticleGPUScaleAffectorNodeParameters, &N::m_radius),
            Row::Of(kAffectorAttributes, kParticleGPUScaleAffectorNodeParameters, &N::m_innerRadius),
            Row::Of(kAffectorAttributes, kParticleGPUScaleAffectorNodeParameters, &N::m_randomness),
            Row{kAffectorAttributes, "Blend Mode", "0"}.Copies(&N::m_blendMode).NumberedChoices(kScaleBlendModes),
            Row{kAffectorAttributes, "Falloff Shape", "0"}
                    .Copies(&N::m_falloffShape)
                    .NumberedChoices(kAffectorFalloffShapes),
            AffectorLifeEffectRow<N>(),
            AffectorShaderRow<N>(),
    };
};

} // namespace Tessarine::Fwd
