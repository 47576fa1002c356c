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

class FwdParticleGPUFLIPAffectorNode : public FwdBaseNode {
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

    int32_t m_solverMode = 0;
    float m_velocityScale = 1.0f;
    float m_incomingVelocityScale = 1.0f;
    float m_radius = 10.0f;
    float m_simulationSpeed = 1.0f;
    float m_depthSpread = 1.0f;
    float m_surfaceTension = 0.0f;
    int32_t m_gridWidth = 128, m_gridHeight = 128, m_gridDepth = 128;
    int32_t m_use3DSolver = 1;
    int32_t m_axis2D = 2;
    int32_t m_visualiseSolver = 0;
    int32_t m_fixedSolverRate = 0;
    float m_blendWeight = 1.0f;
    int32_t m_timeStepMode = 0;
    float m_updateFrameRate = 60.0f;
    int32_t m_numSteps = 1;
    FXBase::Resource* m_solverShader = nullptr;
    FwdParticleAffectorSettings m_settings;
    Fwd::ParticleGPUFlipAffectorNode m_node;
};

} // namespace Tessarine::FwdFX
