#include "fwdfx/particles/FwdParticleGPUFLIPAffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

#include <algorithm>
#include <string>

namespace Tessarine::FwdFX {

namespace {

const char* const kFlipAttributes = "Attributes";
const char* const kFlipUpdate = "Update";

// A negative size in a document asks for the smallest grid.
uint32_t FlipRequestedSize(int32_t value) { return uint32_t(std::max(value, 0)); }

const std::vector<PropertyAnswer>& FlipAnswers()
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyChoice> kPlaneSizes = {{64, "64"},   {128, "128"},   {256, "256"},
                                                            {512, "512"}, {1024, "1024"}, {2048, "2048"}};
    static const std::vector<PropertyAnswer> answers = {
        {"Solver Mode", Request::WIDGET_DROPDOWN, {{0, "PIC"}, {1, "FLIP"}}, {}},
        {"Grid Width", Request::WIDGET_DROPDOWN, kPlaneSizes, {}},
        {"Grid Height", Request::WIDGET_DROPDOWN, kPlaneSizes, {}},
        {"Grid Depth",
         Request::WIDGET_DROPDOWN,
         {{1, "1"}, {4, "4"}, {8, "8"}, {16, "16"}, {32, "32"}, {64, "64"}, {128, "128"}, {256, "256"}},
         {}},
        {"2D Axis", Request::WIDGET_DROPDOWN, {{0, "YZ"}, {1, "XZ"}, {2, "XY"}}, {}},
        {"Time Step Mode", Request::WIDGET_DROPDOWN, {{0, "Running (Normal)"}, {1, "Fixed"}, {2, "Adaptive"}}, {}},
        {"Use 3D Solver", Request::WIDGET_CHECKBOX, {}, {}},
        {"Visualise Solver", Request::WIDGET_CHECKBOX, {}, {}},
        {"Fixed Solver Update Framerate", Request::WIDGET_CHECKBOX, {}, {}},
        {"Solver Shader", 0, {}, {kShaderResourceType}},
    };
    return answers;
}

} // namespace

FwdParticleGPUFLIPAffectorNode::FwdParticleGPUFLIPAffectorNode() : FwdBaseNode("Fluid FLIP Affector")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    AddIntProperty(kFlipAttributes, "Solver Mode", "0", &m_solverMode);
    AddFloatProperty(kFlipAttributes, "Velocity Scale", "1.0", &m_velocityScale);
    AddFloatProperty(kFlipAttributes, "Incoming Velocity Scale", "1.0", &m_incomingVelocityScale);
    AddFloatProperty(kFlipAttributes, "Radius", "10.0", &m_radius);
    AddFloatProperty(kFlipAttributes, "Simulation Speed", "1", &m_simulationSpeed);
    AddFloatProperty(kFlipAttributes, "Depth Spread", "1", &m_depthSpread);
    AddFloatProperty(kFlipAttributes, "Surface Tension", "0", &m_surfaceTension);
    m_settings.AddLifeEffectProperty(*this);
    AddIntProperty(kFlipAttributes, "Grid Width", "128", &m_gridWidth);
    AddIntProperty(kFlipAttributes, "Grid Height", "128", &m_gridHeight);
    AddIntProperty(kFlipAttributes, "Grid Depth", "128", &m_gridDepth);
    AddIntProperty(kFlipAttributes, "Use 3D Solver", "1", &m_use3DSolver);
    AddIntProperty(kFlipAttributes, "2D Axis", "2", &m_axis2D);
    AddIntProperty(kFlipAttributes, "Visualise Solver", "0", &m_visualiseSolver);
    AddIntProperty(kFlipAttributes, "Fixed Solver Update Framerate", "0", &m_fixedSolverRate);
    AddFloatProperty(kFlipAttributes, "Blend Weight", "1", &m_blendWeight);
    AddIntProperty(kFlipUpdate, "Time Step Mode", "0", &m_timeStepMode);
    AddFloatProperty(kFlipUpdate, "Update Frame Rate", "60", &m_updateFrameRate);
    AddIntProperty(kFlipUpdate, "Num Update Steps", "1", &m_numSteps);
    m_settings.AddShaderProperty(*this);
    AddResourceProperty(kFlipAttributes, "Solver Shader", "0", &m_solverShader);
}

FwdParticleGPUFLIPAffectorNode::~FwdParticleGPUFLIPAffectorNode()
{
    BindSceneNode(nullptr);
}

void FwdParticleGPUFLIPAffectorNode::ApplyGridSize()
{
    m_node.SetGridSize(FlipRequestedSize(m_gridWidth), FlipRequestedSize(m_gridHeight),
                       FlipRequestedSize(m_gridDepth));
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
        if (name == "Grid Width" || name == "Grid Height" || name == "Grid Depth") ApplyGridSize();
    }
    return FwdBaseNode::OnPropertyChanged(property);
}

void FwdParticleGPUFLIPAffectorNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    m_settings.CopyLifeEffect(m_node);
}

void FwdParticleGPUFLIPAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::ParticleGPUFlipAffectorNode& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUFlipAffectorNode>(target, m_node);
    BindEnvelope(kFlipAttributes, "Velocity Scale", 0, &node.m_velocityScale);
    BindEnvelope(kFlipAttributes, "Incoming Velocity Scale", 0, &node.m_incomingVelocityScale);
    BindEnvelope(kFlipAttributes, "Radius", 0, &node.m_radius);
    BindEnvelope(kFlipAttributes, "Simulation Speed", 0, &node.m_simulationSpeed);
    BindEnvelope(kFlipAttributes, "Depth Spread", 0, &node.m_depthSpread);
    BindEnvelope(kFlipAttributes, "Surface Tension", 0, &node.m_surfaceTension);
    BindEnvelope(kFlipUpdate, "Update Frame Rate", 0, &node.m_updateFrameRate);
    BindEnvelope(kFlipAttributes, "Blend Weight", 0, &node.m_blendWeight);
    node.m_solverMode = m_solverMode;
    node.m_timeStepMode = m_timeStepMode;
    node.m_numSteps = m_numSteps;
    node.m_use3DSolver = m_use3DSolver != 0;
    node.m_visualiseSolver = m_visualiseSolver != 0;
    node.m_fixedSolverRate = m_fixedSolverRate != 0;
    node.m_currentShader = m_settings.GetShader();
    node.m_solver3D.m_shaderInUse = ShaderResource::GetShaderOf(m_solverShader);
    node.m_axis2D = m_axis2D;
}

bool FwdParticleGPUFLIPAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_settings.Describe(request, FlipAnswers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
