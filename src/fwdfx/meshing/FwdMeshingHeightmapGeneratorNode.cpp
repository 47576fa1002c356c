#include "fwdfx/meshing/FwdMeshingHeightmapGeneratorNode.h"

#include "fwdfx/base/DocumentSizeLimits.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fxbase/application/NodeGeneratedResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"

#include <vector>

namespace Tessarine::FwdFX {

namespace {

// The height map with its mips and the generated maps beside it.
constexpr uint64_t kHmBytesPerTexel = 32;

} // namespace

FwdMeshingHeightmapGeneratorNode::FwdMeshingHeightmapGeneratorNode()
{
    m_bakedShader.AddProperty();
    m_material.AddProperties(this, kMaterial, nullptr, nullptr);
}

void FwdMeshingHeightmapGeneratorNode::ApplyOwn(N& node)
{
    // A shader resource whose shader failed to load leaves the class shader.
    node.SetDocumentShader(ShaderResource::GetShaderOf(m_shader));
    // The maps are borrowed at this size: a document's value outside the
    // list is brought within 16..8192, and the maps within a node's budget.
    int32_t grid[2] = {m_gridWidth, m_gridHeight};
    ClampDocumentGrid(*this, {kGridWidth, kGridHeight}, grid, int32_t(N::kMinGridSize),
                      int32_t(N::ClampGridSize(N::kMaxGridSize)), kHmBytesPerTexel);
    node.m_gridWidth = uint32_t(grid[0]);
    node.m_gridHeight = uint32_t(grid[1]);
    for (int i = 0; i < 4; ++i) {
        node.m_hemisphereColour0[i] = m_hemisphereColour0[i];
        node.m_hemisphereColour1[i] = m_hemisphereColour1[i];
    }
    MaterialParametersTarget material(node.m_material);
    m_material.UpdateEnvelopes(this, &material);
}

void FwdMeshingHeightmapGeneratorNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    m_bakedShader.Update(m_node.GetGenerator());
}

bool FwdMeshingHeightmapGeneratorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> kBakedShaderAnswer = {
            {MeshingBakedShader::kProperty, 0, {}, {FXBase::NodeGeneratedResource::kTypeId}},
    };
    return m_material.DescribeProperty(request) || AnswerFromTable(request, kBakedShaderAnswer) ||
           MeshingTypeOf::DescribeProperty(request);
}

int FwdMeshingHeightmapGeneratorNode::OnPropertyChanged(FXBase::Property* property)
{
    m_bakedShader.OnPropertyChanged(property, m_node.GetGenerator());
    m_material.OnPropertyChanged(property);
    return FwdBaseNode::OnPropertyChanged(property);
}

} // namespace Tessarine::FwdFX
