#include "fwdfx/meshing/FwdMeshingRaymarcherNode.h"

#include "fwdfx/meshing/FwdMeshingRootNode.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/property/Property.h"
namespace Tessarine::FwdFX {

namespace {

constexpr const char* kRaymarcherAttributes = "Attributes";
constexpr const char* kRaymarcherMaterial = "Material";
constexpr const char* kRaymarcherGridNames[3] = {"Grid Width", "Grid Height", "Grid Depth"};

} // namespace

FwdMeshingRaymarcherNode::FwdMeshingRaymarcherNode()
{
    using N = Fwd::MeshingRaymarcherNode;
    using T = FwdMeshingRaymarcherNode;
    using Row = FXBase::PropertyRow<N, T>;
    constexpr const char* kGroup = kRaymarcherAttributes;
    static constexpr PropertyChoice kGridSizes[] = {{64, "64"}, {128, "128"}, {256, "256"}};
    static const Row kRows[] = {
            Row{kGroup, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
            Row{kGroup, "Marching Cubes Shader", "0"}.Keeps(&T::m_marchingCubesShader).Accepts(kShaderResourceTypes),
            Row{kGroup, "Lighting Shader", "0"}.Keeps(&T::m_lightingShader).Accepts(kShaderResourceTypes),
            Row{kGroup, kRaymarcherGridNames[0], "128"}.Keeps(&T::m_gridWidth).NumberedChoices(kGridSizes),
            Row{kGroup, kRaymarcherGridNames[1], "128"}.Keeps(&T::m_gridHeight).NumberedChoices(kGridSizes),
            Row{kGroup, kRaymarcherGridNames[2], "128"}.Keeps(&T::m_gridDepth).NumberedChoices(kGridSizes),
            Row::Of(kGroup, Fwd::kMeshingRaymarcherNodeParameters, &N::m_previousFrameFeedback),
            Row::Of(kGroup, Fwd::kMeshingRaymarcherNodeParameters, &N::m_visible),
    };
    // The material's properties come between, built by its group.
    static constexpr Row kColourRows[] = {
            Row{kRaymarcherMaterial, "Colours Enabled", "0"}.Copies(&N::m_coloursEnabled).NumberedChoices(kNoYesChoices),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    m_material.AddProperties(this, kRaymarcherMaterial, nullptr, nullptr);
    FXBase::AddPropertyRows(*this, kColourRows, m_node);
    NameAfterType();
}

void FwdMeshingRaymarcherNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::MeshingRaymarcherNode& node = ApplyTarget(target);
    // A shader resource whose shader failed to load leaves the class shader.
    node.SetDocumentShader(ShaderResource::GetShaderOf(m_shader));
    node.SetMarchingCubesShader(ShaderResource::GetShaderOf(m_marchingCubesShader));
    node.SetLightingShader(ShaderResource::GetShaderOf(m_lightingShader));
    MaterialParametersTarget material(node.m_material);
    m_material.UpdateEnvelopes(this, &material);
    // The modelling nodes allocate their volumes at the grid's size.
    const MeshingGridSides grid = MeshingGrid(*this, kRaymarcherGridNames, {m_gridWidth, m_gridHeight, m_gridDepth});
    node.m_gridWidth = grid.m_width;
    node.m_gridHeight = grid.m_height;
    node.m_gridDepth = grid.m_depth;
}

bool FwdMeshingRaymarcherNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_material.DescribeProperty(request) || FwdBaseNode::DescribeProperty(request);
}

int FwdMeshingRaymarcherNode::OnPropertyChanged(FXBase::Property* property)
{
    m_material.OnPropertyChanged(property);
    return FwdBaseNode::OnPropertyChanged(property);
}

void FwdMeshingRaymarcherNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE) m_node.ReleaseFrameResources();
    FwdBaseNode::OnEvent(event);
}

} // namespace Tessarine::FwdFX
