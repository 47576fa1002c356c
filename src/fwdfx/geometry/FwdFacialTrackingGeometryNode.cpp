#include "fwdfx/geometry/FwdFacialTrackingGeometryNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/geometry/GeometryPropertyNames.h"
#include "fwdfx/resources/CompiledShaderExport.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/FileDialog.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/NodeAction.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {
using FacialRequest = FXBase::PropertyRequest;
using FaceRow = FXBase::PropertyRow<Fwd::FacialTrackingGeometryNode, FwdFacialTrackingGeometryNode>;
} // namespace

FwdFacialTrackingGeometryNode::FwdFacialTrackingGeometryNode() : FwdBaseNode("Facial Tracking Geometry")
{
    BindSceneNode(&m_node);
    using N = Fwd::FacialTrackingGeometryNode;
    using T = FwdFacialTrackingGeometryNode;
    static const FaceRow kRows[] = {
            FaceRow{GeometryNames::kRendering, "Show Lines", "1"}
                    .Copies(&N::m_showLines)
                    .Widget(FacialRequest::WIDGET_CHECKBOX),
            FaceRow{GeometryNames::kRendering, "Show Polygons", "1"}
                    .Copies(&N::m_showPolygons)
                    .Widget(FacialRequest::WIDGET_CHECKBOX),
            FaceRow{GeometryNames::kRendering, "Line Colour", "1,1,1,1"}
                    .Keeps(&T::m_lineColour)
                    .Widget(FacialRequest::WIDGET_COLOUR),
            FaceRow::Of(GeometryNames::kRendering, Fwd::kFacialTrackingGeometryNodeParameters, &N::m_visible),
            FaceRow{GeometryNames::kRendering, "Generator Shader", "0"}
                    .Keeps(&T::m_generatorShader)
                    .Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    m_material.AddProperties(this, "Material", nullptr, nullptr);
    SetColour(0xCCAA99);
    SetName("Facial Tracking Geometry");
}

FwdFacialTrackingGeometryNode::~FwdFacialTrackingGeometryNode() { BindSceneNode(nullptr); }

void FwdFacialTrackingGeometryNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::FacialTrackingGeometryNode& node = FXBase::ApplyTargetOf<Fwd::FacialTrackingGeometryNode>(target, m_node);
    std::copy(m_lineColour, m_lineColour + 4, node.m_lineColour);
    node.SetGeneratorShader(ShaderResource::GetShaderOf(m_generatorShader));
    MaterialParametersTarget material(node.m_material);
    m_material.UpdateEnvelopes(this, &material);
}

bool FwdFacialTrackingGeometryNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (m_material.DescribeProperty(request)) return true;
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
