#pragma once
// Vortex affector: swirls the particles inside a sphere of "Radius" about
// its local Z axis (each particle's axis tilted by up to "Spread Angle"),
// faster with distance by "Vortex Angle Scale". With "Outward Velocity
// Blend" 0 a particle keeps its distance from the centre; 1 lets it drift
// outward along the tangent. A linked "Vortex Position Node" places the
// vortex. Particles on the axis and a radius of 0 are left alone. The same
// swirl acts on trail points and on 2D and 3D velocity fields.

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
        ParticleGPUVortexAffectorNodeParameter{&ParticleGPUVortexAffectorNode::m_velocityAmount, "Velocity Amount", "1"}
                .Feeds("VELOCITYSCALE"),
        ParticleGPUVortexAffectorNodeParameter{&ParticleGPUVortexAffectorNode::m_spreadAngle, "Spread Angle", "1"}
                .Feeds("VELOCITYSPREAD")
                .Shaped(&ParticleGPUVortexAffectorNode::SpreadRadiansOf),
        ParticleGPUVortexAffectorNodeParameter{&ParticleGPUVortexAffectorNode::m_vortexAngleScale, "Vortex Angle Scale",
                                               "1"}
                .Feeds("VORTEXANGLESCALE"),
        ParticleGPUVortexAffectorNodeParameter{&ParticleGPUVortexAffectorNode::m_radius, "Radius"}.Feeds(
                "AFFECTORRADIUS"),
        ParticleGPUVortexAffectorNodeParameter{&ParticleGPUVortexAffectorNode::m_randomness, "Randomness"}.Feeds(
                "RANDOMNESS"),
        ParticleGPUVortexAffectorNodeParameter{&ParticleGPUVortexAffectorNode::m_outwardVelocityBlend,
                                               "Outward Velocity Blend"}
                .Feeds("OUTWARDVELOCITYBLENDAMOUNT"),
};
constexpr const auto& ParametersOf(const ParticleGPUVortexAffectorNode*)
{
    return kParticleGPUVortexAffectorNodeParameters;
}

} // namespace Tessarine::Fwd
