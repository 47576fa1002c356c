/*
 * Implements the layer shared by the volume and voxel roots. The constructor completes the
 * property list, ApplyOwn moves the kept values into the run-time node, and the remaining methods
 * let the baked shader act before or after the base class.
 */
#include "fwdfx/meshing/FwdMeshingVolumeNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/NodeGeneratedResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"

#include <algorithm>

namespace Tessarine::FwdFX {

template <class Self, class Runtime> FwdMeshingVolumeRootType<Self, Runtime>::FwdMeshingVolumeRootType()
{
    // A declaration without kVolumeRootRows drops this call at compile time, so it need not supply
    // an empty table.
    if constexpr (requires { Self::kVolumeRootRows; }) this->DeclareRows(Self::kVolumeRootRows);
    this->DeclareRows(kGridRows);
    m_bakedShader.AddProperty();
    // With the aliases, a document that has "Grid Width" under "Attributes" still finds it in
    // "Field Generation".
    this->AddGroupAlias(kMeshingVolumeFieldGeneration, kMeshingVolumeAttributes);
    this->AddGroupAlias(kMeshingVolumeLighting, kMeshingVolumeAttributes);
}

template <class Self, class Runtime> void FwdMeshingVolumeRootType<Self, Runtime>::ApplyOwn(Runtime& node)
{
    node.SetDocumentShader(ShaderResource::GetShaderOf(this->m_shader));
    // The grid is allocated at the size given: a document's value outside
    // the list is brought within 16..256.
    const MeshingGridSides grid = MeshingGrid(*this, kMeshingVolumeGridNames,
                                              {this->m_gridWidth, this->m_gridHeight, this->m_gridDepth});
    node.m_gridWidth = grid.m_width;
    node.m_gridHeight = grid.m_height;
    node.m_gridDepth = grid.m_depth;
    // Colours are four floats each, so the end pointer lies one past the alpha.
    std::copy(this->m_hemisphereColour0, this->m_hemisphereColour0 + 4, node.m_hemisphereColour0);
    std::copy(this->m_hemisphereColour1, this->m_hemisphereColour1 + 4, node.m_hemisphereColour1);
    std::copy(this->m_voxelColour, this->m_voxelColour + 4, node.m_voxelColour);
}

template <class Self, class Runtime>
bool FwdMeshingVolumeRootType<Self, Runtime>::DescribeProperty(FXBase::PropertyRequest& request)
{
    // Each instantiation builds its own table, once, on the first request.
    static const std::vector<PropertyAnswer> kBakedShaderAnswer = {
            {MeshingBakedShader::kProperty, 0, {}, {FXBase::NodeGeneratedResource::kTypeId}},
    };
    return AnswerFromTable(request, kBakedShaderAnswer) ||
           MeshingTypeOf<Self, FwdBaseNode, Runtime, MeshingVolumeRootValues>::DescribeProperty(request);
}

template <class Self, class Runtime>
void FwdMeshingVolumeRootType<Self, Runtime>::Update(FXBase::UpdateContext& context)
{
    // The base's update comes first, so the baked shader looks at the generator afterwards.
    FwdBaseNode::Update(context);
    m_bakedShader.Update(this->m_node.GetGenerator());
}

template <class Self, class Runtime>
int FwdMeshingVolumeRootType<Self, Runtime>::OnPropertyChanged(FXBase::Property* property)
{
    m_bakedShader.OnPropertyChanged(property, this->m_node.GetGenerator());
    return FwdBaseNode::OnPropertyChanged(property);
}

// Both roots are instantiated here because the member bodies are not in the header.
template class FwdMeshingVolumeRootType<FwdMeshingVolumeNode, Fwd::MeshingVolumeNode>;
template class FwdMeshingVolumeRootType<FwdMeshingVoxelNode, Fwd::MeshingVoxelNode>;

} // namespace Tessarine::FwdFX
