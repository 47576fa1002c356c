#include "fwdfx/cameras/FwdCameraMatchMove.h"

#include "fwdfx/cameras/FwdCamera.h"

namespace Tessarine::FwdFX {

FwdCameraMatchMove::FwdCameraMatchMove() : FwdBaseNode("Camera Match Move")
{
    BindSceneNode(&m_camera);
    CameraPropertySet::RegisterMatchMoveSet(*this, m_camera);
}

FwdCameraMatchMove::~FwdCameraMatchMove()
{
    BindSceneNode(nullptr);
}

bool FwdCameraMatchMove::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The checkbox and the clip ranges are the perspective camera's.
    return CameraPropertySet::Describe(*this, request) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
