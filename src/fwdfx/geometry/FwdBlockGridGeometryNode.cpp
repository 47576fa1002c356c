/*
 * Connects the block grid's line colour, generator shader and material to its run-time node. The
 * material's properties are handled by m_material, which adds them in the constructor and is then
 * consulted on each apply, property question and property change, alongside the base node.
 */
#include "fwdfx/geometry/FwdBlockGridGeometryNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/geometry/GeometryPropertyNames.h"
#include "fwdfx/resources/CompiledShaderExport.h"
#include "fwdfx/resources/FwdUberShaderResource.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>
#include <vector>

namespace Tessarine::FwdFX {

FwdBlockGridGeometryNode::FwdBlockGridGeometryNode() { m_material.AddProperties(this, "Material", nullptr, nullptr); }

void FwdBlockGridGeometryNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    // Falls back on the node's own m_node when the target is not a block grid, so the steps below
    // have a node to write to.
    Fwd::BlockGridGeometryNode& node = FXBase::ApplyTargetOf<Fwd::BlockGridGeometryNode>(target, m_node);
    std::copy(m_lineColour, m_lineColour + 4, node.m_lineColour);
    node.SetGeneratorShader(UberShaderResource::GetShaderOf(m_generatorShader));
    // Wraps the material of the resolved node, so the envelopes are updated on that node and not
    // necessarily on m_node.
    MaterialParametersTarget material(node.m_material);
    m_material.UpdateEnvelopes(this, &material);
}

bool FwdBlockGridGeometryNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The material gets the first say; the base is asked only when the material leaves the request
    // unanswered.
    if (m_material.DescribeProperty(request)) return true;
    return FwdBaseNode::DescribeProperty(request);
}

int FwdBlockGridGeometryNode::OnPropertyChanged(FXBase::Property* property)
{
    // The material hears of every change, its own property or not, and the value returned to the
    // caller is the base's.
    m_material.OnPropertyChanged(property);
    return FwdBaseNode::OnPropertyChanged(property);
}

void FwdBlockGridGeometryNode::ExportCompiledShader(std::vector<FXBase::Resource*>& exportResources,
                                                    const std::string& folder) const
{
    // Exports the shader of the node's own m_node, so a shader set only on another apply target is
    // not what gets written.
    ExportCompiledShaderResource(m_node.GetUberShader(), exportResources, folder);
}

} // namespace Tessarine::FwdFX
