/*
 * Joins three sources of properties on one mesh-building root: the declared rows, a material group
 * and the baked shader. Applying pushes shader, material and grid into the run-time node, while
 * updates and property changes also reach the baked shader through the node's generator.
 */
#include "fwdfx/meshing/FwdMeshingMeshGeneratorNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

FwdMeshingMeshGeneratorNode::FwdMeshingMeshGeneratorNode()
{
    m_material.AddProperties(this, kMaterial, nullptr, nullptr);
    m_bakedShader.AddProperty();
}

void FwdMeshingMeshGeneratorNode::ApplyOwn(N& node)
{
    // A shader resource whose shader failed to load leaves the class shader.
    node.SetDocumentShader(ShaderResource::GetShaderOf(m_generatorShader));
    MaterialParametersTarget material(node.m_material);
    m_material.UpdateEnvelopes(this, &material);
    // The kept sides are in voxels, the node's in blocks of 16: the default 256 becomes 16 blocks.
    node.m_gridWidth = N::BlocksForResolution(m_gridWidth);
    node.m_gridHeight = N::BlocksForResolution(m_gridHeight);
    node.m_gridDepth = N::BlocksForResolution(m_gridDepth);
}

void FwdMeshingMeshGeneratorNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    // Follows the base's update, so the baked shader sees the generator as that update left it.
    m_bakedShader.Update(m_node.GetGenerator());
}

bool FwdMeshingMeshGeneratorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The material answers first; the rows are asked only when it returns false.
    return m_material.DescribeProperty(request) || MeshingTypeOf::DescribeProperty(request);
}

int FwdMeshingMeshGeneratorNode::OnPropertyChanged(FXBase::Property* property)
{
    m_bakedShader.OnPropertyChanged(property, m_node.GetGenerator());
    m_material.OnPropertyChanged(property);
    return FwdBaseNode::OnPropertyChanged(property);
}

} // namespace Tessarine::FwdFX
