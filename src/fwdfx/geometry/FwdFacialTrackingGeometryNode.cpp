#include "fwdfx/geometry/FwdFacialTrackingGeometryNode.h"

#include "fwdfx/resources/CompiledShaderExport.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/FileDialog.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/NodeAction.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {
const char* const kRendering = "Rendering";
using Request = FXBase::PropertyRequest;
} // namespace

const std::vector<PropertyAnswer>& GraphGeometryAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Display Mode", Request::WIDGET_DROPDOWN, {{0, "Linear"}, {1, "Radial"}}, {}},
        {"Add Mode", Request::WIDGET_DROPDOWN, {{0, "Head"}, {1, "Tail"}}, {}},
        {"Show Lines", Request::WIDGET_CHECKBOX, {}, {}},
        {"Show Polygons", Request::WIDGET_CHECKBOX, {}, {}},
        {"Line Colour", Request::WIDGET_COLOUR, {}, {}},
        {"Bottom Colour", Request::WIDGET_COLOUR, {}, {}},
        {"Generator Shader", 0, {}, {kShaderResourceType}},
    };
    return answers;
}

FwdFacialTrackingGeometryNode::FwdFacialTrackingGeometryNode() : FwdBaseNode("Facial Tracking Geometry")
{
    BindSceneNode(&m_node);
    AddIntProperty(kRendering, "Show Lines", "1", &m_showLines);
    AddIntProperty(kRendering, "Show Polygons", "1", &m_showPolygons);
    AddFloatProperty(kRendering, "Line Colour", "1,1,1,1", m_lineColour);
    AddFloatProperty(kRendering, "Visible", "1", &m_visible);
    AddResourceProperty(kRendering, "Generator Shader", "0", &m_generatorShader);
    m_material.AddProperties(this, "Material", nullptr, nullptr);
    SetColour(0xCCAA99);
    SetName("Facial Tracking Geometry");
}

FwdFacialTrackingGeometryNode::~FwdFacialTrackingGeometryNode()
{
    BindSceneNode(nullptr);
}

void FwdFacialTrackingGeometryNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto* node = dynamic_cast<Fwd::FacialTrackingGeometryNode*>(FXBase::SceneNodeOf(target ? target : GetSceneNode()));
    if (!node) node = &m_node;
    node->m_showLines = m_showLines;
    node->m_showPolygons = m_showPolygons;
    std::copy(m_lineColour, m_lineColour + 4, node->m_lineColour);
    BindEnvelope(kRendering, "Visible", 0, &node->m_visible);
    node->SetGeneratorShader(ShaderResource::GetShaderOf(m_generatorShader));
    MaterialParametersTarget material(node->m_material);
    m_material.UpdateEnvelopes(this, &material);
}

bool FwdFacialTrackingGeometryNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (m_material.DescribeProperty(request)) return true;
    const FXBase::PropertyGroup* group = request.m_property ? request.m_property->GetParentGroup() : nullptr;
    if (group && group->GetName() == kRendering && AnswerFromTable(request, GraphGeometryAnswers())) return true;
    return FwdBaseNode::DescribeProperty(request);
}

int FwdFacialTrackingGeometryNode::OnPropertyChanged(FXBase::Property* property)
{
    EvaluateProperties(0.0f, 0.0f);
    m_material.OnPropertyChanged(property);
    return FwdBaseNode::OnPropertyChanged(property);
}

void FwdFacialTrackingGeometryNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE || event.GetType() == FXBase::EVENT_RESETSTATE)
        m_node.ReleaseFrameResources();
    FwdBaseNode::OnEvent(event);
}

void FwdFacialTrackingGeometryNode::ListActions(std::vector<FXBase::NodeAction>& actions)
{
    FXBase::NodeAction action;
    action.m_name = kSaveMeshAction;
    action.m_flag1 = 1;
    actions.push_back(action);
}

void FwdFacialTrackingGeometryNode::RunAction(const std::string& name, void* ownerWindow)
{
    if (name != kSaveMeshAction) return;
    std::string path;
    if (!FXBase::FileDialog::Get().ShowSave(ownerWindow, "OBJ Files (*.obj)", "Save Mesh Frame to OBJ", ".obj", path))
        return;
    m_node.SaveObj(path);
}

void FwdFacialTrackingGeometryNode::ExportCompiledShader(std::vector<FXBase::Resource*>& exportResources,
                                                         const std::string& folder) const
{
    ExportCompiledShaderResource(m_node.GetUberShader(), exportResources, folder);
}

} // namespace Tessarine::FwdFX
