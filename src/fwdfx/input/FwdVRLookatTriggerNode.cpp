/*
 * Carries the hit-point colour and image into the run-time node, hides the marker settings while
 * the markers are off, and copies the node's two trigger values back into properties on every
 * update. Each override handles its own part and calls FwdBaseNode for the rest, so the rows keep
 * working.
 */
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

bool DependsOnShowHitPoints(const std::string& name)
{
    using T = FwdVRLookatTriggerNode;
    return name == T::kHitPointColour || name == T::kHitPointSize || name == T::kHitPointAlpha;
}

} // namespace

// With no image chosen, or a resource of another class, the cast gives null and the node gets a
// null default texture.
void FwdVRLookatTriggerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::VRLookatTriggerNode& node = FXBase::ApplyTargetOf<Fwd::VRLookatTriggerNode>(target, m_node);
    std::copy(V::m_hitPointColour, V::m_hitPointColour + 4, node.m_hitPointColour);
    const auto* image = dynamic_cast<const Image*>(m_hitPointImage);
    node.SetDefaultTexture(image ? image->GetDeviceTexture() : nullptr);
}

bool FwdVRLookatTriggerNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_property) {
        const std::string& name = request.m_property->GetName();
        // The three marker settings are answered here for visibility alone; any other request
        // about them goes to the base class. A missing "Show Hit Points" property counts as off.
        if (request.m_code == R::REQUEST_VISIBLE && DependsOnShowHitPoints(name)) {
            // Read from the property: the bound field is only refreshed when
            // the properties are evaluated.
            const auto* show = dynamic_cast<const FXBase::PropertyNumber*>(FindProperty("Rendering", kShowHitPoints));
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
        if (FXBase::Property* property = FindProperty("Attributes", value.m_name)) property->ShowValue(value.m_value);
}

void FwdVRLookatTriggerNode::OnEvent(FXBase::Event& event)
{
    // The reset touches only the run-time node; the two shown properties follow at the next
    // Update. The base class still receives the event.
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE || event.GetType() == FXBase::EVENT_RESETSTATE)
        m_node.ResetValues();
    FwdBaseNode::OnEvent(event);
}

} // namespace Tessarine::FwdFX
