#pragma once
// "Camera Focus Target": placed as a direct child of a camera, it sets
// that camera's depth of field: the focus distance is the target's distance
// from the camera, with its own "Focus Range" and "DOF Amount".

#include "fwdfx/base/FwdBaseNode.h"
#include "scenegraph/cameras/CameraFocusNode.h"

namespace Tessarine::FwdFX {

class FwdCameraFocusNode : public FwdBaseNode {
public:
    FwdCameraFocusNode();
    ~FwdCameraFocusNode() override;

    const char* GetTypeName() const override { return "Camera Focus Target"; }

    Scenegraph::CameraFocusNode& GetFocusNode() { return m_node; }

private:
    Scenegraph::CameraFocusNode m_node;
};

} // namespace Tessarine::FwdFX
