#pragma once
// "Object Collision Affector": the document side of the object collision
// affector: "Particle Collision Radius" and "Collision Velocity Scale" as
// envelopes, "Dynamic Collision Objects" as a checkbox and the shader that
// replaces the class's. It has no life curve.

#include "fwd/particles/ParticleGPUObjectCollisionAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/particles/FwdParticleAffectorSettings.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUObjectCollisionAffectorNode : public FwdBaseNode {
public:
    FwdParticleGPUObjectCollisionAffectorNode();
    ~FwdParticleGPUObjectCollisionAffectorNode() override;

    const char* GetTypeName() const override { return "Object Collision Affector"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::ParticleGPUObjectCollisionAffectorNode& GetAffector() { return m_node; }

private:
    float m_radius = 0.01f;
    float m_collisionVelocityScale = 1.0f;
    int32_t m_dynamic = 1;
    FwdParticleAffectorSettings m_settings;
    Fwd::ParticleGPUObjectCollisionAffectorNode m_node;
};

} // namespace Tessarine::FwdFX
