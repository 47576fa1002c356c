#include "fwdfx/geometry/FwdLineGeometryNode.h"

#include "fwdfx/resources/CompiledShaderExport.h"
#include "fwdfx/shading/LineMaterialTarget.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";
const char* const kRendering = "Rendering";

} // namespace

FwdLineGeometryNode::FwdLineGeometryNode() : FwdBaseNode("Lines")
{
    BindSceneNode(&m_node);
    AddIntProperty(kAttributes, "Subdivisions", "0", &m_subdivisions);
    AddFloatProperty(kRendering, "Visible", "1", &m_visible);
    m_lines.AddProperties(this, "Lines", nullptr);
    SetColour(0xCCAA99);
    SetName("Lines");
}

FwdLineGeometryNode::~FwdLineGeometryNode()
{
    BindSceneNode(nullptr);
}

void FwdLineGeometryNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto* node = dynamic_cast<Fwd::LineGeometryNode*>(FXBase::SceneNodeOf(target ? target : GetSceneNode()));
    if (!node) node = &m_node;
    BindEnvelope(kRendering, "Visible", 0, &node->m_visible);
    node->m_subdivisions = m_subdivisions;
    LineMaterialTarget lines(node->m_lineMaterial);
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
