#pragma once
// The "Fisheye Camera" node type: a camera that sees "Angle" degrees
// around its view direction (up to the full sphere) in one equidistant
// fisheye image, assembled from six cube-face renders of "Cube Face
// Resolution" (kept within 64..2048). An optional "Shader" replaces the
// built-in conversion. Declared by its catalogue row and rows
// (CameraTypeOf); the clamp and the shader are its own apply step.

#include "fwd/cameras/FishEyeCameraNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/cameras/CameraPropertyNames.h"
#include "fwdfx/cameras/CameraTypeOf.h"
#include "fwdfx/cameras/WideAngleCameraProperties.h"

namespace Tessarine::FwdFX {

// A document-side class for answers of its own (DescribeProperty), values it keeps itself, an apply step of its own.
class FwdFishEyeCamera : public CameraTypeOf<FwdFishEyeCamera, Fwd::FishEyeCameraNode, WideAngleCameraValues> {
public:
    using N = Fwd::FishEyeCameraNode;
    using Row = FXBase::PropertyRow<N, WideAngleCameraValues>;
    using V = WideAngleCameraValues;
    static constexpr const char* kClassId = "55153D13-41EB-452F-8F26-6AC84E308763";
    static constexpr Row kRows[] = {Row{CameraNames::kAttributes, "Angle", "180"}.Drives(&N::m_angle)};
    static constexpr CameraSet kCameraSet = CameraSet::kFocusClipAndPriority;
    static constexpr uint32_t kCameraSetTypeId = N::kTypeId;
    static constexpr Row kLastRows[] = {
            Row{CameraNames::kAttributes, CameraNames::kCubeFaceResolution, "1024"}.Keeps(&V::m_cubeFaceResolution),
            Row{CameraNames::kAttributes, "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
};

} // namespace Tessarine::FwdFX
