/*
 * Connects the graph's document properties with its run-time node. Rows bind most values straight
 * to node members; the colours and the generator shader are held here and copied by
 * ApplyProperties, which also feeds the material. The constructor adds the material group's
 * properties, and the apply, describe and change steps each pass through that group. Property
 * changes and events both evaluate the values before anything else happens.
 */
#include "fwdfx/geometry/FwdGraphGeometryNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/CompiledShaderExport.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {
constexpr const char* kGraphAttributes = "Attributes";
constexpr const char* kGraphRendering = "Rendering";
using GraphRequest = FXBase::PropertyRequest;
// The number is what the row copies into the node, so the default "0" means "Linear"; renumbering
// would change what existing documents select.
constexpr FXBase::PropertyChoice kDisplayModes[] = {{0, "Linear"}, {1, "Radial"}};
constexpr FXBase::PropertyChoice kAddModes[] = {{0, "Head"}, {1, "Tail"}};
} // namespace

const FwdGraphGeometryNode::Row FwdGraphGeometryNode::kRows[] = {
        Row::Of(kGraphAttributes, Fwd::kGraphGeometryNodeParameters, &N::m_visibleDuration),
        Row::Of(kGraphAttributes, Fwd::kGraphGeometryNodeParameters, &N::m_amplitudeScale),
        Row::Of(kGraphAttributes, Fwd::kGraphGeometryNodeParameters, &N::m_minValue),
        Row::Of(kGraphAttributes, Fwd::kGraphGeometryNodeParameters, &N::m_maxValue),
        Row{kGraphAttributes, "Display Mode", "0"}.Copies(&N::m_displayMode).NumberedChoices(kDisplayModes),
        Row{kGraphAttributes, "Add Mode", "0"}.Copies(&N::m_addMode).NumberedChoices(kAddModes),
        Row{kGraphRendering, "Show Lines", "1"}.Copies(&N::m_showLines).Widget(GraphRequest::WIDGET_CHECKBOX),
        Row{kGraphRendering, "Show Polygons", "1"}.Copies(&N::m_showPolygons).Widget(GraphRequest::WIDGET_CHECKBOX),
        Row{kGraphRendering, "Line Colour", "1,1,1,1"}.Keeps(&V::m_lineColour).Widget(GraphRequest::WIDGET_COLOUR),
        Row{kGraphRendering, "Bottom Colour", "1,1,1,1"}.Keeps(&V::m_bottomColour).Widget(GraphRequest::WIDGET_COLOUR),
        Row::Of(kGraphRendering, Fwd::kGraphGeometryNodeParameters, &N::m_visible),
        Row::Of(kGraphRendering, Fwd::kGraphGeometryNodeParameters, &N::m_lineAlpha),
        Row{kGraphRendering, "Generator Shader", "0"}.Keeps(&V::m_generatorShader).Accepts(kShaderResourceTypes),
};

FwdGraphGeometryNode::FwdGraphGeometryNode() { m_material.AddProperties(this, "Material", nullptr, nullptr); }

void FwdGraphGeometryNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::GraphGeometryNode& node = FXBase::ApplyTargetOf<Fwd::GraphGeometryNode>(target, m_node);
    // Arrays do not assign, so the four floats are copied one by one; both sides need that length.
    std::copy(m_lineColour, m_lineColour + 4, node.m_lineColour);
    std::copy(m_bottomColour, m_bottomColour + 4, node.m_bottomColour);
    // Runs on every push, with or without a chosen resource, so clearing the property reaches the
    // node as well.
    node.SetGeneratorShader(ShaderResource::GetShaderOf(m_generatorShader));
    // A local adapter over the material of the node being applied to; it is gone when this method
    // returns.
    MaterialParametersTarget material(node.m_material);
    m_material.UpdateEnvelopes(this, &material);
}

bool FwdGraphGeometryNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The material group is asked first, and a request it answers goes no further.
    if (m_material.DescribeProperty(request)) return true;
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
    // Other event types release nothing, and each event still goes on to the base class.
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
