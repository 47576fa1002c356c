/*
 * Points the proxy node at the frame's active camera after the base render.
 */
#include "fwdfx/cameras/FwdProxyCamera.h"

#include "fxbase/application/UpdateContext.h"

namespace Tessarine::FwdFX {

void FwdProxyCamera::Render(FXBase::FrameRenderInfo& info)
{
    FwdBaseNode::Render(info);
    m_node.m_proxiedCamera = info.m_activeCamera;
}

} // namespace Tessarine::FwdFX
