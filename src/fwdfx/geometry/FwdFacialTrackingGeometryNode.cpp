/*
 * Connects the face mesh node to the document: its drawing switches, line colour, shader and
 * material, and a way to save the mesh. Applying runs the base step, then copies the kept values
 * and lets the material group write its own. Property changes and events both evaluate the
 * properties at zero before they are handled. Events, saving and the shader export work on the
 * embedded run-time node directly, whereas applying writes to the node chosen from the given
 * target.
 */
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
using FaceRow = FwdFacialTrackingGeometryNode::Row;
} // namespace

// The line colour and the generator shader are kept in this class's values, so ApplyProperties()
// has to hand them on; the two switches are bound to members of the run-time node.
const FaceRow FwdFacialTrackingGeometryNode::kRows[] = {
        Row{GeometryNames::kRendering, "Show Lines", "1"}
                .Copies(&N::m_showLines)
                .Widget(FacialRequest::WIDGET_CHECKBOX),
        Row{GeometryNames::kRendering, "Show Polygons", "1"}
                .Copies(&N::m_showPolygons)
                .Widget(FacialRequest::WIDGET_CHECKBOX),
        Row{GeometryNames::kRendering, "Line Colour", "1,1,1,1"}
                .Keeps(&V::m_lineColour)
                .Widget(FacialRequest::WIDGET_COLOUR),
        Row::Of(GeometryNames::kRendering, Fwd::kFacialTrackingGeometryNodeParameters, &N::m_visible),
        Row{GeometryNames::kRendering, "Generator Shader", "0"}
                .Keeps(&V::m_generatorShader)
                .Accepts(kShaderResourceTypes),
};

FwdFacialTrackingGeometryNode::FwdFacialTrackingGeometryNode()
{
    m_material.AddProperties(this, "Material", nullptr, nullptr);
}

void FwdFacialTrackingGeometryNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::FacialTrackingGeometryNode& node = FXBase::ApplyTargetOf<Fwd::FacialTrackingGeometryNode>(target, m_node);
    // Copies all four components, since the colour is a plain array and cannot be assigned as a
    // whole.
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
    // Evaluation comes before the material group and the base are told, so both run after the
    // properties have been evaluated.
    EvaluateProperties(0.0f, 0.0f);
    m_material.OnPropertyChanged(property);
    return FwdBaseNode::OnPropertyChanged(property);
}

void FwdFacialTrackingGeometryNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    // These two event types give up the node's frame resources; other types skip this. The base
    // receives the event in either case, after the release.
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
    // The action ends here when the dialog is cancelled, and no file is written. Otherwise the
    // path it filled in goes to the run-time node, which does the saving.
    if (!FXBase::FileDialog::Get().ShowSave(ownerWindow, "OBJ Files (*.obj)", "Save Mesh Frame to OBJ", ".obj", path))
        return;
    m_node.SaveObj(path);
}

void FwdFacialTrackingGeometryNode::ExportCompiledShader(std::vector<FXBase::Resource*>& exportResources,
                                                         const std::string& folder) const
{
    // The shader is taken from the run-time node, not from the kept resource, so the export
    // follows what the node itself reports as its uber shader.
    ExportCompiledShaderResource(m_node.GetUberShader(), exportResources, folder);
}

} // namespace Tessarine::FwdFX
