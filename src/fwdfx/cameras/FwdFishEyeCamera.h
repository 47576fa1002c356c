#pragma once
// The "Fisheye Camera" node type: a camera that sees "Angle" degrees
// around its view direction (up to the full sphere) in one equidistant
// fisheye image, assembled from six cube-face renders of "Cube Face
// Resolution" (kept within 64..2048). An optional "Shader" replaces the
// built-in conversion.

#include "fwd/cameras/FishEyeCameraNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/cameras/WideAngleCameraProperties.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdFishEyeCamera : public FwdBaseNode {
public:
    FwdFishEyeCamera();
    ~FwdFishEyeCamera() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Fisheye Camera"; }

    Fwd::FishEyeCameraNode& GetCamera() { return m_camera; }

private:
    int32_t m_cubeFaceResolution = 1024;
    FXBase::Resource* m_shader = nullptr;
    Fwd::FishEyeCameraNode m_camera;
};

} // namespace Tessarine::FwdFX
