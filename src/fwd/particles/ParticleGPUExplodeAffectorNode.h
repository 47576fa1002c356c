#pragma once
// Explode affector: gives each particle inside its "Affected Radius" one
// push after emission ("From Emission Position": a random direction; "From
// Null Position": away from the centre), shaped as a sphere, cylinder,
// disc or rippled sphere and scaled by "Velocity Scale" and the mask. The
// third mode records where each particle started and keeps swirling it
// about the affector's Y axis at every update. "Affected Particle Amount"
// is the share of slots (by hash) it ever touches. A linked "Explode Node"
// lends its world matrix in place of the affector's own.

#include "fwd/particles/ParticleAffectorDeclaration.h"
#include "fwd/particles/ParticleGPUAffectorNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::Fwd {

class BaseShader;

class ParticleGPUExplodeAffectorNode
    : public Scenegraph::WithParameters<ParticleGPUExplodeAffectorNode, ParticleGPUAffectorNode> {
public:
    static constexpr const char* kEffectName = "ParticleExplodeAffectorShader.fx";
    enum Mode : int32_t { kFromEmissionPosition = 0, kFromNullPosition = 1, kSwirl = 2 };
    enum Shape : int32_t { kSphere = 0, kCylinder = 1, kDisc = 2, kRippledSphere = 3 };

    ParticleGPUExplodeAffectorNode();
    // "Spread Angle" (degrees) as the effect takes it, in radians.
    static float SpreadRadiansOf(float degrees);
    ~ParticleGPUExplodeAffectorNode() override;

    // "Explode Node", "Mask Node", then the affector's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void DrawInViewport(Scenegraph::RenderContext* context) override;
    // Stage 0 always; stage 1 in the swirl mode.
    bool RunsInStage(int32_t stage) override;
    void ApplyToEmittedParticles(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    void ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers) override;

    BaseShader* GetEffect();

    Scenegraph::NodeInput m_explodeNode{"Explode Node", 1};
    Scenegraph::NodeInput m_maskNode{"Mask Node", 1};
    Scenegraph::Envelope m_velocityScale;
    Scenegraph::Envelope m_spreadAngle;
    Scenegraph::Envelope m_randomness;
    Scenegraph::Envelope m_affectedRadius;
    Scenegraph::Envelope m_dampening;
    Scenegraph::Envelope m_affectedParticleAmount;
    int32_t m_explodeMode = kFromEmissionPosition;
    int32_t m_explodeShape = kSphere;
    BaseShader* m_currentShader = nullptr; // from the node type; not owned

private:
    // World matrix and settings into the effect; false without an effect.
    BaseShader* Prepare(RenderContext& context, ParticleGPUBufferSet& buffers);

    BaseShader* m_classEffect = nullptr;
};

using ParticleGPUExplodeAffectorNodeParameter = Scenegraph::Parameter<ParticleGPUExplodeAffectorNode>;
inline constexpr ParticleGPUExplodeAffectorNodeParameter kParticleGPUExplodeAffectorNodeParameters[] = {
        ParticleGPUExplodeAffectorNodeParameter{&ParticleGPUExplodeAffectorNode::m_velocityScale, "Velocity Scale",
                                                "1.0"}
                .Feeds("VELOCITYSCALE"),
        ParticleGPUExplodeAffectorNodeParameter{&ParticleGPUExplodeAffectorNode::m_spreadAngle, "Spread Angle", "1.0"}
                .Feeds("SPREADANGLE")
                .Shaped(&ParticleGPUExplodeAffectorNode::SpreadRadiansOf),
        ParticleGPUExplodeAffectorNodeParameter{&ParticleGPUExplodeAffectorNode::m_randomness, "Randomness", "0.0"}
                .Feeds("RANDOMNESS"),
        ParticleGPUExplodeAffectorNodeParameter{&ParticleGPUExplodeAffectorNode::m_affectedRadius, "Affected Radius",
                                                "10"}
                .Feeds("RADIUS"),
        ParticleGPUExplodeAffectorNodeParameter{&ParticleGPUExplodeAffectorNode::m_dampening, "Dampening", "1"},
        ParticleGPUExplodeAffectorNodeParameter{&ParticleGPUExplodeAffectorNode::m_affectedParticleAmount,
                                                "Affected Particle Amount", "1"}
                .Feeds("AFFECTEDPARTICLEAMOUNT"),
};
constexpr const auto& ParametersOf(const ParticleGPUExplodeAffectorNode*)
{
    return kParticleGPUExplodeAffectorNodeParameters;
}

struct ParticleGPUExplodeAffectorNodeType : Scenegraph::NodeTypeDeclaration<ParticleGPUExplodeAffectorNode> {
    using N = ParticleGPUExplodeAffectorNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"CD897A0F-6C79-4FAF-AC44-BDC5D01C89DA",
                                                            "Explode Affector",
                                                            "Particle GPU Explode Affector",
                                                            "Particles::Affectors",
                                                            0x535FFF,
                                                            "FwdParticleGPUExplodeAffectorNode"};
    static constexpr Scenegraph::PropertyChoice kExplodeModes[] = {
            {0, "From Emission Position"}, {1, "From Null Position"}, {2, "Eurovision Splines (dont ask)"}};
    static constexpr Scenegraph::PropertyChoice kExplodeShapes[] = {
            {0, "Sphere"}, {1, "Cylinder"}, {2, "Disc"}, {3, "Rippled Sphere"}};
    static constexpr Row kAffectorRows[] = {
            Row::Of(kAffectorAttributes, kParticleGPUExplodeAffectorNodeParameters, &N::m_velocityScale),
            Row::Of(kAffectorAttributes, kParticleGPUExplodeAffectorNodeParameters, &N::m_spreadAngle),
            Row::Of(kAffectorAttributes, kParticleGPUExplodeAffectorNodeParameters, &N::m_randomness),
            Row::Of(kAffectorAttributes, kParticleGPUExplodeAffectorNodeParameters, &N::m_affectedRadius),
            Row{kAffectorAttributes, "Explode Mode", "0"}.Copies(&N::m_explodeMode).NumberedChoices(kExplodeModes),
            Row{kAffectorAttributes, "Explode Shape", "0"}.Copies(&N::m_explodeShape).NumberedChoices(kExplodeShapes),
            Row::Of(kAffectorAttributes, kParticleGPUExplodeAffectorNodeParameters, &N::m_affectedParticleAmount),
            AffectorShaderRow<N>(),
    };
};

} // namespace Tessarine::Fwd
