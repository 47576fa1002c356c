#pragma once
// "Fluid FLIP Affector": the document side of the FLIP fluid affector.
// "Velocity Scale", "Incoming Velocity Scale", "Radius", "Simulation
// Speed", "Depth Spread", "Surface Tension", "Update Frame Rate" and "Blend
// Weight" drive envelopes; the solver and time-step modes, the grid size,
// the 2D axis and the flags are values; "Solver Shader" replaces the 3D
// solver's effect.

#include "fwd/particles/ParticleGPUFlipAffectorNode.h"
#include "fwdfx/particles/FwdParticleAffectorTypeOf.h"
#include "fxbase/application/PropertyRequest.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

struct FlipAffectorValues : FwdParticleAffectorSettings {
    int32_t m_gridWidth = 128, m_gridHeight = 128, m_gridDepth = 128;
    FXBase::Resource* m_solverShader = nullptr;
};

// A class of its own: the solver shader and values it keeps, its own activate, change and apply steps.
class FwdParticleGPUFLIPAffectorNode
    : public ParticleAffectorTypeOf<FwdParticleGPUFLIPAffectorNode, Fwd::ParticleGPUFlipAffectorNode,
                                    FlipAffectorValues> {
public:
    using N = Fwd::ParticleGPUFlipAffectorNode;
    using V = FlipAffectorValues;
    static constexpr const char* kClassId = "3E39E1A4-B756-4f54-B74A-E6ECA8AC5C85";
    static constexpr ParticleAffectorShape kShape{.m_lifeEveryFrame = true, .m_sharedAnswers = true};
    static constexpr const char* kFlipUpdate = "Update";
    static constexpr const char* kGridWidth = "Grid Width";
    static constexpr const char* kGridHeight = "Grid Height";
    static constexpr const char* kGridDepth = "Grid Depth";
    static constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    static constexpr FXBase::PropertyChoice kSolverModes[] = {{0, "PIC"}, {1, "FLIP"}};
    static constexpr FXBase::PropertyChoice kPlaneSizes[] = {{64, "64"},   {128, "128"},   {256, "256"},
                                                             {512, "512"}, {1024, "1024"}, {2048, "2048"}};
    static constexpr FXBase::PropertyChoice kDepthSizes[] = {{1, "1"},   {4, "4"},   {8, "8"},     {16, "16"},
                                                             {32, "32"}, {64, "64"}, {128, "128"}, {256, "256"}};
    static constexpr FXBase::PropertyChoice kAxes2D[] = {{0, "YZ"}, {1, "XZ"}, {2, "XY"}};
    static constexpr FXBase::PropertyChoice kTimeStepModes[] = {{0, "Running (Normal)"}, {1, "Fixed"}, {2, "Adaptive"}};
    static constexpr Row kRows[] = {
            Row{kAttributes, "Solver Mode", "0"}.Copies(&N::m_solverMode).NumberedChoices(kSolverModes),
            Row::Of(kAttributes, Fwd::kParticleGPUFlipAffectorNodeParameters, &N::m_velocityScale),
            Row::Of(kAttributes, Fwd::kParticleGPUFlipAffectorNodeParameters, &N::m_incomingVelocityScale),
            Row::Of(kAttributes, Fwd::kParticleGPUFlipAffectorNodeParameters, &N::m_radius),
            Row::Of(kAttributes, Fwd::kParticleGPUFlipAffectorNodeParameters, &N::m_simulationSpeed),
            Row::Of(kAttributes, Fwd::kParticleGPUFlipAffectorNodeParameters, &N::m_depthSpread),
            Row::Of(kAttributes, Fwd::kParticleGPUFlipAffectorNodeParameters, &N::m_surfaceTension),
            LifeEffectRow<Row>(),
            Row{kAttributes, kGridWidth, "128"}.Keeps(&V::m_gridWidth).NumberedChoices(kPlaneSizes),
            Row{kAttributes, kGridHeight, "128"}.Keeps(&V::m_gridHeight).NumberedChoices(kPlaneSizes),
            Row{kAttributes, kGridDepth, "128"}.Keeps(&V::m_gridDepth).NumberedChoices(kDepthSizes),
            Row{kAttributes, "Use 3D Solver", "1"}.Copies(&N::m_use3DSolver).Widget(kCheckBox),
            Row{kAttributes, "2D Axis", "2"}.Copies(&N::m_axis2D).NumberedChoices(kAxes2D),
            Row{kAttributes, "Visualise Solver", "0"}.Copies(&N::m_visualiseSolver).Widget(kCheckBox),
            Row{kAttributes, "Fixed Solver Update Framerate", "0"}.Copies(&N::m_fixedSolverRate).Widget(kCheckBox),
            Row::Of(kAttributes, Fwd::kParticleGPUFlipAffectorNodeParameters, &N::m_blendWeight),
            Row{kFlipUpdate, "Time Step Mode", "0"}.Copies(&N::m_timeStepMode).NumberedChoices(kTimeStepModes),
            Row::Of(kFlipUpdate, Fwd::kParticleGPUFlipAffectorNodeParameters, &N::m_updateFrameRate),
            Row{kFlipUpdate, "Num Update Steps", "1"}.Copies(&N::m_numSteps),
            ShaderRow<Row>(),
            Row{kAttributes, "Solver Shader", "0"}.Keeps(&V::m_solverShader).Accepts(kShaderResourceTypes),
    };

    bool Activate() override;
    // A change of a grid size resizes the grid.
    int OnPropertyChanged(FXBase::Property* property) override;
    // The solver's own shader after the shared values.
    void ApplyProperties(FXBase::RuntimeNode* target) override;

private:
    void ApplyGridSize();
};

} // namespace Tessarine::FwdFX
