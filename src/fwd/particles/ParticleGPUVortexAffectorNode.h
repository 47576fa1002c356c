#pragma once
// Vortex affector: swirls the particles inside a sphere of "Radius" about
// its local Z axis (each particle's axis tilted by up to "Spread Angle"),
// faster with distance by "Vortex Angle Scale". With "Outward Velocity
// Blend" 0 a particle keeps its distance from the centre; 1 lets it drift
// outward along the tangent. A linked "Vortex Position Node" places the
// vortex. Particles on the axis and a radius of 0 are left alone. The same
// swirl acts on trail points and on 2D and 3D velocity fields.

#include "fwd/particles/ParticleAffectorDeclaration.h"
#include "fwd/particles/ParticleAffectorSharedEffect.h"
#include "fwd/particles/ParticleGPUKernelAffectorNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

namespace Tessarine::Fwd {

class ParticleGPUVortexAffectorNode
    : public Scenegraph::WithParameters<ParticleGPUVortexAffectorNode, ParticleGPUKernelAffectorNode> {
public:
    static constexpr const char* kEffectName = "ParticleVortexAffectorShader.fx";
    ParticleGPUVortexAffectorNode();
    // "Spread Angle" (degrees) as the effect takes it, in radians.
    static float SpreadRadiansOf(float degrees);
    ~ParticleGPUVortexAffectorNode() override;

    // "Vortex Position Node", "Mask Node", then the affector's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void DrawInViewport(Scenegraph::RenderContext* context) override;

    BaseShader* GetEffect() override { return m_effect.Get(m_currentShader); }
    // The vortex's frame: the affector's local transform, or the linked
    // node's world matrix taken out of the affector's parent.
    Core::Matrix44 GetVortexMatrix() const;

    Scenegraph::NodeInput m_vortexPositionNode{"Vortex Position Node", 1};
    Scenegraph::NodeInput m_maskNode{"Mask Node", 1};
    Scenegraph::Envelope m_velocityAmount;
    Scenegraph::Envelope m_spreadAngle;
    Scenegraph::Envelope m_vortexAngleScale;
    Scenegraph::Envelope m_radius;
    Scenegraph::Envelope m_randomness;
    Scenegraph::Envelope m_outwardVelocityBlend;
    // Set by the node type from its "Shader" resource; not owned.
    BaseShader* m_currentShader = nullptr;

private:
    void SetKernelParameters(RenderContext& context, BaseShader& effect, const Core::Matrix44* systemWorld) override;

    ParticleAffectorSharedEffect m_effect;
};

using ParticleGPUVortexAffectorNodeParameter = Scenegraph::Parameter<ParticleGPUVortexAffectorNode>;
inline constexpr ParticleGPUVortexAffectorNodeParameter kParticleGPUVortexAffectorNodeParameters[] = {
        ParticleGPUVortexAffectorNodeParameter{&ParticleGPUVortexAffectorNode::m_velocityAmount, "Velocity Amount",
                                               "1.0"}
                .Feeds("VELOCITYSCALE"),
        ParticleGPUVortexAffectorNodeParameter{&ParticleGPUVortexAffectorNode::m_spreadAngle, "Spread Angle", "0"}
                .Feeds("VELOCITYSPREAD")
                .Shaped(&ParticleGPUVortexAffectorNode::SpreadRadiansOf),
        ParticleGPUVortexAffectorNodeParameter{&ParticleGPUVortexAffectorNode::m_vortexAngleScale, "Vortex Angle Scale",
                                               "1"}
                .Feeds("VORTEXANGLESCALE"),
        ParticleGPUVortexAffectorNodeParameter{&ParticleGPUVortexAffectorNode::m_radius, "Radius", "10.0"}.Feeds(
                "AFFECTORRADIUS"),
        ParticleGPUVortexAffectorNodeParameter{&ParticleGPUVortexAffectorNode::m_randomness, "Randomness"}.Feeds(
                "RANDOMNESS"),
        ParticleGPUVortexAffectorNodeParameter{&ParticleGPUVortexAffectorNode::m_outwardVelocityBlend,
                                               "Outward Velocity Blend", "1"}
                .Feeds("OUTWARDVELOCITYBLENDAMOUNT"),
};
constexpr const auto& ParametersOf(const ParticleGPUVortexAffectorNode*)
{
    return kParticleGPUVortexAffectorNodeParameters;
}

struct ParticleGPUVortexAffectorNodeType : Scenegraph::NodeTypeDeclaration<ParticleGPUVortexAffectorNode> {
    using N = ParticleGPUVortexAffectorNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"9B3294AA-6FBF-4CD5-A33E-A92D712BE158",
                                                            "Vortex Affector",
                                                            "Particle GPU Vortex Affector",
                                                            "Particles::Affectors",
                                                            0x535FFF,
                                                            "FwdParticleGPUVortexAffectorNode"};
    static constexpr ParticleAffectorShape kShape{.m_lifeEveryFrame = true, .m_sharedAnswers = true};
    static constexpr Row kAffectorRows[] = {
            Row::Of(kAffectorAttributes, kParticleGPUVortexAffectorNodeParameters, &N::m_velocityAmount)
                    .Named("Velocity Scale"),
            Row::Of(kAffectorAttributes, kParticleGPUVortexAffectorNodeParameters, &N::m_spreadAngle),
            Row::Of(kAffectorAttributes, kParticleGPUVortexAffectorNodeParameters, &N::m_vortexAngleScale),
            Row::Of(kAffectorAttributes, kParticleGPUVortexAffectorNodeParameters, &N::m_outwardVelocityBlend)
                    .Named("Outward Velocity Amount / Blend"),
            Row::Of(kAffectorAttributes, kParticleGPUVortexAffectorNodeParameters, &N::m_radius),
            Row::Of(kAffectorAttributes, kParticleGPUVortexAffectorNodeParameters, &N::m_randomness),
            AffectorLifeEffectRow<N>(),
            AffectorShaderRow<N>(),
    };
};

// The field type over the same affector: the field-oriented set of its
// properties (ranges default to 1000, no life curve).
struct FieldVortexAffectorNodeType : Scenegraph::NodeTypeDeclaration<ParticleGPUVortexAffectorNode> {
    using N = ParticleGPUVortexAffectorNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"B3A1ACDD-720D-4A84-BD85-72B02A9A187F",
                                                            "Vortex Affector",
                                                            "Field Vortex Affector Node",
                                                            "Fields::Affectors",
                                                            0x7733AA,
                                                            "FwdFieldVortexAffectorNode"};
    static constexpr Row kAffectorRows[] = {
            Row{kAffectorAttributes, "Velocity Amount", "1.0"}.Drives(&N::m_velocityAmount),
            Row{kAffectorAttributes, "Spread Angle", "0"}.Drives(&N::m_spreadAngle),
            Row{kAffectorAttributes, "Vortex Angle Scale", "1"}.Drives(&N::m_vortexAngleScale),
            Row{kAffectorAttributes, "Outward Velocity Amount / Blend", "1"}.Drives(&N::m_outwardVelocityBlend),
            Row{kAffectorAttributes, "Radius", "1000.0"}.Drives(&N::m_radius),
            Row{kAffectorAttributes, "Randomness", "0"}.Drives(&N::m_randomness),
            AffectorShaderRow<N>(),
    };
    static constexpr AffectorOldName kOldName{kAffectorAttributes, "Velocity Amount", "Velocity Scale"};
};

} // namespace Tessarine::Fwd
