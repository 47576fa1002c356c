/*
 * Exposes the run-time camera as document properties. Values reach it in ApplyProperties by two
 * routes: the properties named in kBoundNames are bound to envelopes, and the others are copied
 * from their fields at each call. DescribeProperty answers range, checkbox and enabled requests
 * from small name tables and passes the rest to the base. The tables match the constructor's names
 * as strings, so a renamed property must be changed in both.
 */
#include "fwdfx/FwdCamera.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"

#include <iterator>

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";
const char* const kUseFieldOfViewY = "Use Field Of View Y";
const char* const kLockAspectRatio = "Lock Aspect Ratio";

// The properties bound to the run-time camera's envelope of the same name.
const char* const kBoundNames[] = {"Zoom",     "Field Of View Y", "Focal Plane Distance",
                                   "Focal Range", "Focal Bluriness", "Priority",
                                   "Aspect Ratio", "Film Offset X",  "Film Offset Y"};

struct Range {
    const char* m_name;
    float m_min, m_max;
};
const Range kRanges[] = {{"Near Clip", 0.0001f, 10000.0f}, {"Far Clip", 0.0001f, 100000.0f}};

const char* const kCheckboxes[] = {kUseFieldOfViewY, "Use Field Of View Y As X", "Orthographic", kLockAspectRatio};

// Which switch a property's enabled answer follows, and whether it is
// enabled while the switch is on (true) or off (false).
struct EnableRule {
    const char* m_name;
    const char* m_switch;
    bool m_whenOn;
};
const EnableRule kEnableRules[] = {
    {"Zoom", kUseFieldOfViewY, false},
    {"Field Of View Y", kUseFieldOfViewY, true},
    {"Use Field Of View Y As X", kUseFieldOfViewY, true},
    {"Aspect Ratio", kLockAspectRatio, true},
};

} // namespace

FwdCamera::FwdCamera() : FwdBaseNode("Camera")
{
    BindSceneNode(&m_camera);
    AddFloatProperty(kAttributes, "Zoom", "3.2", &m_zoom);
    AddFloatProperty(kAttributes, "Field Of View Y", "35", &m_fieldOfViewY);
    // Off by default, so a new camera has "Zoom" enabled and the two field of view properties
    // disabled.
    AddIntProperty(kAttributes, kUseFieldOfViewY, "0", &m_useFieldOfViewY);
    AddIntProperty(kAttributes, "Use Field Of View Y As X", "0", &m_useFieldOfViewYAsX);
    AddFloatProperty(kAttributes, "Focal Plane Distance", "10", &m_focalPlaneDistance);
    AddFloatProperty(kAttributes, "Focal Range", "8", &m_focalRange);
    AddFloatProperty(kAttributes, "Focal Bluriness", "1", &m_focalBluriness);
    AddFloatProperty(kAttributes, "Near Clip", "0.01", &m_nearClip);
    AddFloatProperty(kAttributes, "Far Clip", "300", &m_farClip);
    AddFloatProperty(kAttributes, "Priority", "0", &m_priority);
    AddIntProperty(kAttributes, "Display Head Index", "0", &m_displayHeadIndex);
    AddIntProperty(kAttributes, "Orthographic", "0", &m_orthographic);
    AddIntProperty(kAttributes, kLockAspectRatio, "0", &m_lockAspectRatio);
    AddFloatProperty(kAttributes, "Aspect Ratio", "1.777", &m_aspectRatio);
    AddFloatProperty(kAttributes, "Film Offset X", "0", &m_filmOffsetX);
    AddFloatProperty(kAttributes, "Film Offset Y", "0", &m_filmOffsetY);
    SetName("Camera");
}

FwdCamera::~FwdCamera()
{
    // m_camera is destroyed before the base class destructor runs, so the base must let go of its
    // pointer here.
    BindSceneNode(nullptr);
}

void FwdCamera::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Scenegraph::BaseNode* node = FXBase::SceneNodeOf(target);
    Scenegraph::CameraNode* camera = &m_camera;
    // The type check is what makes the static_cast valid. A target without a scene node, or with
    // one of another kind, leaves the node's own m_camera as the destination.
    if (node && node->IsKindOf(Scenegraph::CameraNode::kTypeId)) camera = static_cast<Scenegraph::CameraNode*>(node);

    // Entry i belongs to kBoundNames[i], so a new envelope goes in at the same position in both
    // lists. The assert below catches a difference in length but not two swapped entries.
    Scenegraph::Envelope* const envelopes[] = {
        &camera->m_zoom,     &camera->m_fieldOfViewY, &camera->m_focalPlaneDistance,
        &camera->m_focalRange, &camera->m_focalBluriness, &camera->m_priority,
        &camera->m_aspectRatio, &camera->m_filmOffsetX,  &camera->m_filmOffsetY};
    static_assert(std::size(kBoundNames) == std::size(envelopes));
    // Bound anew at each call, because the camera chosen above depends on the target.
    for (size_t i = 0; i < std::size(kBoundNames); ++i) BindEnvelope(kAttributes, kBoundNames[i], 0, envelopes[i]);

    // Plain values, not envelopes: a change to one of these gets to the camera only with the next
    // call. Any nonzero integer counts as on.
    camera->m_lockAspectRatio = m_lockAspectRatio != 0;
    camera->m_nearPlane = m_nearClip;
    camera->m_farPlane = m_farClip;
    camera->m_cameraKey = m_displayHeadIndex;
    camera->m_orthographic = m_orthographic != 0;
    camera->m_useFieldOfView = m_useFieldOfViewY != 0;
    camera->m_fieldOfViewIsHorizontal = m_useFieldOfViewYAsX != 0;
}

bool FwdCamera::DescribeProperty(FXBase::PropertyRequest& request)
{
    using FXBase::PropertyRequest;
    const FXBase::Property* property = request.m_property;
    const FXBase::PropertyGroup* group = property ? property->GetParentGroup() : nullptr;
    // Keeps a property of the same name in another group from getting the camera's answers, and
    // guards the dereferences below.
    if (!property || !group || group->GetName() != kAttributes) return FwdBaseNode::DescribeProperty(request);
    const std::string& name = property->GetName();
    switch (request.m_code) {
    case PropertyRequest::REQUEST_RANGE:
        for (const Range& range : kRanges) {
            if (name != range.m_name) continue;
            request.m_rangeMin = range.m_min;
            request.m_rangeMax = range.m_max;
            return true;
        }
        // No table entry matched: leaving the switch leads to the base class call at the end.
        break;
    case PropertyRequest::REQUEST_WIDGET_KIND:
        for (const char* checkbox : kCheckboxes) {
            if (name != checkbox) continue;
            request.m_widgetKind = PropertyRequest::WIDGET_CHECKBOX;
            return true;
        }
        break;
    case PropertyRequest::REQUEST_ENABLED:
        for (const EnableRule& rule : kEnableRules) {
            if (name != rule.m_name) continue;
            // Read from the property: its bound field is only refreshed when
            // the properties are evaluated.
            const auto* on = dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(kAttributes, rule.m_switch));
            // A switch that cannot be found counts as off.
            const bool switchOn = on && on->GetChannelValue(0) != 0.0f;
            // With "Use Field Of View Y" at 0, "Zoom" compares false with false and is enabled,
            // while "Field Of View Y" compares false with true and is disabled.
            request.m_enabled = switchOn == rule.m_whenOn;
            return true;
        }
        break;
    default: break;
    }
    return FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
