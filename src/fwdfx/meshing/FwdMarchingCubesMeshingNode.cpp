#include "fwdfx/meshing/FwdMarchingCubesMeshingNode.h"

#include "fwd/meshing/SurfaceNetBakeRecorder.h"
#include "fwdfx/meshing/FwdMeshingRootNode.h"
#include "fwdfx/meshing/MeshingAnimationBake.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/NodeAction.h"
#include "fxbase/property/Property.h"

#include <vector>

namespace Tessarine::FwdFX {

namespace {

using McRequest = FXBase::PropertyRequest;
const char* const kMcAttributes = "Attributes";
const char* const kMcCollapsing = "Collapsing";
const char* const kMcMaterial = "Material";
const char* const kMcGridNames[3] = {"Grid Width", "Grid Height", "Grid Depth"};

const std::vector<PropertyAnswer>& MarchingCubesAnswers()
{
    static const std::vector<PropertyChoice> grid = {{64, "64"},   {96, "96"},   {128, "128"}, {160, "160"},
                                                     {192, "192"}, {224, "224"}, {256, "256"}};
    static const std::vector<PropertyChoice> noYes = {{0, "No"}, {1, "Yes"}};
    static const std::vector<PropertyAnswer> answers = {
            {"Shader", 0, {}, {kShaderResourceType}},
            {"Marching Cubes Shader", 0, {}, {kShaderResourceType}},
            {"Lighting Shader", 0, {}, {kShaderResourceType}},
            {"Grid Width", McRequest::WIDGET_DROPDOWN, grid, {}},
            {"Grid Height", McRequest::WIDGET_DROPDOWN, grid, {}},
            {"Grid Depth", McRequest::WIDGET_DROPDOWN, grid, {}},
            {"Mesh Generation Method",
             McRequest::WIDGET_DROPDOWN,
             {{0, "Marching Cubes"}, {1, "Surface Nets"}, {2, "Sparse Octree Surface Nets"}},
             {}},
            {"Optimise Field Generation", McRequest::WIDGET_CHECKBOX, {}, {}},
            {"Tessellation Enabled", McRequest::WIDGET_DROPDOWN, noYes, {}},
            {"Colours Enabled", McRequest::WIDGET_DROPDOWN, noYes, {}},
    };
    return answers;
}

} // namespace

FwdMarchingCubesMeshingNode::FwdMarchingCubesMeshingNode()
{
    AddResourceProperty(kMcAttributes, "Shader", "0", &m_shader);
    AddResourceProperty(kMcAttributes, "Marching Cubes Shader", "0", &m_marchingCubesShader);
    AddResourceProperty(kMcAttributes, "Lighting Shader", "0", &m_lightingShader);
    AddIntProperty(kMcAttributes, "Grid Width", "128", &m_gridWidth);
    AddIntProperty(kMcAttributes, "Grid Height", "128", &m_gridHeight);
    AddIntProperty(kMcAttributes, "Grid Depth", "128", &m_gridDepth);
    AddFloatProperty(kMcAttributes, "Smoothing Iterations", "0", &m_smoothingIterations);
    AddFloatProperty(kMcAttributes, "Normal Smoothing", "1", &m_normalSmoothing);
    AddIntProperty(kMcAttributes, "Subdivision Iterations", "0", &m_subdivisionIterations);
    AddIntProperty(kMcAttributes, "Mesh Generation Method", "0", &m_meshGenerationMethod);
    AddIntProperty(kMcAttributes, "Optimise Field Generation", "1", &m_optimiseFieldGeneration);
    AddFloatProperty(kMcAttributes, "Relax Iterations", "0", &m_relaxIterations);
    AddFloatProperty(kMcAttributes, "Previous Frame Feedback", "0", &m_previousFrameFeedback);
    AddFloatProperty(kMcAttributes, "Visible", "1.0", &m_visible);
    AddIntProperty(kMcAttributes, "Tessellation Enabled", "0", &m_tessellationEnabled);
    AddFloatProperty(kMcAttributes, "Max Tessellation Factor", "1", &m_maxTessellationFactor);
    AddFloatProperty(kMcCollapsing, "Collapse Edge Iterations", "0", &m_collapseEdgeIterations);
    AddFloatProperty(kMcCollapsing, "Max Collapse Edge Length", "1", &m_maxCollapseEdgeLength);
    AddFloatProperty(kMcCollapsing, "Collapse Weight Noise Scale", "20", &m_collapseWeightNoiseScale);
    m_material.AddProperties(this, kMcMaterial, nullptr, nullptr);
    AddIntProperty(kMcMaterial, "Colours Enabled", "0", &m_coloursEnabled);
    SetNodeShape(kMeshingRootNodeShape);
    NameAfterType("Marching Cubes Meshing");
}

void FwdMarchingCubesMeshingNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::MarchingCubesMeshingNode& node = ApplyTarget(target);
    // A shader resource whose shader failed to load leaves the class shader.
    node.SetDocumentShader(ShaderResource::GetShaderOf(m_shader));
    node.SetMesherShader(ShaderResource::GetShaderOf(m_marchingCubesShader));
    node.SetLightingShader(ShaderResource::GetShaderOf(m_lightingShader));
    MaterialParametersTarget material(node.m_material);
    m_material.UpdateEnvelopes(this, &material);
    BindEnvelope(kMcAttributes, "Smoothing Iterations", 0, &node.m_smoothingIterations);
    BindEnvelope(kMcAttributes, "Normal Smoothing", 0, &node.m_normalSmoothing);
    BindEnvelope(kMcAttributes, "Relax Iterations", 0, &node.m_relaxIterations);
    BindEnvelope(kMcAttributes, "Previous Frame Feedback", 0, &node.m_previousFrameFeedback);
    BindEnvelope(kMcAttributes, "Visible", 0, &node.m_visible);
    BindEnvelope(kMcAttributes, "Max Tessellation Factor", 0, &node.m_maxTessellationFactor);
    BindEnvelope(kMcCollapsing, "Max Collapse Edge Length", 0, &node.m_maxCollapseEdgeLength);
    BindEnvelope(kMcCollapsing, "Collapse Weight Noise Scale", 0, &node.m_collapseWeightingNoiseScale);
    BindEnvelope(kMcCollapsing, "Collapse Edge Iterations", 0, &node.m_collapseEdgeIterations);
    node.m_optimiseFieldGeneration = m_optimiseFieldGeneration;
    node.m_coloursEnabled = m_coloursEnabled;
    // Dispatches, the octree and the bake's coordinates hold 16..256 cells,
    // and the grid's volumes and buffers stay within a node's budget.
    const MeshingGridSides grid = MeshingGrid(*this, kMcGridNames, {m_gridWidth, m_gridHeight, m_gridDepth});
    node.m_gridWidth = grid.m_width;
    node.m_gridHeight = grid.m_height;
    node.m_gridDepth = grid.m_depth;
    node.m_subdivisionIterations = m_subdivisionIterations;
    node.SetMeshGenerationMethod(m_meshGenerationMethod);
    node.m_tessellationEnabled = m_tessellationEnabled;
}

bool FwdMarchingCubesMeshingNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (m_material.DescribeProperty(request)) return true;
    return AnswerFromTable(request, MarchingCubesAnswers()) || FwdBaseNode::DescribeProperty(request);
}

int FwdMarchingCubesMeshingNode::OnPropertyChanged(FXBase::Property* property)
{
    m_material.OnPropertyChanged(property);
    return FwdBaseNode::OnPropertyChanged(property);
}

void FwdMarchingCubesMeshingNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE) m_node.ReleaseFrameResources();
    FwdBaseNode::OnEvent(event);
}

void FwdMarchingCubesMeshingNode::ListActions(std::vector<FXBase::NodeAction>& actions)
{
    ListMeshingBakeAction(actions);
}

void FwdMarchingCubesMeshingNode::RunAction(const std::string& name, void* ownerWindow)
{
    if (name == kMeshingBakeAction) BakeMeshingAnimation(ownerWindow);
}

bool FwdMarchingCubesMeshingNode::BakeMeshingAnimation(void* ownerWindow)
{
    return FwdFX::BakeMeshingAnimation(
            *this, [this](Fwd::SurfaceNetBakeRecorder& recorder) { m_node.RecordBakeFrame(recorder); }, ownerWindow);
}

} // namespace Tessarine::FwdFX
