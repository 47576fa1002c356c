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
    int32_t m_useColourData = 0;
    int32_t m_useDepthData = 0;
    int32_t m_useDistortData = 0;
    FXBase::Resource* m_shader = nullptr;
    Fwd::NCAMCameraNode m_camera;
};

} // namespace Tessarine::FwdFX
