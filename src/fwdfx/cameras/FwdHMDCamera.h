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
    FXBase::Resource* m_shader = nullptr;
    Fwd::HMDCameraNode m_camera;
};

} // namespace Tessarine::FwdFX
