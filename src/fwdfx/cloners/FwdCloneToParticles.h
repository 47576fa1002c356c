#pragma once
// "Clone To Particles": clones of the children that follow the living
// particles of the particle system (or emitter) linked to "Particle Node".
// The node type pushes its values into its run-time cloner.

#include "fwd/cloners/CloneToParticlesNode.h"
#include "fwdfx/cloners/FwdSourceCloner.h"

namespace Tessarine::FwdFX {

class FwdCloneToParticles : public FwdSourceCloner {
public:
    FwdCloneToParticles();
    ~FwdCloneToParticles() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Clone To Particles"; }

    Fwd::CloneToParticlesNode& GetClonerNode() { return m_node; }

private:
    float m_numClones = 5.0f;
    int32_t m_rotationAffectsClones = 1;
    int32_t m_scaleAffectsClones = 1;
    float m_cloneScale = 1.0f;
    float m_sizeRandomness = 0.0f;
    float m_luminanceRandomness = 0.0f;
    float m_rotationStiffness = 0.1f;
    int32_t m_rotationMode = 0;
    float m_rotationRate = 1.0f;
    float m_rotationRateRandomness = 0.3f;
    float m_scaleStiffness = 0.1f;
    float m_minAge = 0.0f;
    float m_maxAge = 1.0f;
    Fwd::CloneToParticlesNode m_node;
};

} // namespace Tessarine::FwdFX
