#pragma once
// The "VR 360 Camera" node type: a camera that sees everything around its
// position through six cube faces (twelve for stereo) and converts them
// into a 360 or 180 degree image, a cube layout or a linked object's
// surface ("Projection Mode"). Its "Attributes" are the focus and clip
// values, the stereo separation, the VR180 warp, the mesh UV scale, the
// mode, stereo layout, cube face resolution (kept within 64..2048), the
// invert flags and an optional "Shader" replacing the built-in one.

#include "fwd/cameras/PanoramaCameraNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/cameras/WideAngleCameraProperties.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdPanoramaCamera : public FwdBaseNode {
public:
    FwdPanoramaCamera();
    ~FwdPanoramaCamera() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "VR 360 Camera"; }

    Fwd::PanoramaCameraNode& GetCamera() { return m_camera; }

private:
    int32_t m_cubeFaceResolution = 1024;
    FXBase::Resource* m_shader = nullptr;
    Fwd::PanoramaCameraNode m_camera;
};

} // namespace Tessarine::FwdFX
