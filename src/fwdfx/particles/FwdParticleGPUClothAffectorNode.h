#pragma once
// "Cloth Affector": the document side of the cloth affector. "Stiffness" and
// "Dampening" drive envelopes; the shader is the shared one.

#include "fwd/particles/ParticleGPUClothAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/particles/FwdParticleAffectorSettings.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUClothAffectorNode : public FwdBaseNode, public FwdParticleAffectorSettings {
public:
    FwdParticleGPUClothAffectorNode();
    ~FwdParticleGPUClothAffectorNode() override;

    const char* GetTypeName() const override { return "Cloth Affector"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::ParticleGPUClothAffectorNode& GetAffector() { return m_node; }

private:
    Fwd::ParticleGPUClothAffectorNode m_node;
};

} // namespace Tessarine::FwdFX
