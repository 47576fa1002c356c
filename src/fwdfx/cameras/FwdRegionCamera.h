#pragma once
// The "Region Camera" node type: a camera that frames an axis-aligned
// rectangle of one of the planes through the origin ("Axis" X, Y or Z)
// from "Distance" away, whatever the output's shape. It has no transform
// of its own: its pose follows from the rectangle. Declared by its
// catalogue row and rows (CameraTypeOf); its new nodes are named "Camera".

#include "fwd/cameras/RegionCameraNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/cameras/CameraPropertyNames.h"
#include "fwdfx/cameras/CameraTypeOf.h"

namespace Tessarine::FwdFX {

class FwdRegionCamera : public CameraTypeOf<FwdRegionCamera, Fwd::RegionCameraNode, FXBase::NoOwner, FwdBaseModifier> {
public:
    using N = Fwd::RegionCameraNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "8F0E020A-9D6A-46E7-8923-85C38220B015";
    static constexpr const char* kNodeName = "Camera";
    // Values go to any camera given.
    static constexpr uint32_t kApplyTypeId = Scenegraph::BaseCameraNode::kTypeId;
    static constexpr const char* kAttributes = CameraNames::kAttributes;
    static constexpr const char* kDepthOfField = "Depth Of Field";
    static constexpr FXBase::PropertyChoice kAxes[] = {{0, "X"}, {1, "Y"}, {2, "Z"}};
    static constexpr Row kRows[] = {
            Row{kAttributes, "Top Left X", "-10"}.Drives(&N::m_topLeftX),
            Row{kAttributes, "Top Left Y", "-10"}.Drives(&N::m_topLeftY),
            Row{kAttributes, "Bottom Right X", "10"}.Drives(&N::m_bottomRightX),
            Row{kAttributes, "Bottom Right Y", "10"}.Drives(&N::m_bottomRightY),
            Row{kAttributes, "Distance", "10"}.Drives(&N::m_distance),
            Row{kAttributes, "Axis", "2"}.Copies(&N::m_axis).NumberedChoices(kAxes),
            Row{kAttributes, "Near Clip", "0.01"}.Copies(&N::m_nearPlane),
            Row{kAttributes, "Far Clip", "300"}.Copies(&N::m_farPlane),
            Row{kDepthOfField, "Focal Plane Distance", "10"}.Drives(&N::m_focalPlaneDistance),
            Row{kDepthOfField, "Focal Range", "5"}.Drives(&N::m_focalRange),
            Row{kDepthOfField, "Focal Bluriness", "1"}.Drives(&N::m_focalBluriness),
            Row{kAttributes, "Priority", "0"}.Drives(&N::m_priority),
            Row{kAttributes, "Display Head Index", "0"}.Copies(&N::m_cameraKey),
            Row{kAttributes, "Orthographic", "0"}.Copies(&N::m_orthographic).Widget(CameraNames::kCheckBox),
    };
};

} // namespace Tessarine::FwdFX
