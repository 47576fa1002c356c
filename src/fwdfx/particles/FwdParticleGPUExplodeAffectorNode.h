#pragma once
// "Explode Affector": the document side of the explode affector. Its float
// "Attributes" drive envelopes; "Explode Mode" and "Explode Shape" are
// values; the shader is the shared one.

#include "fwd/particles/ParticleGPUExplodeAffectorNode.h"
#include "fwdfx/particles/FwdParticleAffectorTypeOf.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUExplodeAffectorNode
    : public ParticleAffectorTypeOf<FwdParticleGPUExplodeAffectorNode, Fwd::ParticleGPUExplodeAffectorNode> {
public:
    using N = Fwd::ParticleGPUExplodeAffectorNode;
    static constexpr const char* kClassId = "CD897A0F-6C79-4FAF-AC44-BDC5D01C89DA";
    static constexpr FXBase::PropertyChoice kExplodeModes[] = {
            {0, "From Emission Position"}, {1, "From Null Position"}, {2, "Eurovision Splines (dont ask)"}};
    static constexpr FXBase::PropertyChoice kExplodeShapes[] = {
            {0, "Sphere"}, {1, "Cylinder"}, {2, "Disc"}, {3, "Rippled Sphere"}};
    static constexpr Row kRows[] = {
            Row::Of(kAttributes, Fwd::kParticleGPUExplodeAffectorNodeParameters, &N::m_velocityScale).Default("1.0"),
            Row::Of(kAttributes, Fwd::kParticleGPUExplodeAffectorNodeParameters, &N::m_spreadAngle).Default("1.0"),
            Row::Of(kAttributes, Fwd::kParticleGPUExplodeAffectorNodeParameters, &N::m_randomness).Default("0.0"),
            Row::Of(kAttributes, Fwd::kParticleGPUExplodeAffectorNodeParameters, &N::m_affectedRadius).Default("10"),
            Row{kAttributes, "Explode Mode", "0"}.Copies(&N::m_explodeMode).NumberedChoices(kExplodeModes),
            Row{kAttributes, "Explode Shape", "0"}.Copies(&N::m_explodeShape).NumberedChoices(kExplodeShapes),
            Row::Of(kAttributes, Fwd::kParticleGPUExplodeAffectorNodeParameters, &N::m_affectedParticleAmount),
            ShaderRow<Row>(),
    };
};

} // namespace Tessarine::FwdFX
