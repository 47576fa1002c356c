/*
 * Answers range and enabled requests for properties in the "Attributes" group of a wide-angle
 * camera. Ranges are passed on to CameraPropertySet, while enabled states come from the caller's
 * rules, each of which names a property and the switch it depends on. Other requests return false,
 * which lets the callers go on to their base class.
 */
#include "fwdfx/cameras/WideAngleCameraProperties.h"

#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/cameras/FwdCamera.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"

#include <cmath>
#include <string>

namespace Tessarine::FwdFX {

namespace {

const char* const kWideAngleCameraPropertiesAttributes = "Attributes";

} // namespace

bool DescribeWideAngleProperty(FwdBaseNode& node, FXBase::PropertyRequest& request,
                               const std::vector<WideAngleEnableRule>& rules)
{
    using FXBase::PropertyRequest;
    const FXBase::Property* property = request.m_property;
    const FXBase::PropertyGroup* group = property ? property->GetParentGroup() : nullptr;
    if (!property || !group || group->GetName() != kWideAngleCameraPropertiesAttributes) return false;
    const std::string& name = property->GetName();
    switch (request.m_code) {
    case PropertyRequest::REQUEST_RANGE:
        // The clip planes' ranges are the perspective camera's.
        return CameraPropertySet::Describe(node, request);
    case PropertyRequest::REQUEST_ENABLED:
        // The first rule with the property's name decides, so a second rule for the same name
        // would have no effect.
        for (const WideAngleEnableRule& rule : rules) {
            if (name != rule.m_name) continue;
            // Read from the property: its bound field is only refreshed when
            // the properties are evaluated.
            const auto* on = dynamic_cast<const FXBase::PropertyNumber*>(node.FindProperty(kWideAngleCameraPropertiesAttributes, rule.m_switch));
            const float value = on ? on->GetChannelValue(0) : 0.0f;
            // With a rule value of -1, a switch at 1 enables and 0 disables. With 7, only a switch
            // that rounds to 7 enables.
            request.m_enabled = rule.m_value < 0 ? value != 0.0f : std::lround(value) == rule.m_value;
            return true;
        }
        // No rule names this property, so m_enabled is left untouched.
        return false;
    default:
        return false;
    }
}

} // namespace Tessarine::FwdFX
