#pragma once
// The "Hardware Tracking Camera" node type: a camera that follows a real
// film camera measured by a camera-tracking system (pose and lens field of
// view every frame), with the tracked camera's live picture composited into
// the layer and the rendered image warped by the real lens. Its "Transform"
// offsets the tracked pose; "NCAM Position X/Y/Z" show the tracked position
// and are written by the node itself.

#include "fwd/cameras/NCAMCameraNode.h"
#include "fwdfx/base/FwdBaseNode.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdNCAMCamera : public FwdBaseNode {
public:
    FwdNCAMCamera();
    ~FwdNCAMCamera() override;

    void Update(FXBase::UpdateContext& context) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Hardware Tracking Camera"; }

    Fwd::NCAMCameraNode& GetCamera() { return m_camera; }

private:
    float m_trackedPosition[3] = {0, 0, 0};
    float m_focalPlaneDistance = 10.0f;
    float m_focalRange = 8.0f;
    float m_focalBluriness = 1.0f;
    float m_nearClip = 0.1f;
    float m_farClip = 10000.0f;
    float m_priority = 0.0f;
    float m_fieldOfView = 60.0f;
    float m_fovOffset = 0.0f;
    int32_t m_displayHeadIndex = 0;
    int32_t m_lockAspectRatio = 1;
    float m_aspectRatio = 1.777f;
    int32_t m_useColourData = 0;
    int32_t m_useDepthData = 0;
    int32_t m_useDistortData = 0;
    int32_t m_overrideFieldOfView = 0;
    FXBase::Resource* m_shader = nullptr;
    Fwd::NCAMCameraNode m_camera;
};

} // namespace Tessarine::FwdFX
