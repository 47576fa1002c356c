#include "fwdfx/cameras/FwdRegionCamera.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fwdfx/cameras/FwdCamera.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kAttributes = "Attributes";
constexpr const char* kDepthOfField = "Depth Of Field";
using R = FXBase::PropertyRequest;

constexpr FXBase::PropertyChoice kAxes[] = {{0, "X"}, {1, "Y"}, {2, "Z"}};
using RegionRow = FXBase::PropertyRow<Scenegraph::RegionCameraNode>;
using N = Scenegraph::RegionCameraNode;
constexpr RegionRow kRows[] = {
        RegionRow{kAttributes, "Top Left X", "-10"}.Drives(&N::m_topLeftX),
        RegionRow{kAttributes, "Top Left Y", "-10"}.Drives(&N::m_topLeftY),
        RegionRow{kAttributes, "Bottom Right X", "10"}.Drives(&N::m_bottomRightX),
        RegionRow{kAttributes, "Bottom Right Y", "10"}.Drives(&N::m_bottomRightY),
        RegionRow{kAttributes, "Distance", "10"}.Drives(&N::m_distance),
        RegionRow{kAttributes, "Axis", "2"}.Copies(&N::m_axis).NumberedChoices(kAxes),
        RegionRow{kAttributes, "Near Clip", "0.01"}.Copies(&N::m_nearPlane),
        RegionRow{kAttributes, "Far Clip", "300"}.Copies(&N::m_farPlane),
        RegionRow{kDepthOfField, "Focal Plane Distance", "10"}.Drives(&N::m_focalPlaneDistance),
        RegionRow{kDepthOfField, "Focal Range", "5"}.Drives(&N::m_focalRange),
        RegionRow{kDepthOfField, "Focal Bluriness", "1"}.Drives(&N::m_focalBluriness),
        RegionRow{kAttributes, "Priority", "0"}.Drives(&N::m_priority),
        RegionRow{kAttributes, "Display Head Index", "0"}.Copies(&N::m_cameraKey),
        RegionRow{kAttributes, "Orthographic", "0"}.Copies(&N::m_orthographic).Widget(R::WIDGET_CHECKBOX),
};

} // namespace

FwdRegionCamera::FwdRegionCamera() : FwdBaseModifier("Region Camera")
{
    BindSceneNode(&m_camera);
    FXBase::AddPropertyRows(*this, kRows, m_camera, Scenegraph::BaseCameraNode::kTypeId);
    SetName("Camera");
}

FwdRegionCamera::~FwdRegionCamera()
{
    BindSceneNode(nullptr);
}

bool FwdRegionCamera::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The clip planes' ranges are the perspective camera's.
    return CameraPropertySet::Describe(*this, request) || FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
