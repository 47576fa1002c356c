#include "fwdfx/geometry/FwdLumarcaGeometryNode.h"

#include "fwdfx/resources/CompiledShaderExport.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"

namespace Tessarine::FwdFX {

namespace {
const char* const kLumarcaAttributes = "Attributes";
const char* const kLumarcaRendering = "Rendering";
using LumarcaRequest = FXBase::PropertyRequest;
} // namespace

FwdLumarcaGeometryNode::FwdLumarcaGeometryNode() : FwdBaseNode("Lumarca Geometry")
{
    BindSceneNode(&m_node);
    AddFloatProperty(kLumarcaAttributes, "Structure Size X", "16", &m_structureSizeX);
    AddFloatProperty(kLumarcaAttributes, "Structure Size Y", "17", &m_structureSizeY);
    AddFloatProperty(kLumarcaAttributes, "Deepest Projection", "30", &m_deepestProjection);
    AddFloatProperty(kLumarcaAttributes, "Line Thickness", "4", &m_lineThickness);
    AddStringProperty(kLumarcaAttributes, "Line Depths", "", &m_lineDepths);
    AddFloatProperty(kLumarcaRendering, "Visible", "1", &m_visible);
    m_material.AddProperties(this, "Material", nullptr, nullptr);
    SetColour(0xCCAA99);
    SetName("Lumarca Geometry");
}

FwdLumarcaGeometryNode::~FwdLumarcaGeometryNode()
{
    BindSceneNode(nullptr);
}

void FwdLumarcaGeometryNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto* node = dynamic_cast<Fwd::LumarcaGeneratorNode*>(FXBase::SceneNodeOf(target ? target : GetSceneNode()));
    if (!node) node = &m_node;
    node->m_structureSizeX = m_structureSizeX;
    node->m_structureSizeY = m_structureSizeY;
    node->m_deepestProjection = m_deepestProjection;
    node->m_lineThickness = m_lineThickness;
    node->m_lineDepths = m_lineDepths;
    BindEnvelope(kLumarcaRendering, "Visible", 0, &node->m_visible);
    MaterialParametersTarget material(node->m_material);
    m_material.UpdateEnvelopes(this, &material);
}

bool FwdLumarcaGeometryNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (m_material.DescribeProperty(request)) return true;
    const FXBase::Property* property = request.m_property;
    const FXBase::PropertyGroup* group = property ? property->GetParentGroup() : nullptr;
    if (group && group->GetName() == kLumarcaAttributes) {
        const std::string& name = property->GetName();
        if (request.m_code == LumarcaRequest::REQUEST_ANIMATABLE && name == "Line Thickness") {
            request.m_animatable = false;
            return true;
        }
        if (request.m_code == LumarcaRequest::REQUEST_WIDGET_KIND) {
            request.m_widgetKind = name == "Line Depths" ? LumarcaRequest::WIDGET_TEXT : LumarcaRequest::WIDGET_NUMBER;
            return true;
        }
    }
    return FwdBaseNode::DescribeProperty(request);
}

int FwdLumarcaGeometryNode::OnPropertyChanged(FXBase::Property* property)
{
    EvaluateProperties(0.0f, 0.0f);
    m_material.OnPropertyChanged(property);
    return FwdBaseNode::OnPropertyChanged(property);
}

void FwdLumarcaGeometryNode::ExportCompiledShader(std::vector<FXBase::Resource*>& exportResources,
                                                  const std::string& folder) const
{
    ExportCompiledShaderResource(m_node.GetUberShader(), exportResources, folder);
}

} // namespace Tessarine::FwdFX
