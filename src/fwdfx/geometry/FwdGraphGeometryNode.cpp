#include "fwdfx/geometry/FwdGraphGeometryNode.h"

#include "fwdfx/geometry/FwdFacialTrackingGeometryNode.h"
#include "fwdfx/resources/CompiledShaderExport.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {
const char* const kAttributes = "Attributes";
const char* const kRendering = "Rendering";
} // namespace

FwdGraphGeometryNode::FwdGraphGeometryNode() : FwdBaseNode("Graph Geometry")
{
    BindSceneNode(&m_node);
    AddFloatProperty(kAttributes, "Visible Duration", "10", &m_visibleDuration);
    AddFloatProperty(kAttributes, "Amplitude Scale", "1", &m_amplitudeScale);
    AddFloatProperty(kAttributes, "Min Value", "-1", &m_minValue);
    AddFloatProperty(kAttributes, "Max Value", "1", &m_maxValue);
    AddIntProperty(kAttributes, "Display Mode", "0", &m_displayMode);
    AddIntProperty(kAttributes, "Add Mode", "0", &m_addMode);
    AddIntProperty(kRendering, "Show Lines", "1", &m_showLines);
    AddIntProperty(kRendering, "Show Polygons", "1", &m_showPolygons);
    AddFloatProperty(kRendering, "Line Colour", "1,1,1,1", m_lineColour);
    AddFloatProperty(kRendering, "Bottom Colour", "1,1,1,1", m_bottomColour);
    AddFloatProperty(kRendering, "Visible", "1", &m_visible);
    AddFloatProperty(kRendering, "Line Alpha", "1", &m_lineAlpha);
    AddResourceProperty(kRendering, "Generator Shader", "0", &m_generatorShader);
    m_material.AddProperties(this, "Material", nullptr, nullptr);
    SetColour(0xCCAA99);
    SetName("Graph Geometry");
}

FwdGraphGeometryNode::~FwdGraphGeometryNode()
{
    BindSceneNode(nullptr);
}

void FwdGraphGeometryNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto* node = dynamic_cast<Fwd::GraphGeometryNode*>(FXBase::SceneNodeOf(target ? target : GetSceneNode()));
    if (!node) node = &m_node;
    BindEnvelope(kAttributes, "Visible Duration", 0, &node->m_visibleDuration);
    BindEnvelope(kAttributes, "Amplitude Scale", 0, &node->m_amplitudeScale);
    BindEnvelope(kAttributes, "Min Value", 0, &node->m_minValue);
    BindEnvelope(kAttributes, "Max Value", 0, &node->m_maxValue);
    node->m_displayMode = m_displayMode;
    node->m_addMode = m_addMode;
    node->m_showLines = m_showLines;
    node->m_showPolygons = m_showPolygons;
    std::copy(m_lineColour, m_lineColour + 4, node->m_lineColour);
    std::copy(m_bottomColour, m_bottomColour + 4, node->m_bottomColour);
    BindEnvelope(kRendering, "Visible", 0, &node->m_visible);
    BindEnvelope(kRendering, "Line Alpha", 0, &node->m_lineAlpha);
    node->SetGeneratorShader(ShaderResource::GetShaderOf(m_generatorShader));
    MaterialParametersTarget material(node->m_material);
    m_material.UpdateEnvelopes(this, &material);
}

bool FwdGraphGeometryNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (m_material.DescribeProperty(request)) return true;
    const FXBase::PropertyGroup* group = request.m_property ? request.m_property->GetParentGroup() : nullptr;
    if (group && (group->GetName() == kAttributes || group->GetName() == kRendering) &&
        AnswerFromTable(request, GraphGeometryAnswers()))
        return true;
    return FwdBaseNode::DescribeProperty(request);
}

int FwdGraphGeometryNode::OnPropertyChanged(FXBase::Property* property)
{
    EvaluateProperties(0.0f, 0.0f);
    m_material.OnPropertyChanged(property);
    return FwdBaseNode::OnPropertyChanged(property);
}

void FwdGraphGeometryNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE || event.GetType() == FXBase::EVENT_RESETSTATE)
        m_node.ReleaseFrameResources();
    FwdBaseNode::OnEvent(event);
}

void FwdGraphGeometryNode::ExportCompiledShader(std::vector<FXBase::Resource*>& exportResources,
                                                const std::string& folder) const
{
    ExportCompiledShaderResource(m_node.GetUberShader(), exportResources, folder);
}

} // namespace Tessarine::FwdFX
