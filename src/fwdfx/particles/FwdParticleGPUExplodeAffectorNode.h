#pragma once
// "Explode Affector": the document side of the explode affector. Its float
// "Attributes" drive envelopes; "Explode Mode" and "Explode Shape" are
// values; the shader is the shared one.

#include "fwd/particles/ParticleGPUExplodeAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/particles/FwdParticleAffectorSettings.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUExplodeAffectorNode : public FwdBaseNode, public FwdParticleAffectorSettings {
public:
    FwdParticleGPUExplodeAffectorNode();
    ~FwdParticleGPUExplodeAffectorNode() override;

    const char* GetTypeName() const override { return "Explode Affector"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::ParticleGPUExplodeAffectorNode& GetAffector() { return m_node; }

private:
    Fwd::ParticleGPUExplodeAffectorNode m_node;
};

} // namespace Tessarine::FwdFX
