#pragma once
// "Ray Collision Affector" (type name "Collision Affector"): the document
// side of the ray collision affector: "Collision Velocity Scale" and
// "Point Collision Radius" as envelopes, "Flip Normals", "Double Sided" and
// "Dynamic Collision Objects" as checkboxes, and the shader that replaces
// the class's. It has no life curve (the run-time curve stays at 1).

#include "fwd/particles/ParticleGPUCollisionAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/particles/FwdParticleAffectorSettings.h"

namespace Tessarine::FwdFX {

class FwdParticleGPURayCollisionAffectorNode : public FwdBaseNode, public FwdParticleAffectorSettings {
public:
    FwdParticleGPURayCollisionAffectorNode();
    ~FwdParticleGPURayCollisionAffectorNode() override;

    const char* GetTypeName() const override { return "Collision Affector"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::ParticleGPUCollisionAffectorNode& GetAffector() { return m_node; }

private:
    Fwd::ParticleGPUCollisionAffectorNode m_node;
};

} // namespace Tessarine::FwdFX
