#pragma once
// "Kill Box Affector": the document side of the kill box: "Kill Mode"
// (inside, outside), "Kill Operation" (kill, decay) as values, "Particle
// Kill Amount" as an envelope, and the shader that replaces the class's.
// It has no life curve.

#include "fwd/particles/ParticleGPUKillBoxAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/particles/FwdParticleAffectorSettings.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUKillBoxAffectorNode : public FwdBaseNode, public FwdParticleAffectorSettings {
public:
    FwdParticleGPUKillBoxAffectorNode();
    ~FwdParticleGPUKillBoxAffectorNode() override;

    const char* GetTypeName() const override { return "Kill Box Affector"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::ParticleGPUKillBoxAffectorNode& GetAffector() { return m_node; }

private:
    int32_t m_killMode = 0;
    int32_t m_killOperation = 0;
    Fwd::ParticleGPUKillBoxAffectorNode m_node;
};

} // namespace Tessarine::FwdFX
