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
    const char* GetTypeName() const override { return "Clone To Particles"; }

    Fwd::CloneToParticlesNode& GetClonerNode() { return m_node; }

private:
    Fwd::CloneToParticlesNode m_node;
};

} // namespace Tessarine::FwdFX
