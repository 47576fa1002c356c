#pragma once
// The "Proxy Camera" node type: within its layer it stands for the camera
// that the layer rendered just before its own looked through, so that
// several layers share one camera. It has only the "Transform" properties;
// without a camera to follow it uses its own identity matrices. Declared by
// its catalogue row (CameraTypeOf); following the camera is its own step.

#include "fwdfx/cameras/CameraTypeOf.h"
#include "scenegraph/cameras/ProxyCameraNode.h"

namespace Tessarine::FwdFX {

// A document-side class for a render step of its own.
class FwdProxyCamera : public CameraTypeOf<FwdProxyCamera, Scenegraph::ProxyCameraNode> {
public:
    static constexpr const char* kClassId = "2EC023AB-B872-4ACE-A6FC-C06910DDF55E";

    // Renders as every node does, then follows the camera the frame's
    // record carries: the one the previously rendered layer used.
    void Render(FXBase::FrameRenderInfo& info) override;
};

} // namespace Tessarine::FwdFX
