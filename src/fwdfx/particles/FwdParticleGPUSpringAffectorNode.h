#pragma once
// "Spring Affector": the document side of the spring affector. "Spring Length",
// "Spring Strength" and "Spring Dampening" drive envelopes; the shader is
// the shared one.

#include "fwd/particles/ParticleGPUSpringAffectorNode.h"
#include "fwdfx/particles/FwdParticleAffectorTypeOf.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUSpringAffectorNode
    : public ParticleAffectorTypeOf<FwdParticleGPUSpringAffectorNode, Fwd::ParticleGPUSpringAffectorNode> {
public:
    using N = Fwd::ParticleGPUSpringAffectorNode;
    static constexpr const char* kClassId = "E2986921-416A-464E-85CA-C0D7CE31C836";
    static constexpr Row kRows[] = {
            ShaderRow<Row>(),
            Row::Of(kAttributes, Fwd::kParticleGPUSpringAffectorNodeParameters, &N::m_springLength),
            Row::Of(kAttributes, Fwd::kParticleGPUSpringAffectorNodeParameters, &N::m_springStrength).Default("1"),
            Row::Of(kAttributes, Fwd::kParticleGPUSpringAffectorNodeParameters, &N::m_springDampening),
    };
};

} // namespace Tessarine::FwdFX
