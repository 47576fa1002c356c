#include "fwdfx/meshing/FwdMeshingSimulationNodes.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

const char* const kSimulationGroup = "Attributes";
const char* const kReactionGrid[3] = {"Simulation Grid Width", "Simulation Grid Height", "Simulation Grid Depth"};
const char* const kMeltGrid[3] = {"Grid Width", "Grid Height", "Grid Depth"};

} // namespace

template <class Runtime>
MeshingSimulationNodeType<Runtime>::MeshingSimulationNodeType(const char* const (&gridNames)[3])
    : m_gridNames(gridNames)
{
    this->AddFloatProperty(kSimulationGroup, "Distance Offset", "0", &m_distanceOffset);
    this->AddIntProperty(kSimulationGroup, "CSG Mode", "1", &m_csgMode);
    this->AddIntProperty(kSimulationGroup, "Fill Mode", "0", &m_fillMode);
    this->AddFloatProperty(kSimulationGroup, "Shell Thickness", "0.05", &m_shellThickness);
    for (int axis = 0; axis < 3; ++axis) this->AddIntProperty(kSimulationGroup, gridNames[axis], "128", &m_grid[axis]);
    this->AddFloatProperty(kSimulationGroup, "CSG Blend Weight", "1", &m_csgBlendWeight);
    this->AddFloatProperty(kSimulationGroup, "Material Colour", "1,1,1,1", m_materialColour);
    this->AddStringProperty(kSimulationGroup, "Custom CSG Code", "", &m_customCsgCode);
}

template <class Runtime> void MeshingSimulationNodeType<Runtime>::ApplyShared(Runtime& node)
{
    this->BindEnvelope(kSimulationGroup, "CSG Blend Weight", 0, &node.m_csgBlendWeight);
    this->BindEnvelope(kSimulationGroup, "Distance Offset", 0, &node.m_distanceOffset);
    this->BindEnvelope(kSimulationGroup, "Shell Thickness", 0, &node.m_shellThickness);
    const MeshingGridSides grid = MeshingGrid(*this, m_gridNames, m_grid);
    node.m_gridWidth = decltype(node.m_gridWidth)(grid.m_width);
    node.m_gridHeight = decltype(node.m_gridHeight)(grid.m_height);
    node.m_gridDepth = decltype(node.m_gridDepth)(grid.m_depth);
    node.m_csgMode = m_csgMode;
    node.m_fillMode = m_fillMode;
    node.m_customCsgCode = m_customCsgCode;
    // Null without a compiled shader: the node takes its built-in one.
    node.m_shader.m_inUse = ShaderResource::GetShaderOf(m_sdfShader);
}

template <class Runtime> void MeshingSimulationNodeType<Runtime>::Update(FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    std::copy(m_materialColour, m_materialColour + 4, this->m_node.m_materialColour);
}

template <class Runtime>
std::vector<PropertyAnswer> MeshingSimulationNodeType<Runtime>::Answers(const char* const (&gridNames)[3],
                                                                        std::vector<PropertyChoice> csgModes,
                                                                        std::vector<PropertyAnswer> own)
{
    own.push_back({"CSG Mode", Request::WIDGET_DROPDOWN, std::move(csgModes), {}});
    own.push_back({"Fill Mode", Request::WIDGET_DROPDOWN, MeshingFillModeChoices(), {}});
    own.push_back({"Material Colour", Request::WIDGET_COLOUR, {}, {}});
    own.push_back({"SDF Shader", Request::WIDGET_NONE, {}, {kShaderResourceType}});
    for (const char* grid : gridNames) own.push_back({grid, Request::WIDGET_DROPDOWN, MeshingGridChoices(), {}});
    return own;
}

// --- "Reaction-Diffusion" -------------------------------------------------------

FwdMeshingReactionDiffusionNode::FwdMeshingReactionDiffusionNode() : MeshingSimulationNodeType(kReactionGrid)
{
    AddIntProperty(kSimulationGroup, "Initialisation Seed", "0", &m_seed);
    AddIntProperty(kSimulationGroup, "Smoothen", "0", &m_smoothen);
    AddFloatProperty(kSimulationGroup, "Growth Pattern", "0.0", &m_growthPattern);
    AddResourceProperty(kSimulationGroup, "SDF Shader", "0", &m_sdfShader);
    NameAfterType();
}

void FwdMeshingReactionDiffusionNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::MeshingReactionDiffusionNode& node = ApplyTarget(target);
    BindEnvelope(kSimulationGroup, "Growth Pattern", 0, &node.m_growthPattern);
    ApplyShared(node);
    node.m_initialisationSeed = m_seed;
    node.m_smoothen = m_smoothen;
}

bool FwdMeshingReactionDiffusionNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers =
            Answers(kReactionGrid, MeshingCsgModeChoices({Fwd::kCsgSmoothSubtract}),
                    {{"Smoothen", Request::WIDGET_CHECKBOX, {}, {}}});
    return AnswerFromTable(request, answers) || FwdBaseModifier::DescribeProperty(request);
}

void FwdMeshingReactionDiffusionNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    const int type = event.GetType();
    // Event times are in hundredths of a second.
    if ((type == FXBase::EVENT_TIME && event.GetTime() * 0.01 < 0.001) || type == FXBase::EVENT_OUTOFRANGE ||
        type == FXBase::EVENT_RESETSTATE)
        m_node.ResetSimulation();
    FwdBaseModifier::OnEvent(event);
}

// --- "Melt" ---------------------------------------------------------------------

FwdMeshingMeltNode::FwdMeshingMeltNode() : MeshingSimulationNodeType(kMeltGrid)
{
    AddFloatProperty(kSimulationGroup, "Iterations", "0.0", &m_iterations);
    AddResourceProperty(kSimulationGroup, "SDF Shader", "0", &m_sdfShader);
    NameAfterType();
}

void FwdMeshingMeltNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::MeshingMeltNode& node = ApplyTarget(target);
    BindEnvelope(kSimulationGroup, "Iterations", 0, &node.m_iterations);
    ApplyShared(node);
}

bool FwdMeshingMeltNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers =
            Answers(kMeltGrid, MeshingCsgModeChoices({Fwd::kCsgSmoothSubtract, Fwd::kCsgOffset}), {});
    return AnswerFromTable(request, answers) || FwdBaseModifier::DescribeProperty(request);
}

void FwdMeshingMeltNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    FwdBaseModifier::OnEvent(event);
}

} // namespace Tessarine::FwdFX
