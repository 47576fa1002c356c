#pragma once
// Primitive affector: pulls particles towards (attract) or pushes them away
// from (repel) the nearest point of a unit shape placed by the affector's
// transform: a sphere, a box, a cylinder, a plane, a 2D or 3D grid of lines
// every 0.1, a fixed random point of the XZ square per particle slot, or
// the latitude rings of a sphere. The strength falls from 1 at the shape
// to 0 at "Radius"; an attracted particle never passes its target. The
// displacement joins what earlier affectors wrote by adding, blending or
// keeping the longer of the two.

#include "fwd/particles/ParticleAffectorSharedEffect.h"
#include "fwd/particles/ParticleGPUKernelAffectorNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Fwd {

class ParticleGPUPrimitiveAffectorNode
    : public Scenegraph::WithParameters<ParticleGPUPrimitiveAffectorNode, ParticleGPUKernelAffectorNode> {
public:
    static constexpr const char* kEffectName = "ParticlePrimitiveAffectorShader.fx";
    enum Mode : int32_t { kRepel = 0, kAttract = 1 };
    enum Primitive : int32_t {
        kSphere = 0,
        kBox = 1,
        kCylinder = 2,
        kPlane = 3,
        kGrid2D = 4,
        kGrid3D = 5,
        kNoise2D = 6,
        kWireframeSphere = 7
    };
    enum Blend : int32_t { kAdd = 0, kBlend = 1, kMax = 2 };

    ParticleGPUPrimitiveAffectorNode();
    ~ParticleGPUPrimitiveAffectorNode() override;

    void DrawInViewport(Scenegraph::RenderContext* context) override;

    BaseShader* GetEffect() override { return m_effect.Get(m_currentShader); }

    Scenegraph::Envelope m_randomness;
    Scenegraph::Envelope m_radius;
    Scenegraph::Envelope m_velocityScale;
    Scenegraph::Envelope m_weight;
    Scenegraph::Envelope m_stickiness;
    Scenegraph::Envelope m_colourWeight;
    Scenegraph::Envelope m_velocityRandomness;
    int32_t m_velocityMode = kRepel;
    int32_t m_primitiveType = kSphere;
    int32_t m_blendMode = kAdd;
    // Set by the node type from its "Shader" resource; not owned.
    BaseShader* m_currentShader = nullptr;

protected:
    // The shape's placement (in the system's space when one is given) and
    // the settings into the effect.
    void SetKernelParameters(RenderContext& context, BaseShader& effect, const Core::Matrix44* systemWorld) override;

    ParticleAffectorSharedEffect m_effect;
};

using ParticleGPUPrimitiveAffectorNodeParameter = Scenegraph::Parameter<ParticleGPUPrimitiveAffectorNode>;
inline constexpr ParticleGPUPrimitiveAffectorNodeParameter kParticleGPUPrimitiveAffectorNodeParameters[] = {
        ParticleGPUPrimitiveAffectorNodeParameter{&ParticleGPUPrimitiveAffectorNode::m_weight, "Weight", "1"}
                .Feeds("WEIGHT")
                .Range(0, 1),
        ParticleGPUPrimitiveAffectorNodeParameter{&ParticleGPUPrimitiveAffectorNode::m_radius, "Radius", "10.0"}.Feeds(
                "RADIUS"),
        ParticleGPUPrimitiveAffectorNodeParameter{&ParticleGPUPrimitiveAffectorNode::m_velocityScale, "Velocity Scale",
                                                  "1"}
                .Feeds("VELOCITYSCALE"),
        ParticleGPUPrimitiveAffectorNodeParameter{&ParticleGPUPrimitiveAffectorNode::m_stickiness, "Stickiness", "1"}
                .Feeds("STICKINESS"),
        ParticleGPUPrimitiveAffectorNodeParameter{&ParticleGPUPrimitiveAffectorNode::m_colourWeight, "Colour Weight",
                                                  "1"}
                .Feeds("COLOURWEIGHT"),
        ParticleGPUPrimitiveAffectorNodeParameter{&ParticleGPUPrimitiveAffectorNode::m_randomness, "Randomness", "0.0"}
                .Feeds("RANDOMNESS"),
        ParticleGPUPrimitiveAffectorNodeParameter{&ParticleGPUPrimitiveAffectorNode::m_velocityRandomness,
                                                  "Velocity Randomness", "0.0"}
                .Feeds("VELOCITYRANDOMNESS"),
};
constexpr const auto& ParametersOf(const ParticleGPUPrimitiveAffectorNode*)
{
    return kParticleGPUPrimitiveAffectorNodeParameters;
}

} // namespace Tessarine::Fwd
