/*
 * Moves the document's values for the meshing root into its run-time node, m_node. ApplyOwn hands
 * over the kept values that need converting first: shaders, grid sides and generation method.
 * Material properties, their changes and their envelopes go through m_material, while the bake
 * action has m_node record frames through a callback.
 */
#include "fwdfx/meshing/FwdMarchingCubesMeshingNode.h"

#include "fwd/meshing/SurfaceNetBakeRecorder.h"
#include "fwdfx/meshing/MeshingAnimationBake.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/NodeAction.h"
#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

FwdMarchingCubesMeshingNode::FwdMarchingCubesMeshingNode()
{
    // Both calls add to the "Material" group, so swapping them would put the colour switch ahead
    // of the material's properties.
    m_material.AddProperties(this, kMaterial, nullptr, nullptr);
    FXBase::AddPropertyRows(*this, kColourRows, m_node);
}

void FwdMarchingCubesMeshingNode::ApplyOwn(N& node)
{
    // A shader resource whose shader failed to load leaves the class shader.
    node.SetDocumentShader(ShaderResource::GetShaderOf(m_shader));
    node.SetMesherShader(ShaderResource::GetShaderOf(m_marchingCubesShader));
    node.SetLightingShader(ShaderResource::GetShaderOf(m_lightingShader));
    MaterialParametersTarget material(node.m_material);
    m_material.UpdateEnvelopes(this, &material);
    // Dispatches, the octree and the bake's coordinates hold 16..256 cells,
    // and the grid's volumes and buffers stay within a node's budget.
    const MeshingGridSides grid = MeshingGrid(*this, kGridNames, {m_gridWidth, m_gridHeight, m_gridDepth});
    node.m_gridWidth = grid.m_width;
    node.m_gridHeight = grid.m_height;
    node.m_gridDepth = grid.m_depth;
    node.SetMeshGenerationMethod(m_meshGenerationMethod);
}

bool FwdMarchingCubesMeshingNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The material is asked first; a request it answers never reaches the rows.
    return m_material.DescribeProperty(request) || MeshingTypeOf::DescribeProperty(request);
}

int FwdMarchingCubesMeshingNode::OnPropertyChanged(FXBase::Property* property)
{
    // The material's own result is dropped; the caller gets the base's.
    m_material.OnPropertyChanged(property);
    return FwdBaseNode::OnPropertyChanged(property);
}

void FwdMarchingCubesMeshingNode::ListActions(std::vector<FXBase::NodeAction>& actions)
{
    ListMeshingBakeAction(actions);
}

void FwdMarchingCubesMeshingNode::RunAction(const std::string& name, void* ownerWindow)
{
    // Other names are ignored, and a cancelled or failed bake goes unreported here.
    if (name == kMeshingBakeAction) BakeMeshingAnimation(ownerWindow);
}

bool FwdMarchingCubesMeshingNode::BakeMeshingAnimation(void* ownerWindow)
{
    // The namespace is needed: unqualified, the name would find this member instead of the free
    // function.
    return FwdFX::BakeMeshingAnimation(
            *this, [this](Fwd::SurfaceNetBakeRecorder& recorder) { m_node.RecordBakeFrame(recorder); }, ownerWindow);
}

} // namespace Tessarine::FwdFX
