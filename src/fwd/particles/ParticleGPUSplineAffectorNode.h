#pragma once
// Spline attractor: pulls every particle towards its own moving target on
// the first enabled, in-range spline of "Spline Node". A particle's target
// starts at a random spline time between "Spline Time Min" and "Spline
// Time Max" (shifted by up to "Randomness"), moves on with its age at
// "Spline Rate", and pulls with "Velocity Amount" fading to "Radius". No
// usable spline: nothing happens.

#include "fwd/particles/ParticleAffectorDeclaration.h"
#include "fwd/particles/ParticleGPUAffectorNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::Fwd {

class BaseShader;

class ParticleGPUSplineAffectorNode
    : public Scenegraph::WithParameters<ParticleGPUSplineAffectorNode, ParticleGPUAffectorNode> {
public:
    static constexpr const char* kEffectName = "ParticleSplineAffectorShader.fx";
    ParticleGPUSplineAffectorNode();
    ~ParticleGPUSplineAffectorNode() override;

    // "Spline Node", then the affector's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers) override;

    BaseShader* GetEffect();
    // True when any link of "Spline Node" is an enabled spline.
    bool HasActiveSpline() const;

    Scenegraph::NodeInput m_splineNode{"Spline Node"};
    Scenegraph::Envelope m_velocityAmount;
    Scenegraph::Envelope m_radius;
    Scenegraph::Envelope m_randomness;
    Scenegraph::Envelope m_splineRate;
    Scenegraph::Envelope m_splineTimeMin;
    Scenegraph::Envelope m_splineTimeMax;
    BaseShader* m_currentShader = nullptr; // from the node type; not owned

private:
    BaseShader* m_classEffect = nullptr;
};

using ParticleGPUSplineAffectorNodeParameter = Scenegraph::Parameter<ParticleGPUSplineAffectorNode>;
inline constexpr ParticleGPUSplineAffectorNodeParameter kParticleGPUSplineAffectorNodeParameters[] = {
        ParticleGPUSplineAffectorNodeParameter{&ParticleGPUSplineAffectorNode::m_velocityAmount, "Velocity Amount",
                                               "1.0"},
        ParticleGPUSplineAffectorNodeParameter{&ParticleGPUSplineAffectorNode::m_radius, "Radius", "10.0"},
        ParticleGPUSplineAffectorNodeParameter{&ParticleGPUSplineAffectorNode::m_randomness, "Randomness", "0.2"},
        ParticleGPUSplineAffectorNodeParameter{&ParticleGPUSplineAffectorNode::m_splineRate, "Spline Rate", "0.1"},
        ParticleGPUSplineAffectorNodeParameter{&ParticleGPUSplineAffectorNode::m_splineTimeMin, "Spline Time Min"},
        ParticleGPUSplineAffectorNodeParameter{&ParticleGPUSplineAffectorNode::m_splineTimeMax, "Spline Time Max", "1"},
};
constexpr const auto& ParametersOf(const ParticleGPUSplineAffectorNode*)
{
    return kParticleGPUSplineAffectorNodeParameters;
}

// Its source is there while an enabled spline is linked.
struct ParticleGPUSplineAffectorNodeType : Scenegraph::NodeTypeDeclaration<ParticleGPUSplineAffectorNode> {
    using N = ParticleGPUSplineAffectorNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"7A842358-CCCE-4756-8C99-5BBAC3ED50C0",
                                                            "Spline Attractor",
                                                            "Particle GPU Spline Affector Node",
                                                            "Particles::Affectors",
                                                            0x535FFF,
                                                            "FwdParticleGPUSplineAffectorNode"};
    static constexpr ParticleAffectorShape kShape{.m_lifeEveryFrame = true, .m_sharedAnswers = true};
    static constexpr Row kAffectorRows[] = {
            Row::Of(kAffectorAttributes, kParticleGPUSplineAffectorNodeParameters, &N::m_velocityAmount)
                    .Named("Velocity Scale"),
            Row::Of(kAffectorAttributes, kParticleGPUSplineAffectorNodeParameters, &N::m_radius),
            Row::Of(kAffectorAttributes, kParticleGPUSplineAffectorNodeParameters, &N::m_randomness),
            Row::Of(kAffectorAttributes, kParticleGPUSplineAffectorNodeParameters, &N::m_splineRate),
            Row::Of(kAffectorAttributes, kParticleGPUSplineAffectorNodeParameters, &N::m_splineTimeMin),
            Row::Of(kAffectorAttributes, kParticleGPUSplineAffectorNodeParameters, &N::m_splineTimeMax).Default("5"),
            AffectorLifeEffectRow<N>(),
            AffectorShaderRow<N>(),
    };
    static constexpr auto kSourceAvailable = &N::HasActiveSpline;
};

} // namespace Tessarine::Fwd
