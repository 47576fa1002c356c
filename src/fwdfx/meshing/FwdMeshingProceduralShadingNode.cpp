/*
 * Feeds the kept shader and effect colour to the run-time node, and links that node's generator to
 * the baked shader. Update and OnPropertyChanged both pass the generator on, so the baked shader
 * follows the node as well as edits to the document.
 */
#include "fwdfx/meshing/FwdMeshingProceduralShadingNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/NodeGeneratedResource.h"
#include "fxbase/application/PropertyRequest.h"

#include <vector>

namespace Tessarine::FwdFX {

void FwdMeshingProceduralShadingNode::ApplyOwn(N& node)
{
    // A shader resource whose shader failed to load leaves the class shader.
    node.SetDocumentShader(ShaderResource::GetShaderOf(m_shader));
    for (int i = 0; i < 4; ++i) node.m_effectColour[i] = m_effectColour[i];
}

void FwdMeshingProceduralShadingNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    m_bakedShader.Update(m_node.GetGenerator());
}

bool FwdMeshingProceduralShadingNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> kBakedShaderAnswer = {
            {MeshingBakedShader::kProperty, 0, {}, {FXBase::NodeGeneratedResource::kTypeId}},
    };
    // The baked shader's entry is tried first; a request it answers never reaches the type's
    // general answer.
    return AnswerFromTable(request, kBakedShaderAnswer) || MeshingTypeOf::DescribeProperty(request);
}

int FwdMeshingProceduralShadingNode::OnPropertyChanged(FXBase::Property* property)
{
    m_bakedShader.OnPropertyChanged(property, m_node.GetGenerator());
    return FwdBaseModifier::OnPropertyChanged(property);
}

} // namespace Tessarine::FwdFX
