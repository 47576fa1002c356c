/*
 * Declares the region camera's properties directly against its scene node and manages that node's
 * binding. The constructor binds m_camera and adds the rows, and the destructor undoes the
 * binding. Property questions go to the shared camera answers first and then to the base.
 */
#include "fwdfx/cameras/FwdRegionCamera.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fwdfx/cameras/FwdCamera.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kRegionAttributes = "Attributes";
constexpr const char* kDepthOfField = "Depth Of Field";
using RegionR = FXBase::PropertyRequest;

// The number is what the "Axis" row copies into m_axis; its default "2" selects Z.
constexpr FXBase::PropertyChoice kAxes[] = {{0, "X"}, {1, "Y"}, {2, "Z"}};
using RegionRow = FXBase::PropertyRow<Scenegraph::RegionCameraNode>;
using RegionN = Scenegraph::RegionCameraNode;
// The defaults frame a square from -10 to 10 both ways, 20 units a side, seen along Z from a
// distance of 10. The three focus rows sit in a group of their own, so a lookup by group and name
// must use "Depth Of Field" for them.
constexpr RegionRow kRegionRows[] = {
        RegionRow{kRegionAttributes, "Top Left X", "-10"}.Drives(&RegionN::m_topLeftX),
        RegionRow{kRegionAttributes, "Top Left Y", "-10"}.Drives(&RegionN::m_topLeftY),
        RegionRow{kRegionAttributes, "Bottom Right X", "10"}.Drives(&RegionN::m_bottomRightX),
        RegionRow{kRegionAttributes, "Bottom Right Y", "10"}.Drives(&RegionN::m_bottomRightY),
        RegionRow{kRegionAttributes, "Distance", "10"}.Drives(&RegionN::m_distance),
        RegionRow{kRegionAttributes, "Axis", "2"}.Copies(&RegionN::m_axis).NumberedChoices(kAxes),
        RegionRow{kRegionAttributes, "Near Clip", "0.01"}.Copies(&RegionN::m_nearPlane),
        RegionRow{kRegionAttributes, "Far Clip", "300"}.Copies(&RegionN::m_farPlane),
        RegionRow{kDepthOfField, "Focal Plane Distance", "10"}.Drives(&RegionN::m_focalPlaneDistance),
        RegionRow{kDepthOfField, "Focal Range", "5"}.Drives(&RegionN::m_focalRange),
        RegionRow{kDepthOfField, "Focal Bluriness", "1"}.Drives(&RegionN::m_focalBluriness),
        RegionRow{kRegionAttributes, "Priority", "0"}.Drives(&RegionN::m_priority),
        RegionRow{kRegionAttributes, "Display Head Index", "0"}.Copies(&RegionN::m_cameraKey),
        RegionRow{kRegionAttributes, "Orthographic", "0"}.Copies(&RegionN::m_orthographic).Widget(RegionR::WIDGET_CHECKBOX),
};

} // namespace

FwdRegionCamera::FwdRegionCamera() : FwdBaseModifier("Region Camera")
{
    BindSceneNode(&m_camera);
    FXBase::AddPropertyRows(*this, kRegionRows, m_camera, Scenegraph::BaseCameraNode::kTypeId);
    // The node's own name, distinct from the type name "Region Camera" given to the base.
    SetName("Camera");
}

FwdRegionCamera::~FwdRegionCamera()
{
    // A destructor's body runs before members and bases are destroyed, so the binding is cleared
    // while m_camera still exists.
    BindSceneNode(nullptr);
}

bool FwdRegionCamera::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The clip planes' ranges are the perspective camera's.
    return CameraPropertySet::Describe(*this, request) || FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
