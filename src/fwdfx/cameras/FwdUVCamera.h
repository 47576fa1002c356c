#pragma once
// The "UV Camera" node type: draws objects in their texture space instead
// of through a lens ("UV Channel": the colour or the light-map
// coordinates; "Flip X", "Flip Y" mirror the layout, "Invert Normals"
// turns the surfaces over) and spreads the result "UV Border (Pixels)"
// texels into the gutter around each island. "Object Nodes" limits it to
// some objects. Older documents name the border "Gutter Fill Amount
// (Pixels)".

#include "fwd/cameras/UVCameraNode.h"
#include "fwdfx/base/FwdBaseNode.h"

#include <cstdint>

namespace Tessarine::FwdFX {

class FwdUVCamera : public FwdBaseNode {
public:
    FwdUVCamera();
    ~FwdUVCamera() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "UV Camera"; }

    Fwd::UVCameraNode& GetCamera() { return m_camera; }

private:
    int32_t m_uvBorderPixels = 0;
    Fwd::UVCameraNode m_camera;
};

} // namespace Tessarine::FwdFX
