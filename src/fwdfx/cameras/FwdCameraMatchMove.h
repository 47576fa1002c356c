#pragma once
// The "Camera Match Move" node type: a camera whose view is solved from
// tracked video features and a marked plane region (its node inputs
// "Tracked Feature Source" and "Planar Region"). Its lens, clip, choice and
// depth-of-field properties are those of the perspective camera.

#include "fwd/cameras/CameraMatchMoveNode.h"
#include "fwdfx/base/FwdBaseNode.h"

#include <cstdint>

namespace Tessarine::FwdFX {

class FwdCameraMatchMove : public FwdBaseNode {
public:
    FwdCameraMatchMove();
    ~FwdCameraMatchMove() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Camera Match Move"; }

    Fwd::CameraMatchMoveNode& GetCamera() { return m_camera; }

private:
    float m_zoom = 3.2f;
    float m_focalPlaneDistance = 10.0f;
    float m_focalRange = 8.0f;
    float m_focalBluriness = 1.0f;
    float m_nearClip = 0.01f;
    float m_farClip = 300.0f;
    float m_priority = 0.0f;
    int32_t m_displayHeadIndex = 0;
    int32_t m_orthographic = 0;
    Fwd::CameraMatchMoveNode m_camera;
};

} // namespace Tessarine::FwdFX
