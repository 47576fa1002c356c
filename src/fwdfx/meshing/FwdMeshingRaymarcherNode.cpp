/*
 * Carries the document's three shaders, its material and its grid to the run-time raymarcher. The
 * material group takes part in three steps: the constructor adds its properties, ApplyOwn
 * evaluates them, and the two property methods consult it before the base.
 */
#include "fwdfx/meshing/FwdMeshingRaymarcherNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

FwdMeshingRaymarcherNode::FwdMeshingRaymarcherNode()
{
    // These two calls fix the property order: the material's properties first, then the colour
    // switch in the same group.
    m_material.AddProperties(this, kMaterial, nullptr, nullptr);
    FXBase::AddPropertyRows(*this, kColourRows, m_node);
}

void FwdMeshingRaymarcherNode::ApplyOwn(N& node)
{
    // A shader resource whose shader failed to load leaves the class shader.
    node.SetDocumentShader(ShaderResource::GetShaderOf(m_shader));
    node.SetMarchingCubesShader(ShaderResource::GetShaderOf(m_marchingCubesShader));
    node.SetLightingShader(ShaderResource::GetShaderOf(m_lightingShader));
    MaterialParametersTarget material(node.m_material);
    // The target is a local, so it serves this one call and is built anew at each apply.
    m_material.UpdateEnvelopes(this, &material);
    // The modelling nodes allocate their volumes at the grid's size.
    const MeshingGridSides grid = MeshingGrid(*this, kGridNames, {m_gridWidth, m_gridHeight, m_gridDepth});
    node.m_gridWidth = grid.m_width;
    node.m_gridHeight = grid.m_height;
    node.m_gridDepth = grid.m_depth;
}

bool FwdMeshingRaymarcherNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_material.DescribeProperty(request) || MeshingTypeOf::DescribeProperty(request);
}

int FwdMeshingRaymarcherNode::OnPropertyChanged(FXBase::Property* property)
{
    m_material.OnPropertyChanged(property);
    return FwdBaseNode::OnPropertyChanged(property);
}

} // namespace Tessarine::FwdFX
