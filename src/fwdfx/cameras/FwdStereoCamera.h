#pragma once
// The "Stereo Camera" node type: the perspective camera's properties plus
// the eye separation ("Interoccular Distance", each eye that far to the
// side), the layout the two eye views are composed in ("Stereo Output
// Mode": side by side, left or right eye only, anaglyph, checkerboard) and
// an optional compiled "Shader" that replaces the composition effect.

#include "fwd/cameras/StereoCameraNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/cameras/FwdCamera.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdStereoCamera : public FwdBaseNode {
public:
    FwdStereoCamera();
    ~FwdStereoCamera() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Stereo Camera"; }

    Fwd::StereoCameraNode& GetCamera() { return m_camera; }

private:
    FXBase::Resource* m_shader = nullptr;
    Fwd::StereoCameraNode m_camera;
};

} // namespace Tessarine::FwdFX
