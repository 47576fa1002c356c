/*
 * Sets up the properties, editor answers and actions of a generator node. The constructor ties
 * named properties to members with their defaults; Answers holds widgets and choices under such
 * names, and DescribeProperty looks there before asking the base class. A property change first
 * goes through the preview rule of the video processing node. The one action is listed and run by
 * name, and its body here does nothing.
 */
#include "fwdfx/FwdBaseGeneratorNode.h"

#include "fwdfx/FwdBaseVideoProcessingNode.h"
#include "fwdfx/PropertyAnswers.h"
#include "fxbase/effect/NodeAction.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kExportImageSequence = "Export Image Sequence";

using Request = FXBase::PropertyRequest;

const std::vector<PropertyAnswer>& Answers()
{
    // Built once, on the first call. The first string of an entry is the property's name, so
    // renaming a property in the constructor means renaming it here too. Width, Height, Active and
    // Blend Amount have no entry and are left to the base class.
    static const std::vector<PropertyAnswer> answers = {
        {"Preview In Viewport", Request::WIDGET_CHECKBOX, {}, {}},
        {"Preview Alpha In Viewport", Request::WIDGET_CHECKBOX, {}, {}},
        {"Static Image (Process Only Once)", Request::WIDGET_CHECKBOX, {}, {}},
        {"Colour", Request::WIDGET_COLOUR, {}, {}},
        {"Blend Mode", Request::WIDGET_DROPDOWN, kBlendModeChoices, {}},
        {"Dimension", Request::WIDGET_DROPDOWN, {{1, "1D"}, {2, "2D"}, {3, "3D"}}, {}},
        {"Update Time Mode", Request::WIDGET_DROPDOWN, kUpdateTimeModeChoices, {}},
        {"Shader", Request::WIDGET_NONE, {}, {kShaderResourceType}},
    };
    return answers;
}

} // namespace

FwdBaseGeneratorNode::FwdBaseGeneratorNode(const char* displayName) : FwdBaseNode(displayName)
{
    SetColour(0xD5CA97);
    SetNodeShape(8);
    AddFloatProperty("Attributes", "Active", "1", &m_active);
    AddIntProperty("Attributes", "Preview In Viewport", "0", &m_preview);
    AddIntProperty("Attributes", "Preview Alpha In Viewport", "0", &m_previewAlpha);
    AddIntProperty("Attributes", "Width", "256", &m_width);
    AddIntProperty("Attributes", "Height", "256", &m_height);
    AddIntProperty("Attributes", "Update Time Mode", "0", &m_updateTimeMode);
    AddIntProperty("Attributes", "Static Image (Process Only Once)", "0", &m_staticImage);
    // One string gives the defaults of all four components, and m_colour is passed as an array
    // rather than by the address of a single value.
    AddFloatProperty("Rendering", "Colour", "1,1,1,1", m_colour);
    AddFloatProperty("Rendering", "Blend Amount", "1", &m_blendAmount);
    AddIntProperty("Rendering", "Blend Mode", "1", &m_blendMode);
    AddResourceProperty("Rendering", "Shader", "0", &m_shader);
    AddGroupAlias("Rendering", "Attributes");
}

FwdBaseGeneratorNode::~FwdBaseGeneratorNode() = default;

int FwdBaseGeneratorNode::OnPropertyChanged(FXBase::Property* property)
{
    // Runs before the base class handles the change, so the two preview switches are settled by
    // then.
    FwdBaseVideoProcessingNode::KeepOnePreview(*this, property);
    return FwdBaseNode::OnPropertyChanged(property);
}

void FwdBaseGeneratorNode::ListActions(std::vector<FXBase::NodeAction>& actions)
{
    FXBase::NodeAction action;
    action.m_name = kExportImageSequence;
    action.m_flag1 = 1;
    actions.push_back(action);
}

void FwdBaseGeneratorNode::RunAction(const std::string& name, void* ownerWindow)
{
    // Compares with the same constant ListActions hands out, so the two cannot drift apart; other
    // names are ignored.
    if (name == kExportImageSequence) ExportImageSequence(ownerWindow);
}

void FwdBaseGeneratorNode::ExportImageSequence(void*)
{
    // Only a run-time generator holds an image to write.
}

bool FwdBaseGeneratorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, Answers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
