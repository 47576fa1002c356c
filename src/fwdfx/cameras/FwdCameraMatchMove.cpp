#include "fwdfx/cameras/FwdCameraMatchMove.h"

#include "fwdfx/cameras/FwdCamera.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";

} // namespace

FwdCameraMatchMove::FwdCameraMatchMove() : FwdBaseNode("Camera Match Move")
{
    BindSceneNode(&m_camera);
    AddFloatProperty(kAttributes, "Zoom", "3.2", &m_zoom);
    AddFloatProperty(kAttributes, "Focal Plane Distance", "10", &m_focalPlaneDistance);
    AddFloatProperty(kAttributes, "Focal Range", "8", &m_focalRange);
    AddFloatProperty(kAttributes, "Focal Bluriness", "1", &m_focalBluriness);
    AddFloatProperty(kAttributes, "Near Clip", "0.01", &m_nearClip);
    AddFloatProperty(kAttributes, "Far Clip", "300", &m_farClip);
    AddFloatProperty(kAttributes, "Priority", "0", &m_priority);
    AddIntProperty(kAttributes, "Display Head Index", "0", &m_displayHeadIndex);
    AddIntProperty(kAttributes, "Orthographic", "0", &m_orthographic);
}

FwdCameraMatchMove::~FwdCameraMatchMove()
{
    BindSceneNode(nullptr);
}

void FwdCameraMatchMove::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Scenegraph::CameraNode& camera = CameraPropertySet::Target(target, m_camera);
    BindEnvelope(kAttributes, "Zoom", 0, &camera.m_zoom);
    BindEnvelope(kAttributes, "Focal Plane Distance", 0, &camera.m_focalPlaneDistance);
    BindEnvelope(kAttributes, "Focal Range", 0, &camera.m_focalRange);
    BindEnvelope(kAttributes, "Focal Bluriness", 0, &camera.m_focalBluriness);
    BindEnvelope(kAttributes, "Priority", 0, &camera.m_priority);
    camera.m_nearPlane = m_nearClip;
    camera.m_farPlane = m_farClip;
    camera.m_cameraKey = m_displayHeadIndex;
    camera.m_orthographic = m_orthographic != 0;
}

bool FwdCameraMatchMove::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The checkbox and the clip ranges are the perspective camera's.
    return CameraPropertySet::Describe(*this, request) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
