#pragma once
// Velocity affector: pushes the particles inside its range in a cone about
// its local Z axis (directional), away from its centre (repel) or towards
// it (attract). The range is a sphere, a cylinder about the local X axis
// (line) or a slab about the local XY plane (plane); the strength fades
// linearly from "Inner Radius" to "Radius". A linked "Velocity Node" lends
// its transform in place of the affector's own. The same push acts on
// trail points and on 2D velocity fields.

#include "fwd/particles/ParticleAffectorDeclaration.h"
#include "fwd/particles/ParticleAffectorSharedEffect.h"
#include "fwd/particles/ParticleGPUKernelAffectorNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::Fwd {

class BaseShader;

class ParticleGPUVelocityAffectorNode
    : public Scenegraph::WithParameters<ParticleGPUVelocityAffectorNode, ParticleGPUKernelAffectorNode> {
public:
    static constexpr const char* kEffectName = "ParticleVelocityAffectorShader.fx";
    enum Mode : int32_t { kDirectional = 0, kRepel = 1, kAttract = 2 };
    enum FalloffShape : int32_t { kPoint = 0, kLine = 1, kPlane = 2 };

    ParticleGPUVelocityAffectorNode();
    ~ParticleGPUVelocityAffectorNode() override;

    // "Velocity Node", "Mask Node", "Velocity Amount Modulator", then the
    // affector's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void DrawInViewport(Scenegraph::RenderContext* context) override;

    // The effect the apply operations use: the current shader, else the
    // class's own (null when it cannot be made).
    BaseShader* GetEffect() override { return m_effect.Get(m_currentShader); }
    // The inner and outer radius the kernels use: a negative inner radius
    // acts as 0 and the outer one stays at least 0.001 beyond it.
    void GetRadii(float& inner, float& outer) const;

    Scenegraph::NodeInput m_velocityNode{"Velocity Node", 1};
    Scenegraph::NodeInput m_maskNode{"Mask Node", 1};
    Scenegraph::NodeInput m_velocityAmountModulator{"Velocity Amount Modulator"};
    Scenegraph::Envelope m_velocityAmount;
    Scenegraph::Envelope m_spreadAngle;
    Scenegraph::Envelope m_innerRadius;
    Scenegraph::Envelope m_radius;
    Scenegraph::Envelope m_randomness;
    int32_t m_velocityMode = kDirectional;
    int32_t m_falloffShape = kPoint;
    // Set by the node type from its "Shader" resource; not owned.
    BaseShader* m_currentShader = nullptr;

protected:
    // World matrix (in the system's space when one is given), radii,
    // direction settings, mask and modulator into the effect.
    void SetKernelParameters(RenderContext& context, BaseShader& effect, const Core::Matrix44* systemWorld) override;

    ParticleAffectorSharedEffect m_effect;
};

using ParticleGPUVelocityAffectorNodeParameter = Scenegraph::Parameter<ParticleGPUVelocityAffectorNode>;
inline constexpr ParticleGPUVelocityAffectorNodeParameter kParticleGPUVelocityAffectorNodeParameters[] = {
        ParticleGPUVelocityAffectorNodeParameter{&ParticleGPUVelocityAffectorNode::m_velocityAmount, "Velocity Amount",
                                                 "1.0"},
        ParticleGPUVelocityAffectorNodeParameter{&ParticleGPUVelocityAffectorNode::m_spreadAngle, "Spread Angle", "0"},
        ParticleGPUVelocityAffectorNodeParameter{&ParticleGPUVelocityAffectorNode::m_radius, "Radius", "10.0"},
        ParticleGPUVelocityAffectorNodeParameter{&ParticleGPUVelocityAffectorNode::m_innerRadius, "Inner Radius"},
        ParticleGPUVelocityAffectorNodeParameter{&ParticleGPUVelocityAffectorNode::m_randomness, "Randomness"},
};
constexpr const auto& ParametersOf(const ParticleGPUVelocityAffectorNode*)
{
    return kParticleGPUVelocityAffectorNodeParameters;
}

struct ParticleGPUVelocityAffectorNodeType : Scenegraph::NodeTypeDeclaration<ParticleGPUVelocityAffectorNode> {
    using N = ParticleGPUVelocityAffectorNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"959E701E-C589-49E9-A339-920E46F0B14C",
                                                            "Velocity Affector",
                                                            "Particle GPU Velocity Affector",
                                                            "Particles::Affectors",
                                                            0x535FFF,
                                                            "FwdParticleGPUVelocityAffectorNode"};
    static constexpr ParticleAffectorShape kShape{.m_lifeEveryFrame = true, .m_sharedAnswers = true};
    static constexpr Scenegraph::PropertyChoice kVelocityModes[] = {
            {0, "Directional Velocity"}, {1, "Repel"}, {2, "Attract"}};
    static constexpr Row kAffectorRows[] = {
            Row::Of(kAffectorAttributes, kParticleGPUVelocityAffectorNodeParameters, &N::m_velocityAmount),
            Row::Of(kAffectorAttributes, kParticleGPUVelocityAffectorNodeParameters, &N::m_spreadAngle),
            Row::Of(kAffectorAttributes, kParticleGPUVelocityAffectorNodeParameters, &N::m_radius),
            Row::Of(kAffectorAttributes, kParticleGPUVelocityAffectorNodeParameters, &N::m_innerRadius),
            Row::Of(kAffectorAttributes, kParticleGPUVelocityAffectorNodeParameters, &N::m_randomness),
            Row{kAffectorAttributes, "Mode", "0"}.Copies(&N::m_velocityMode).NumberedChoices(kVelocityModes),
            Row{kAffectorAttributes, "Falloff Shape", "0"}
                    .Copies(&N::m_falloffShape)
                    .NumberedChoices(kAffectorFalloffShapes),
            AffectorLifeEffectRow<N>(),
            AffectorShaderRow<N>(),
    };
    static constexpr AffectorOldName kOldName{kAffectorAttributes, "Velocity Amount", "Velocity Scale"};
};

} // namespace Tessarine::Fwd
