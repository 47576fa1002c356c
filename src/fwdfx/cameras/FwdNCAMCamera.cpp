#include "fwdfx/cameras/FwdNCAMCamera.h"

#include "core/system/StringUtils.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/cameras/WideAngleCameraProperties.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";
const char* const kNCAMProperties = "NCAM Properties";
const char* const kLockAspectRatio = "Lock Aspect Ratio";
const char* const kPositionNames[3] = {"NCAM Position X", "NCAM Position Y", "NCAM Position Z"};
using R = FXBase::PropertyRequest;

const std::vector<PropertyAnswer>& Answers()
{
    static const std::vector<PropertyAnswer> table = {
        {"Use Colour Data", R::WIDGET_CHECKBOX, {}, {}}, {"Use Depth Data", R::WIDGET_CHECKBOX, {}, {}},
        {"Use Distort Data", R::WIDGET_CHECKBOX, {}, {}}, {"Override FOV", R::WIDGET_CHECKBOX, {}, {}},
        {kLockAspectRatio, R::WIDGET_CHECKBOX, {}, {}},   {"Shader", 0, {}, {kShaderResourceType}},
    };
    return table;
}

// "Aspect Ratio" counts only while the aspect is locked.
const std::vector<WideAngleEnableRule> kEnableRules = {{"Aspect Ratio", kLockAspectRatio, -1}};

} // namespace

FwdNCAMCamera::FwdNCAMCamera() : FwdBaseNode("Hardware Tracking Camera")
{
    BindSceneNode(&m_camera);
    for (int i = 0; i < 3; ++i) AddFloatProperty(kNCAMProperties, kPositionNames[i], "0", &m_trackedPosition[i]);
    AddFloatProperty(kAttributes, "Focal Plane Distance", "10", &m_focalPlaneDistance);
    AddFloatProperty(kAttributes, "Focal Range", "8", &m_focalRange);
    AddFloatProperty(kAttributes, "Focal Bluriness", "1", &m_focalBluriness);
    AddFloatProperty(kAttributes, "Near Clip", "0.1", &m_nearClip);
    AddFloatProperty(kAttributes, "Far Clip", "10000", &m_farClip);
    AddFloatProperty(kAttributes, "Priority", "0", &m_priority);
    AddFloatProperty(kAttributes, "Field Of View", "60", &m_fieldOfView);
    AddFloatProperty(kAttributes, "FOV Offset", "0", &m_fovOffset);
    AddIntProperty(kAttributes, "Display Head Index", "0", &m_displayHeadIndex);
    AddIntProperty(kAttributes, "Use Colour Data", "0", &m_useColourData);
    AddIntProperty(kAttributes, "Use Depth Data", "0", &m_useDepthData);
    AddIntProperty(kAttributes, "Use Distort Data", "0", &m_useDistortData);
    AddIntProperty(kAttributes, "Override FOV", "0", &m_overrideFieldOfView);
    AddIntProperty(kAttributes, kLockAspectRatio, "1", &m_lockAspectRatio);
    AddFloatProperty(kAttributes, "Aspect Ratio", "1.777", &m_aspectRatio);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shader);
    SetName("Hardware Tracking Camera");
}

FwdNCAMCamera::~FwdNCAMCamera()
{
    BindSceneNode(nullptr);
}

void FwdNCAMCamera::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    const Core::Matrix44& pose = m_camera.m_trackingMatrix;
    for (int i = 0; i < 3; ++i) {
        m_trackedPosition[i] = pose.Element(12 + i);
        // Shown, never applied: the camera reads the tracker itself.
        if (FXBase::Property* property = FindProperty(kNCAMProperties, kPositionNames[i]))
            property->FromString(Core::FormatString("%f", double(m_trackedPosition[i])));
    }
}

void FwdNCAMCamera::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Scenegraph::NCAMCameraNode& camera = FXBase::ApplyTargetOf<Scenegraph::NCAMCameraNode>(
        target, m_camera, Scenegraph::BaseCameraNode::kTypeId);
    BindEnvelope(kAttributes, "Focal Plane Distance", 0, &camera.m_focalPlaneDistance);
    BindEnvelope(kAttributes, "Focal Range", 0, &camera.m_focalRange);
    BindEnvelope(kAttributes, "Focal Bluriness", 0, &camera.m_focalBluriness);
    BindEnvelope(kAttributes, "Priority", 0, &camera.m_priority);
    BindEnvelope(kAttributes, "Field Of View", 0, &camera.m_fieldOfView);
    BindEnvelope(kAttributes, "FOV Offset", 0, &camera.m_fovOffset);
    BindEnvelope(kAttributes, "Aspect Ratio", 0, &camera.m_aspectRatio);
    camera.m_lockAspectRatio = m_lockAspectRatio != 0;
    camera.m_nearPlane = m_nearClip;
    camera.m_farPlane = m_farClip;
    camera.m_cameraKey = m_displayHeadIndex;
    camera.m_orthographic = false;
    camera.m_overrideFieldOfView = m_overrideFieldOfView != 0;
    if (auto* tracked = dynamic_cast<Fwd::NCAMCameraNode*>(&camera)) {
        tracked->m_useColourData = m_useColourData != 0;
        tracked->m_useDepthData = m_useDepthData != 0;
        tracked->m_useDistortData = m_useDistortData != 0;
        tracked->SetOverrideEffect(ShaderResource::GetShaderOf(m_shader));
    }
}

bool FwdNCAMCamera::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The clip ranges and the table's and rule's answers are those the
    // wide-angle cameras give.
    return DescribeWideAngleProperty(*this, request, Answers(), kEnableRules) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
