#pragma once
// The "Cylindrical Camera" node type: a camera that sees all around the
// vertical axis in one cylindrical image the size of the output, from four
// 90-degree renders of "Cube Face Resolution" (kept within 1..2048) in a
// row. "Display Head Index" chooses the display it is offered on; an
// optional "Shader" replaces the built-in conversion.

#include "fwd/cameras/CylindricalCameraNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/cameras/WideAngleCameraProperties.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdCylindricalCamera : public FwdBaseNode {
public:
    FwdCylindricalCamera();
    ~FwdCylindricalCamera() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Cylindrical Camera"; }

    Fwd::CylindricalCameraNode& GetCamera() { return m_camera; }

private:
    int32_t m_cubeFaceResolution = 1024;
    FXBase::Resource* m_shader = nullptr;
    Fwd::CylindricalCameraNode m_camera;
};

} // namespace Tessarine::FwdFX
