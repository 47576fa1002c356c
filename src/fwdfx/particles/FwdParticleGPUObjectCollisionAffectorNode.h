#pragma once
// "Object Collision Affector": the document side of the object collision
// affector: "Particle Collision Radius" and "Collision Velocity Scale" as
// envelopes, "Dynamic Collision Objects" as a checkbox and the shader that
// replaces the class's. It has no life curve.

#include "fwd/particles/ParticleGPUObjectCollisionAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/particles/FwdParticleAffectorSettings.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUObjectCollisionAffectorNode : public FwdBaseNode, public FwdParticleAffectorSettings {
public:
    FwdParticleGPUObjectCollisionAffectorNode();
    ~FwdParticleGPUObjectCollisionAffectorNode() override;

    const char* GetTypeName() const override { return "Object Collision Affector"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::ParticleGPUObjectCollisionAffectorNode& GetAffector() { return m_node; }

private:
    Fwd::ParticleGPUObjectCollisionAffectorNode m_node;
};

} // namespace Tessarine::FwdFX
