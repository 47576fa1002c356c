#pragma once
// The "VR 360 Camera" node type: a camera that sees everything around its
// position through six cube faces (twelve for stereo) and converts them
// into a 360 or 180 degree image, a cube layout or a linked object's
// surface ("Projection Mode"). Its "Attributes" are the focus and clip
// values, the stereo separation, the VR180 warp, the mesh UV scale, the
// mode, stereo layout, cube face resolution (kept within 64..2048), the
// invert flags and an optional "Shader" replacing the built-in one.
// Declared by its catalogue row and rows (CameraTypeOf); the clamp, the
// shader and which properties the mode enables are its own.

#include "fwd/cameras/PanoramaCameraNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/cameras/CameraPropertyNames.h"
#include "fwdfx/cameras/CameraTypeOf.h"
#include "fwdfx/cameras/WideAngleCameraProperties.h"

namespace Tessarine::FwdFX {

// A document-side class for answers of its own (DescribeProperty), values it keeps itself, an apply step of its own.
class FwdPanoramaCamera : public CameraTypeOf<FwdPanoramaCamera, Fwd::PanoramaCameraNode, WideAngleCameraValues> {
public:
    using N = Fwd::PanoramaCameraNode;
    using Row = FXBase::PropertyRow<N, WideAngleCameraValues>;
    using V = WideAngleCameraValues;
    static constexpr const char* kClassId = "C95D588B-946C-4C8B-B5BB-923889630EDB";
    static constexpr const char* kStereoscopic = "Stereoscopic";
    static constexpr const char* kProjectionMode = "Projection Mode";
    static constexpr const char* kInterocularDistance = "Interoccular Distance";
    static constexpr const char* kConvergenceDistance = "Convergence Distance";
    static constexpr const char* kStereoLayout = "Stereo Layout";
    static constexpr const char* kMaskAngle = "VR180 Mask Angle";
    static constexpr const char* kWarpAmount = "VR180 Warp Amount";
    static constexpr const char* kVR180Zoom = "VR180 Zoom";
    static constexpr const char* kMeshUScale = "Mesh U Scale";
    static constexpr const char* kMeshVScale = "Mesh V Scale";
    static constexpr FXBase::PropertyChoice kProjectionModes[] = {{0, "360 (Equirectangular)"},
                                                                  {1, "180 (Fisheye)"},
                                                                  {2, "Cube, 6x1"},
                                                                  {3, "Cube, 3x2"},
                                                                  {4, "Cube, 2x3"},
                                                                  {5, "180 (Warped)"},
                                                                  {6, "Camera Object (Positions)"},
                                                                  {7, "Camera Object (Uvs)"}};
    static constexpr FXBase::PropertyChoice kStereoLayouts[] = {{0, "Top / Bottom"}, {1, "Side by Side"}};
    static constexpr CameraSet kCameraSet = CameraSet::kFocusClipAndPriority;
    static constexpr uint32_t kCameraSetTypeId = N::kTypeId;
    static constexpr const char* kAttributes = CameraNames::kAttributes;
    static constexpr int32_t kCheckBox = CameraNames::kCheckBox;
    static constexpr Row kLastRows[] = {
            Row{kAttributes, kInterocularDistance, "0.05"}.Drives(&N::m_interocularDistance),
            Row{kAttributes, kConvergenceDistance, "10.0"}.Drives(&N::m_convergenceDistance),
            Row{kAttributes, "Max Near Separation", "1.0"}.Drives(&N::m_maxNearSeparation),
            Row{kAttributes, kMaskAngle, "100.0"}.Drives(&N::m_vr180MaskAngle),
            Row{kAttributes, kWarpAmount, "1.0"}.Drives(&N::m_vr180WarpAmount),
            Row{kAttributes, kVR180Zoom, "0"}.Drives(&N::m_vr180Zoom),
            Row{kAttributes, kMeshUScale, "1"}.Drives(&N::m_meshUScale),
            Row{kAttributes, kMeshVScale, "1"}.Drives(&N::m_meshVScale),
            Row{kAttributes, kProjectionMode, "0"}.Copies(&N::m_projectionMode).NumberedChoices(kProjectionModes),
            Row{kAttributes, kStereoscopic, "0"}.Copies(&N::m_stereoscopic).Widget(kCheckBox),
            Row{kAttributes, kStereoLayout, "0"}.Copies(&N::m_stereoLayout).NumberedChoices(kStereoLayouts),
            Row{kAttributes, CameraNames::kCubeFaceResolution, "1024"}.Keeps(&V::m_cubeFaceResolution),
            Row{kAttributes, "Invert X", "1"}.Copies(&N::m_invertX).Widget(kCheckBox),
            Row{kAttributes, "Invert Y", "0"}.Copies(&N::m_invertY).Widget(kCheckBox),
            Row{kAttributes, "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
};

} // namespace Tessarine::FwdFX
