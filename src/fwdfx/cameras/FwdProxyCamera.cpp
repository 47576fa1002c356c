#include "fwdfx/cameras/FwdProxyCamera.h"

#include "fwdfx/cameras/FwdCamera.h"
#include "fxbase/application/UpdateContext.h"

namespace Tessarine::FwdFX {

FwdProxyCamera::FwdProxyCamera() : FwdBaseNode("Proxy Camera")
{
    BindSceneNode(&m_camera);
    SetName("Proxy Camera");
}

FwdProxyCamera::~FwdProxyCamera()
{
    BindSceneNode(nullptr);
}

void FwdProxyCamera::Render(FXBase::FrameRenderInfo& info)
{
    FwdBaseNode::Render(info);
    m_camera.m_proxiedCamera = info.m_activeCamera;
}

bool FwdProxyCamera::DescribeProperty(FXBase::PropertyRequest& request)
{
    return CameraPropertySet::Describe(*this, request) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
