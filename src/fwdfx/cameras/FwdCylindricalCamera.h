#pragma once
// The "Cylindrical Camera" node type: a camera that sees all around the
// vertical axis in one cylindrical image the size of the output, from four
// 90-degree renders of "Cube Face Resolution" (kept within 1..2048) in a
// row. "Display Head Index" chooses the display it is offered on; an
// optional "Shader" replaces the built-in conversion. Declared by its
// catalogue row and rows (CameraTypeOf); the clamp and the shader are its
// own apply step.

#include "fwd/cameras/CylindricalCameraNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/cameras/CameraPropertyNames.h"
#include "fwdfx/cameras/CameraTypeOf.h"
#include "fwdfx/cameras/WideAngleCameraProperties.h"

namespace Tessarine::FwdFX {

// A document-side class for answers of its own (DescribeProperty), values it keeps itself, an apply step of its own.
class FwdCylindricalCamera
    : public CameraTypeOf<FwdCylindricalCamera, Fwd::CylindricalCameraNode, WideAngleCameraValues> {
public:
    using N = Fwd::CylindricalCameraNode;
    using Row = FXBase::PropertyRow<N, WideAngleCameraValues>;
    using V = WideAngleCameraValues;
    static constexpr const char* kClassId = "0D206A91-6F08-462A-A5DD-D4484FD44B1F";
    static constexpr CameraSet kCameraSet = CameraSet::kFocusClipAndPriority;
    static constexpr uint32_t kCameraSetTypeId = N::kTypeId;
    static constexpr Row kLastRows[] = {
            Row{CameraNames::kAttributes, "Display Head Index", "0"}.Copies(&N::m_cameraKey),
            Row{CameraNames::kAttributes, CameraNames::kCubeFaceResolution, "1024"}.Keeps(&V::m_cubeFaceResolution),
            Row{CameraNames::kAttributes, "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
};

} // namespace Tessarine::FwdFX
