#include "fwdfx/input/FwdVRLookatTriggerNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/Image.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"

#include <algorithm>
#include <cstring>

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kVRLookatTriggerAttributes = "Attributes";
constexpr const char* kRendering = "Rendering";
constexpr const char* kImageTypes[] = {"D0A4CD06-9DB6-4a28-BF94-810233742698", nullptr};
constexpr const char* kCurrentValue = "Current Value";
constexpr const char* kCurrentValueWithButton = "Current Value With Button";
constexpr const char* kShowHitPoints = "Show Hit Points";
// Shown only while the hit points are.
constexpr const char* kHitPointColour = "Hit Point Colour";
constexpr const char* kHitPointSize = "Hit Point Size";
constexpr const char* kHitPointAlpha = "Hit Point Alpha";

using TriggerRow = FXBase::PropertyRow<Fwd::VRLookatTriggerNode, FwdVRLookatTriggerNode>;

bool DependsOnShowHitPoints(const std::string& name)
{
    return name == kHitPointColour || name == kHitPointSize || name == kHitPointAlpha;
}

} // namespace

FwdVRLookatTriggerNode::FwdVRLookatTriggerNode() : FwdBaseNode("VR Look-At Trigger")
{
    BindSceneNode(&m_node);
    using N = Fwd::VRLookatTriggerNode;
    using T = FwdVRLookatTriggerNode;
    using R = FXBase::PropertyRequest;
    // The two current values are written by Update.
    static const TriggerRow kRows[] = {
            TriggerRow{kVRLookatTriggerAttributes, kCurrentValue, "0"}.Kind(FXBase::kRowFloat).ReadOnly(),
            TriggerRow{kVRLookatTriggerAttributes, kCurrentValueWithButton, "0"}.Kind(FXBase::kRowFloat),
            TriggerRow{kVRLookatTriggerAttributes, "Required Hit Duration", "1"}.Drives(&N::m_requiredHitDuration),
            TriggerRow{kVRLookatTriggerAttributes, "Required Hit Duration With Button", "1"}.Drives(
                    &N::m_requiredHitDurationWithButton),
            TriggerRow{kVRLookatTriggerAttributes, "Lookat Speed Multiplier", "0.2"}.Drives(&N::m_lookatSpeedMultiplier),
            TriggerRow{kVRLookatTriggerAttributes, "Check VR Controllers", "1"}
                    .Copies(&N::m_checkControllers)
                    .Widget(R::WIDGET_CHECKBOX),
            TriggerRow{kRendering, kShowHitPoints, "0"}.Copies(&N::m_showHitPoints).Widget(R::WIDGET_CHECKBOX),
            TriggerRow{kRendering, kHitPointSize, "0.1"}.Drives(&N::m_hitPointSize),
            TriggerRow{kRendering, kHitPointAlpha, "1"}.Drives(&N::m_hitPointAlpha),
            TriggerRow{kRendering, kHitPointColour, "1,1,1,1"}.Keeps(&T::m_hitPointColour).Widget(R::WIDGET_COLOUR),
            TriggerRow{kRendering, "Hit Point Image", "0"}.Keeps(&T::m_hitPointImage).Accepts(kImageTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetName("VR Look-At Trigger");
}

FwdVRLookatTriggerNode::~FwdVRLookatTriggerNode() { BindSceneNode(nullptr); }

void FwdVRLookatTriggerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::VRLookatTriggerNode& node = FXBase::ApplyTargetOf<Fwd::VRLookatTriggerNode>(target, m_node);
    std::copy(m_hitPointColour, m_hitPointColour + 4, node.m_hitPointColour);
    const auto* image = dynamic_cast<const Image*>(m_hitPointImage);
    node.SetDefaultTexture(image ? image->GetDeviceTexture() : nullptr);
}

bool FwdVRLookatTriggerNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    using R = FXBase::PropertyRequest;
    if (request.m_property) {
        const std::string& name = request.m_property->GetName();
        if (request.m_code == R::REQUEST_VISIBLE && DependsOnShowHitPoints(name)) {
            // Read from the property: the bound field is only refreshed when
            // the properties are evaluated.
            const auto* show = dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(kRendering, kShowHitPoints));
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
    } shown[] = {{kCurrentValue, m_node.GetCurrentValue()},
                 {kCurrentValueWithButton, m_node.GetCurrentValueWithButton()}};
    for (const auto& value : shown)
        if (FXBase::Property* property = FindProperty(kVRLookatTriggerAttributes, value.m_name))
            property->ShowValue(value.m_value);
}

void FwdVRLookatTriggerNode::OnEvent(FXBase::Event& event)
{
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE || event.GetType() == FXBase::EVENT_RESETSTATE)
        m_node.ResetValues();
    FwdBaseNode::OnEvent(event);
}

} // namespace Tessarine::FwdFX
