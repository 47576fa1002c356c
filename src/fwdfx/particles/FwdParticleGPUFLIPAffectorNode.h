#pragma once
// "Fluid FLIP Affector": the document side of the FLIP fluid affector.
// "Velocity Scale", "Incoming Velocity Scale", "Radius", "Simulation
// Speed", "Depth Spread", "Surface Tension", "Update Frame Rate" and "Blend
// Weight" drive envelopes; the solver and time-step modes, the grid size,
// the 2D axis and the flags are values; "Solver Shader" replaces the 3D
// solver's effect.

#include "fwd/particles/ParticleGPUFlipAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/particles/FwdParticleAffectorSettings.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUFLIPAffectorNode : public FwdBaseNode, public FwdParticleAffectorSettings {
public:
    FwdParticleGPUFLIPAffectorNode();
    ~FwdParticleGPUFLIPAffectorNode() override;

    const char* GetTypeName() const override { return "Fluid FLIP Affector"; }
    bool Activate() override;
    int OnPropertyChanged(FXBase::Property* property) override;
    void Update(FXBase::UpdateContext& context) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::ParticleGPUFlipAffectorNode& GetAffector() { return m_node; }

private:
    void ApplyGridSize();

    int32_t m_gridWidth = 128, m_gridHeight = 128, m_gridDepth = 128;
    FXBase::Resource* m_solverShader = nullptr;
    Fwd::ParticleGPUFlipAffectorNode m_node;
};

} // namespace Tessarine::FwdFX
