#include "fwdfx/cameras/WideAngleCameraProperties.h"

#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/cameras/FwdCamera.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"
#include "scenegraph/cameras/CameraNode.h"

#include <cmath>
#include <string>

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";

} // namespace

void WideAngleCommonProperties::Register(FwdBaseNode& node)
{
    node.AddFloatProperty(kAttributes, "Focal Plane Distance", "10", &m_focalPlaneDistance);
    node.AddFloatProperty(kAttributes, "Focal Range", "8", &m_focalRange);
    node.AddFloatProperty(kAttributes, "Focal Bluriness", "1", &m_focalBluriness);
    node.AddFloatProperty(kAttributes, "Near Clip", "0.01", &m_nearClip);
    node.AddFloatProperty(kAttributes, "Far Clip", "300", &m_farClip);
    node.AddFloatProperty(kAttributes, "Priority", "0", &m_priority);
}

void WideAngleCommonProperties::Apply(FwdBaseNode& node, Scenegraph::CameraNode& camera) const
{
    node.BindEnvelope(kAttributes, "Focal Plane Distance", 0, &camera.m_focalPlaneDistance);
    node.BindEnvelope(kAttributes, "Focal Range", 0, &camera.m_focalRange);
    node.BindEnvelope(kAttributes, "Focal Bluriness", 0, &camera.m_focalBluriness);
    node.BindEnvelope(kAttributes, "Priority", 0, &camera.m_priority);
    camera.m_nearPlane = m_nearClip;
    camera.m_farPlane = m_farClip;
}

bool DescribeWideAngleProperty(FwdBaseNode& node, FXBase::PropertyRequest& request,
                               const std::vector<PropertyAnswer>& table,
                               const std::vector<WideAngleEnableRule>& rules)
{
    using FXBase::PropertyRequest;
    const FXBase::Property* property = request.m_property;
    const FXBase::PropertyGroup* group = property ? property->GetParentGroup() : nullptr;
    if (!property || !group || group->GetName() != kAttributes) return false;
    const std::string& name = property->GetName();
    switch (request.m_code) {
    case PropertyRequest::REQUEST_RANGE:
        // The clip planes' ranges are the perspective camera's.
        return CameraPropertySet::Describe(node, request);
    case PropertyRequest::REQUEST_ENABLED:
        for (const WideAngleEnableRule& rule : rules) {
            if (name != rule.m_name) continue;
            // Read from the property: its bound field is only refreshed when
            // the properties are evaluated.
            const auto* on = dynamic_cast<const FXBase::PropertyNumber*>(node.FindProperty(kAttributes, rule.m_switch));
            const float value = on ? on->GetChannelValue(0) : 0.0f;
            request.m_enabled = rule.m_value < 0 ? value != 0.0f : std::lround(value) == rule.m_value;
            return true;
        }
        return false;
    default: return AnswerFromTable(request, table);
    }
}

} // namespace Tessarine::FwdFX
