/*
 * Feeds the "Lines" group's settings into the run-time line node. An apply runs the base step
 * first, then the group writes its envelopes through a target wrapped round the node's line
 * material. Questions about a property go to the group first, and the base gets what is left.
 */
#include "fwdfx/geometry/FwdLineGeometryNode.h"

#include "fwdfx/resources/CompiledShaderExport.h"
#include "fwdfx/shading/LineMaterialTarget.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

FwdLineGeometryNode::FwdLineGeometryNode() { m_lines.AddProperties(this, "Lines", nullptr); }

void FwdLineGeometryNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    // The material belongs to the node given as target where it is a line node, otherwise to
    // m_node.
    LineMaterialTarget lines(FXBase::ApplyTargetOf<Fwd::LineGeometryNode>(target, m_node).m_lineMaterial);
    m_lines.UpdateEnvelopes(this, &lines);
}

bool FwdLineGeometryNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (m_lines.DescribeProperty(request)) return true;
    return FwdBaseNode::DescribeProperty(request);
}

int FwdLineGeometryNode::OnPropertyChanged(FXBase::Property* property)
{
    EvaluateProperties(0.0f, 0.0f);
    return FwdBaseNode::OnPropertyChanged(property);
}

void FwdLineGeometryNode::ExportCompiledShader(std::vector<FXBase::Resource*>& exportResources,
                                               const std::string& folder) const
{
    ExportCompiledShaderResource(m_node.GetUberShader(), exportResources, folder);
}

} // namespace Tessarine::FwdFX
