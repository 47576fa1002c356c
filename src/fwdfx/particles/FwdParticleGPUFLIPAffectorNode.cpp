#include "fwdfx/particles/FwdParticleGPUFLIPAffectorNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

#include <algorithm>
#include <string>

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kFlipUpdate = "Update";
constexpr const char* kGridWidth = "Grid Width";
constexpr const char* kGridHeight = "Grid Height";
constexpr const char* kGridDepth = "Grid Depth";

// A negative size in a document asks for the smallest grid.
uint32_t FlipRequestedSize(int32_t value) { return uint32_t(std::max(value, 0)); }

constexpr FXBase::PropertyChoice kSolverModes[] = {{0, "PIC"}, {1, "FLIP"}};
constexpr FXBase::PropertyChoice kPlaneSizes[] = {{64, "64"},   {128, "128"},   {256, "256"},
                                                  {512, "512"}, {1024, "1024"}, {2048, "2048"}};
constexpr FXBase::PropertyChoice kDepthSizes[] = {{1, "1"},   {4, "4"},   {8, "8"},     {16, "16"},
                                                  {32, "32"}, {64, "64"}, {128, "128"}, {256, "256"}};
constexpr FXBase::PropertyChoice kAxes2D[] = {{0, "YZ"}, {1, "XZ"}, {2, "XY"}};
constexpr FXBase::PropertyChoice kTimeStepModes[] = {{0, "Running (Normal)"}, {1, "Fixed"}, {2, "Adaptive"}};
using FlipRow = FXBase::PropertyRow<Fwd::ParticleGPUFlipAffectorNode, FwdParticleGPUFLIPAffectorNode>;

} // namespace

FwdParticleGPUFLIPAffectorNode::FwdParticleGPUFLIPAffectorNode() : FwdBaseNode("Fluid FLIP Affector")
{
    BindSceneNode(&m_node);
    SetColour(kNodeColour);
    using N = Fwd::ParticleGPUFlipAffectorNode;
    using T = FwdParticleGPUFLIPAffectorNode;
    constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    static const FlipRow kRows[] = {
            FlipRow{kAttributes, "Solver Mode", "0"}.Copies(&N::m_solverMode).NumberedChoices(kSolverModes),
            FlipRow::Of(kAttributes, Fwd::kParticleGPUFlipAffectorNodeParameters, &N::m_velocityScale).Default("1.0"),
            FlipRow::Of(kAttributes, Fwd::kParticleGPUFlipAffectorNodeParameters, &N::m_incomingVelocityScale)
                    .Default("1.0"),
            FlipRow::Of(kAttributes, Fwd::kParticleGPUFlipAffectorNodeParameters, &N::m_radius).Default("10.0"),
            FlipRow::Of(kAttributes, Fwd::kParticleGPUFlipAffectorNodeParameters, &N::m_simulationSpeed),
            FlipRow::Of(kAttributes, Fwd::kParticleGPUFlipAffectorNodeParameters, &N::m_depthSpread),
            FlipRow::Of(kAttributes, Fwd::kParticleGPUFlipAffectorNodeParameters, &N::m_surfaceTension),
            LifeEffectRow<FlipRow>(),
            FlipRow{kAttributes, kGridWidth, "128"}.Keeps(&T::m_gridWidth).NumberedChoices(kPlaneSizes),
            FlipRow{kAttributes, kGridHeight, "128"}.Keeps(&T::m_gridHeight).NumberedChoices(kPlaneSizes),
            FlipRow{kAttributes, kGridDepth, "128"}.Keeps(&T::m_gridDepth).NumberedChoices(kDepthSizes),
            FlipRow{kAttributes, "Use 3D Solver", "1"}.Copies(&N::m_use3DSolver).Widget(kCheckBox),
            FlipRow{kAttributes, "2D Axis", "2"}.Copies(&N::m_axis2D).NumberedChoices(kAxes2D),
            FlipRow{kAttributes, "Visualise Solver", "0"}.Copies(&N::m_visualiseSolver).Widget(kCheckBox),
            FlipRow{kAttributes, "Fixed Solver Update Framerate", "0"}.Copies(&N::m_fixedSolverRate).Widget(kCheckBox),
            FlipRow::Of(kAttributes, Fwd::kParticleGPUFlipAffectorNodeParameters, &N::m_blendWeight),
            FlipRow{kFlipUpdate, "Time Step Mode", "0"}.Copies(&N::m_timeStepMode).NumberedChoices(kTimeStepModes),
            FlipRow::Of(kFlipUpdate, Fwd::kParticleGPUFlipAffectorNodeParameters, &N::m_updateFrameRate),
            FlipRow{kFlipUpdate, "Num Update Steps", "1"}.Copies(&N::m_numSteps),
            ShaderRow<FlipRow>(),
            FlipRow{kAttributes, "Solver Shader", "0"}.Keeps(&T::m_solverShader).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdParticleGPUFLIPAffectorNode::~FwdParticleGPUFLIPAffectorNode() { BindSceneNode(nullptr); }

void FwdParticleGPUFLIPAffectorNode::ApplyGridSize()
{
    m_node.SetGridSize(FlipRequestedSize(m_gridWidth), FlipRequestedSize(m_gridHeight), FlipRequestedSize(m_gridDepth));
}

bool FwdParticleGPUFLIPAffectorNode::Activate()
{
    ApplyGridSize();
    return FwdBaseNode::Activate();
}

int FwdParticleGPUFLIPAffectorNode::OnPropertyChanged(FXBase::Property* property)
{
    if (property) {
        const std::string& name = property->GetName();
        if (name == kGridWidth || name == kGridHeight || name == kGridDepth) ApplyGridSize();
    }
    return FwdBaseNode::OnPropertyChanged(property);
}

void FwdParticleGPUFLIPAffectorNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    CopyLifeEffect(m_node);
}

void FwdParticleGPUFLIPAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::ParticleGPUFlipAffectorNode& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUFlipAffectorNode>(target, m_node);
    node.m_currentShader = GetShader();
    node.m_solver3D.m_shaderInUse = ShaderResource::GetShaderOf(m_solverShader);
}

bool FwdParticleGPUFLIPAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return Describe(request, {}) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
