/*
 * Creates the properties common to the object deformers and tells the editor how to show them. The
 * answers come from one static table keyed by property name, and FwdBaseNode gets the requests
 * that the table leaves unanswered. The falloff group is created only on request, while its table
 * entries are there for every deformer.
 */
#include "fwdfx/FwdBaseObjectDeformerNode.h"

#include "fwdfx/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

const std::vector<PropertyAnswer>& Answers()
{
    // Built once, on the first call, and shared by all deformers. Dropdown entries pair a stored
    // value with its label; the two resource entries have no widget and list resource type ids
    // instead.
    static const std::vector<PropertyAnswer> answers = {
        {"Subdivision Order", Request::WIDGET_DROPDOWN, {{0, "Before Subdivision"}, {1, "After Subdivision"}}, {}},
        // The name is spelled so in documents.
        {"Displacment Direction", Request::WIDGET_DROPDOWN, {{0, "Normal"}, {1, "Spherical"}, {2, "Planar"}}, {}},
        // The linked object's weight maps follow "<None>" once objects exist
        // as node types.
        {"Weightmap", Request::WIDGET_DROPDOWN, {{0, "<None>"}}, {}},
        {"Vertex Source Mode", Request::WIDGET_DROPDOWN, {{0, "Vertex Positions"}, {1, "Chunks"}}, {}},
        {"Deformer Transform Space", Request::WIDGET_DROPDOWN, {{0, "Local"}, {1, "World"}}, {}},
        {"Update Time Mode", Request::WIDGET_DROPDOWN, kUpdateTimeModeChoices, {}},
        {"Falloff Enabled", Request::WIDGET_CHECKBOX, {}, {}},
        {"Invert Falloff", Request::WIDGET_CHECKBOX, {}, {}},
        {"Shader", Request::WIDGET_NONE, {}, {kShaderResourceType}},
        {"Image", Request::WIDGET_NONE, {},
         {"D0A4CD06-9DB6-4a28-BF94-810233742698", "EC3727C4-3318-4a9d-81E5-BE1D25BC4259"}},
    };
    return answers;
}

} // namespace

FwdBaseObjectDeformerNode::FwdBaseObjectDeformerNode(const char* displayName, bool hasFalloff)
    : FwdBaseNode(displayName), m_hasFalloff(hasFalloff)
{
    SetNodeShape(7);
    AddFloatProperty("Attributes", "Blend Amount", "1", &m_blendAmount);
    AddIntProperty("Attributes", "Subdivision Order", "0", &m_subdivisionOrder);
    AddIntProperty("Attributes", "Subdivision Level", "100", &m_subdivisionLevel);
    AddIntProperty("Attributes", "Weightmap", "0", &m_weightMap);
    AddIntProperty("Attributes", "Vertex Source Mode", "0", &m_vertexSourceMode);
    // The default is 1, "World" in the table above, unlike most of the dropdowns here, which start
    // at 0.
    AddIntProperty("Attributes", "Deformer Transform Space", "1", &m_transformSpace);
    AddIntProperty("Attributes", "Update Time Mode", "1", &m_updateTimeMode);
    // With the flag off this constructor adds none of the five, so derived types must not count on
    // finding them by name. With it on, the falloff still starts disabled.
    if (hasFalloff) {
        AddIntProperty("Falloff", "Falloff Enabled", "0", &m_falloffEnabled);
        AddFloatProperty("Falloff", "Falloff Range", "10", &m_falloffRange);
        AddFloatProperty("Falloff", "Falloff Inner Range", "0", &m_falloffInnerRange);
        AddFloatProperty("Falloff", "Falloff Curve Power", "1", &m_falloffCurvePower);
        AddIntProperty("Falloff", "Invert Falloff", "0", &m_invertFalloff);
    }
    AddResourceProperty("Attributes", "Shader", "0", &m_shader);
}

FwdBaseObjectDeformerNode::~FwdBaseObjectDeformerNode() = default;

bool FwdBaseObjectDeformerNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The base is asked only when the table gives no answer, so a table entry takes precedence
    // over the base's.
    return AnswerFromTable(request, Answers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
