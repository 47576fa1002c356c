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

    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Camera Match Move"; }

    Fwd::CameraMatchMoveNode& GetCamera() { return m_camera; }

private:
    Fwd::CameraMatchMoveNode m_camera;
};

} // namespace Tessarine::FwdFX
