#pragma once
// The "Hardware Tracking Camera" node type: a camera that follows a real
// film camera measured by a camera-tracking system (pose and lens field of
// view every frame), with the tracked camera's live picture composited into
// the layer and the rendered image warped by the real lens. Its "Transform"
// offsets the tracked pose; "NCAM Position X/Y/Z" show the tracked position
// and are written by the node itself. Declared by its catalogue row
// (CameraTypeOf); its rows follow the shown position, so it declares them
// itself.

#include "fwd/cameras/NCAMCameraNode.h"
#include "fwdfx/cameras/CameraTypeOf.h"

#include <cstdint>

namespace Tessarine::FwdFX {

// What the tracking camera keeps for its apply step.
struct NCAMCameraValues {
    int32_t m_useColourData = 0;
    int32_t m_useDepthData = 0;
    int32_t m_useDistortData = 0;
    FXBase::Resource* m_shader = nullptr;
};

// A document-side class for answers of its own (DescribeProperty), an update step of its own, values it keeps itself, an apply step of its own.
class FwdNCAMCamera : public CameraTypeOf<FwdNCAMCamera, Fwd::NCAMCameraNode, NCAMCameraValues> {
public:
    static constexpr const char* kClassId = "02974F4E-7E2D-4B17-8729-0A0C76D66B94";

    FwdNCAMCamera();

    void Update(FXBase::UpdateContext& context) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

private:
    float m_trackedPosition[3] = {0, 0, 0};
};

} // namespace Tessarine::FwdFX
