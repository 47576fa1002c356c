#pragma once
// The "Proxy Camera" node type: within its layer it stands for the camera
// that the layer rendered just before its own looked through, so that
// several layers share one camera. It has only the "Transform" properties;
// without a camera to follow it uses its own identity matrices.

#include "fwdfx/base/FwdBaseNode.h"
#include "scenegraph/cameras/ProxyCameraNode.h"

namespace Tessarine::FwdFX {

class FwdProxyCamera : public FwdBaseNode {
public:
    FwdProxyCamera();
    ~FwdProxyCamera() override;

    // Renders as every node does, then follows the camera the frame's
    // record carries: the one the previously rendered layer used.
    void Render(FXBase::FrameRenderInfo& info) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Proxy Camera"; }

    Scenegraph::ProxyCameraNode& GetCamera() { return m_camera; }

private:
    Scenegraph::ProxyCameraNode m_camera;
};

} // namespace Tessarine::FwdFX
