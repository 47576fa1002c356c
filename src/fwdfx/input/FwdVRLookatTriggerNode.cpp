#include "fwdfx/input/FwdVRLookatTriggerNode.h"

#include "core/system/StringUtils.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/Image.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"

#include <algorithm>
#include <cstring>

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";
const char* const kRendering = "Rendering";
const char* const kImageResourceType = "D0A4CD06-9DB6-4a28-BF94-810233742698";

const std::vector<PropertyAnswer>& Answers()
{
    using R = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> kAnswers = {
            {"Check VR Controllers", R::WIDGET_CHECKBOX, {}, {}},
            {"Show Hit Points", R::WIDGET_CHECKBOX, {}, {}},
            {"Hit Point Colour", R::WIDGET_COLOUR, {}, {}},
            {"Hit Point Image", 0, {}, {kImageResourceType}},
    };
    return kAnswers;
}

// Shown only while "Show Hit Points" is set.
bool DependsOnShowHitPoints(const std::string& name)
{
    return name == "Hit Point Colour" || name == "Hit Point Size" || name == "Hit Point Alpha";
}

} // namespace

FwdVRLookatTriggerNode::FwdVRLookatTriggerNode() : FwdBaseNode("VR Look-At Trigger")
{
    BindSceneNode(&m_node);
    AddFloatProperty(kAttributes, "Current Value", "0", &m_currentValue);
    AddFloatProperty(kAttributes, "Current Value With Button", "0", &m_currentValueWithButton);
    AddFloatProperty(kAttributes, "Required Hit Duration", "1", &m_requiredHitDuration);
    AddFloatProperty(kAttributes, "Required Hit Duration With Button", "1", &m_requiredHitDurationWithButton);
    AddFloatProperty(kAttributes, "Lookat Speed Multiplier", "0.2", &m_lookatSpeedMultiplier);
    AddIntProperty(kAttributes, "Check VR Controllers", "1", &m_checkControllers);
    AddIntProperty(kRendering, "Show Hit Points", "0", &m_showHitPoints);
    AddFloatProperty(kRendering, "Hit Point Size", "0.1", &m_hitPointSize);
    AddFloatProperty(kRendering, "Hit Point Alpha", "1", &m_hitPointAlpha);
    AddFloatProperty(kRendering, "Hit Point Colour", "1,1,1,1", m_hitPointColour);
    AddResourceProperty(kRendering, "Hit Point Image", "0", &m_hitPointImage);
    SetName("VR Look-At Trigger");
}

FwdVRLookatTriggerNode::~FwdVRLookatTriggerNode() { BindSceneNode(nullptr); }

void FwdVRLookatTriggerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::VRLookatTriggerNode& node = FXBase::ApplyTargetOf<Fwd::VRLookatTriggerNode>(target, m_node);
    BindEnvelope(kAttributes, "Required Hit Duration", 0, &node.m_requiredHitDuration);
    BindEnvelope(kAttributes, "Required Hit Duration With Button", 0, &node.m_requiredHitDurationWithButton);
    BindEnvelope(kAttributes, "Lookat Speed Multiplier", 0, &node.m_lookatSpeedMultiplier);
    BindEnvelope(kRendering, "Hit Point Size", 0, &node.m_hitPointSize);
    BindEnvelope(kRendering, "Hit Point Alpha", 0, &node.m_hitPointAlpha);
    node.m_checkControllers = m_checkControllers;
    node.m_showHitPoints = m_showHitPoints;
    std::copy(m_hitPointColour, m_hitPointColour + 4, node.m_hitPointColour);
    const auto* image = dynamic_cast<const Image*>(m_hitPointImage);
    node.SetDefaultTexture(image ? image->GetDeviceTexture() : nullptr);
}

bool FwdVRLookatTriggerNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    using R = FXBase::PropertyRequest;
    if (AnswerFromTable(request, Answers())) return true;
    if (request.m_property) {
        const std::string& name = request.m_property->GetName();
        if (request.m_code == R::REQUEST_READ_ONLY && name == "Current Value") {
            request.m_readOnly = true;
            return true;
        }
        if (request.m_code == R::REQUEST_VISIBLE && DependsOnShowHitPoints(name)) {
            // Read from the property: the bound field is only refreshed when
            // the properties are evaluated.
            const auto* show = dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(kRendering, "Show Hit Points"));
            request.m_visible = show && show->GetChannelValue(0) != 0.0f;
            return true;
        }
    }
    return FwdBaseNode::DescribeProperty(request);
}

void FwdVRLookatTriggerNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    const struct {
        const char* m_name;
        float m_value;
    } shown[] = {{"Current Value", m_node.GetCurrentValue()},
                 {"Current Value With Button", m_node.GetCurrentValueWithButton()}};
    for (const auto& value : shown)
        if (FXBase::Property* property = FindProperty(kAttributes, value.m_name))
            property->FromString(Core::FormatString("%f", double(value.m_value)));
}

void FwdVRLookatTriggerNode::OnEvent(FXBase::Event& event)
{
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE || event.GetType() == FXBase::EVENT_RESETSTATE)
        m_node.ResetValues();
    FwdBaseNode::OnEvent(event);
}

} // namespace Tessarine::FwdFX
