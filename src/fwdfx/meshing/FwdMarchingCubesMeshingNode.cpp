#include "fwdfx/meshing/FwdMarchingCubesMeshingNode.h"

#include "fwd/meshing/SurfaceNetBakeRecorder.h"
#include "fwdfx/meshing/FwdMeshingRootNode.h"
#include "fwdfx/meshing/MeshingAnimationBake.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/NodeAction.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

namespace {

using McRequest = FXBase::PropertyRequest;
constexpr const char* kMcAttributes = "Attributes";
constexpr const char* kMcCollapsing = "Collapsing";
constexpr const char* kMcMaterial = "Material";
constexpr const char* kMcGridNames[3] = {"Grid Width", "Grid Height", "Grid Depth"};
constexpr PropertyChoice kMcGridSizes[] = {{64, "64"},   {96, "96"},   {128, "128"}, {160, "160"},
                                           {192, "192"}, {224, "224"}, {256, "256"}};

} // namespace

FwdMarchingCubesMeshingNode::FwdMarchingCubesMeshingNode()
{
    using N = Fwd::MarchingCubesMeshingNode;
    using T = FwdMarchingCubesMeshingNode;
    using Row = FXBase::PropertyRow<N, T>;
    static constexpr PropertyChoice kMethods[] = {
            {0, "Marching Cubes"}, {1, "Surface Nets"}, {2, "Sparse Octree Surface Nets"}};
    static const Row kRows[] = {
            Row{kMcAttributes, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
            Row{kMcAttributes, "Marching Cubes Shader", "0"}
                    .Keeps(&T::m_marchingCubesShader)
                    .Accepts(kShaderResourceTypes),
            Row{kMcAttributes, "Lighting Shader", "0"}.Keeps(&T::m_lightingShader).Accepts(kShaderResourceTypes),
            Row{kMcAttributes, kMcGridNames[0], "128"}.Keeps(&T::m_gridWidth).NumberedChoices(kMcGridSizes),
            Row{kMcAttributes, kMcGridNames[1], "128"}.Keeps(&T::m_gridHeight).NumberedChoices(kMcGridSizes),
            Row{kMcAttributes, kMcGridNames[2], "128"}.Keeps(&T::m_gridDepth).NumberedChoices(kMcGridSizes),
            Row::Of(kMcAttributes, Fwd::kMarchingCubesMeshingNodeParameters, &N::m_smoothingIterations),
            Row::Of(kMcAttributes, Fwd::kMarchingCubesMeshingNodeParameters, &N::m_normalSmoothing),
            Row{kMcAttributes, "Subdivision Iterations", "0"}.Copies(&N::m_subdivisionIterations),
            Row{kMcAttributes, "Mesh Generation Method", "0"}
                    .Keeps(&T::m_meshGenerationMethod)
                    .NumberedChoices(kMethods),
            Row{kMcAttributes, "Optimise Field Generation", "1"}
                    .Copies(&N::m_optimiseFieldGeneration)
                    .Widget(McRequest::WIDGET_CHECKBOX),
            Row::Of(kMcAttributes, Fwd::kMarchingCubesMeshingNodeParameters, &N::m_relaxIterations),
            Row::Of(kMcAttributes, Fwd::kMarchingCubesMeshingNodeParameters, &N::m_previousFrameFeedback),
            Row::Of(kMcAttributes, Fwd::kMarchingCubesMeshingNodeParameters, &N::m_visible),
            Row{kMcAttributes, "Tessellation Enabled", "0"}
                    .Copies(&N::m_tessellationEnabled)
                    .NumberedChoices(kNoYesChoices),
            Row::Of(kMcAttributes, Fwd::kMarchingCubesMeshingNodeParameters, &N::m_maxTessellationFactor),
            Row::Of(kMcCollapsing, Fwd::kMarchingCubesMeshingNodeParameters, &N::m_collapseEdgeIterations),
            Row::Of(kMcCollapsing, Fwd::kMarchingCubesMeshingNodeParameters, &N::m_maxCollapseEdgeLength).Default("1"),
            Row::Of(kMcCollapsing, Fwd::kMarchingCubesMeshingNodeParameters, &N::m_collapseWeightingNoiseScale)
                    .Named("Collapse Weight Noise Scale")
                    .Default("20"),
    };
    // The material's properties come between, built by its group.
    static constexpr Row kColourRows[] = {
            Row{kMcMaterial, "Colours Enabled", "0"}.Copies(&N::m_coloursEnabled).NumberedChoices(kNoYesChoices),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    m_material.AddProperties(this, kMcMaterial, nullptr, nullptr);
    FXBase::AddPropertyRows(*this, kColourRows, m_node);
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
    // Dispatches, the octree and the bake's coordinates hold 16..256 cells,
    // and the grid's volumes and buffers stay within a node's budget.
    const MeshingGridSides grid = MeshingGrid(*this, kMcGridNames, {m_gridWidth, m_gridHeight, m_gridDepth});
    node.m_gridWidth = grid.m_width;
    node.m_gridHeight = grid.m_height;
    node.m_gridDepth = grid.m_depth;
    node.SetMeshGenerationMethod(m_meshGenerationMethod);
}

bool FwdMarchingCubesMeshingNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_material.DescribeProperty(request) || FwdBaseNode::DescribeProperty(request);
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
