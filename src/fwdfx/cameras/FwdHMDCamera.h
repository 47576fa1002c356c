#pragma once
// The "VR Headset Camera" node type: a camera that renders both eyes of a
// headset, placed by the headset's tracking relative to the node. It keeps
// the camera's lens at its defaults (the headset's projections are used)
// and adds the recentring switches, dynamic resolution and an optional
// compiled "Shader" for the upsampling pass.

#include "fwd/cameras/HMDCameraNode.h"
#include "fwdfx/base/FwdBaseNode.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdHMDCamera : public FwdBaseNode {
public:
    FwdHMDCamera();
    ~FwdHMDCamera() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Camera"; }

    Fwd::HMDCameraNode& GetCamera() { return m_camera; }

private:
    float m_focalPlaneDistance = 10.0f;
    float m_focalRange = 8.0f;
    float m_focalBluriness = 1.0f;
    float m_nearClip = 0.01f;
    float m_farClip = 300.0f;
    float m_priority = 0.0f;
    float m_dynamicMinScale = 0.5f;
    float m_dynamicMaxScale = 1.0f;
    int32_t m_useDynamicResolution = 0;
    int32_t m_recentre[3] = {0, 0, 0};
    FXBase::Resource* m_shader = nullptr;
    Fwd::HMDCameraNode m_camera;
};

} // namespace Tessarine::FwdFX
