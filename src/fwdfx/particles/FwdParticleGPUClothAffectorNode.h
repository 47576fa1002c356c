#pragma once
// "Cloth Affector": the document side of the cloth affector. "Stiffness" and
// "Dampening" drive envelopes; the shader is the shared one.

#include "fwd/particles/ParticleGPUClothAffectorNode.h"
#include "fwdfx/particles/FwdParticleAffectorTypeOf.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUClothAffectorNode
    : public ParticleAffectorTypeOf<FwdParticleGPUClothAffectorNode, Fwd::ParticleGPUClothAffectorNode> {
public:
    using N = Fwd::ParticleGPUClothAffectorNode;
    static constexpr const char* kClassId = "73A3FB74-24B5-4BC3-8F13-55CE6AC793FA";
    static constexpr Row kRows[] = {
            ShaderRow<Row>(),
            Row::Of(kAttributes, Fwd::kParticleGPUClothAffectorNodeParameters, &N::m_stiffness).Default("1"),
            Row::Of(kAttributes, Fwd::kParticleGPUClothAffectorNodeParameters, &N::m_dampening).Default("0.1"),
    };
};

} // namespace Tessarine::FwdFX
