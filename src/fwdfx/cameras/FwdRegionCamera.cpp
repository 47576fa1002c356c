#include "fwdfx/cameras/FwdRegionCamera.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";
const char* const kDepthOfField = "Depth Of Field";
using R = FXBase::PropertyRequest;

const std::vector<PropertyAnswer>& Answers()
{
    static const std::vector<PropertyAnswer> table = {
        {"Axis", R::WIDGET_DROPDOWN, {{0, "X"}, {1, "Y"}, {2, "Z"}}, {}},
        {"Orthographic", R::WIDGET_CHECKBOX, {}, {}},
    };
    return table;
}

struct ClipRange {
    const char* m_name;
    float m_min, m_max;
};
const ClipRange kClipRanges[] = {{"Near Clip", 0.0001f, 10000.0f}, {"Far Clip", 0.0001f, 100000.0f}};

} // namespace

FwdRegionCamera::FwdRegionCamera() : FwdBaseModifier("Region Camera")
{
    BindSceneNode(&m_camera);
    AddFloatProperty(kAttributes, "Top Left X", "-10", &m_topLeftX);
    AddFloatProperty(kAttributes, "Top Left Y", "-10", &m_topLeftY);
    AddFloatProperty(kAttributes, "Bottom Right X", "10", &m_bottomRightX);
    AddFloatProperty(kAttributes, "Bottom Right Y", "10", &m_bottomRightY);
    AddFloatProperty(kAttributes, "Distance", "10", &m_distance);
    AddIntProperty(kAttributes, "Axis", "2", &m_axis);
    AddFloatProperty(kAttributes, "Near Clip", "0.01", &m_nearClip);
    AddFloatProperty(kAttributes, "Far Clip", "300", &m_farClip);
    AddFloatProperty(kDepthOfField, "Focal Plane Distance", "10", &m_focalPlaneDistance);
    AddFloatProperty(kDepthOfField, "Focal Range", "5", &m_focalRange);
    AddFloatProperty(kDepthOfField, "Focal Bluriness", "1", &m_focalBluriness);
    AddFloatProperty(kAttributes, "Priority", "0", &m_priority);
    AddIntProperty(kAttributes, "Display Head Index", "0", &m_displayHeadIndex);
    AddIntProperty(kAttributes, "Orthographic", "0", &m_orthographic);
    SetName("Camera");
}

FwdRegionCamera::~FwdRegionCamera()
{
    BindSceneNode(nullptr);
}

void FwdRegionCamera::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Scenegraph::RegionCameraNode& camera = FXBase::ApplyTargetOf<Scenegraph::RegionCameraNode>(
        target, m_camera, Scenegraph::BaseCameraNode::kTypeId);
    BindEnvelope(kAttributes, "Top Left X", 0, &camera.m_topLeftX);
    BindEnvelope(kAttributes, "Top Left Y", 0, &camera.m_topLeftY);
    BindEnvelope(kAttributes, "Bottom Right X", 0, &camera.m_bottomRightX);
    BindEnvelope(kAttributes, "Bottom Right Y", 0, &camera.m_bottomRightY);
    BindEnvelope(kAttributes, "Distance", 0, &camera.m_distance);
    BindEnvelope(kDepthOfField, "Focal Plane Distance", 0, &camera.m_focalPlaneDistance);
    BindEnvelope(kDepthOfField, "Focal Range", 0, &camera.m_focalRange);
    BindEnvelope(kDepthOfField, "Focal Bluriness", 0, &camera.m_focalBluriness);
    BindEnvelope(kAttributes, "Priority", 0, &camera.m_priority);
    camera.m_nearPlane = m_nearClip;
    camera.m_farPlane = m_farClip;
    camera.m_cameraKey = m_displayHeadIndex;
    camera.m_orthographic = m_orthographic != 0;
    camera.m_axis = m_axis;
}

bool FwdRegionCamera::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (AnswerFromTable(request, Answers())) return true;
    if (request.m_code == R::REQUEST_RANGE && request.m_property) {
        for (const ClipRange& range : kClipRanges) {
            if (request.m_property->GetName() != range.m_name) continue;
            request.m_rangeMin = range.m_min;
            request.m_rangeMax = range.m_max;
            return true;
        }
    }
    return FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
