/*
 * Supplies the skeleton node with a body from the Kinect 2 handler and draws its joints for
 * debugging. The body comes from the handler, while the notice and the drawing depend on the
 * manager's device count, so the two are tested separately.
 */
#include "fwd/input/Kinect2SkeletonNode.h"

#include "core/renderer/BaseRenderDevice.h"
#include "core/system/Kinect2Manager.h"
#include "core/system/NotAvailableNotice.h"
#include "d3d11/Kinect2Handler.h"
#include "fwd/input/KinectSkeletonDrawing.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

const Core::Kinect2Body* Kinect2SkeletonNode::GetBody()
{
    const D3D11::Kinect2Handler* handler = D3D11::Kinect2Handler::GetInstance();
    if (!handler) return nullptr;
    // The pointer leads into the handler's own bodies, not to a copy, so it must not outlive the
    // handler.
    return &handler->m_bodies[SelectBody(handler->m_bodies)];
}

void Kinect2SkeletonNode::Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                                 Scenegraph::BaseRenderManager* manager)
{
    Scenegraph::Kinect2SkeletonNode::Update(parent, context, manager);
    const Core::Kinect2Manager* kinect = Core::Kinect2Manager::m_instance;
    // Comes after the base update, which runs whether or not a device is present.
    if (!kinect || kinect->GetDeviceCount() == 0) Core::SayNotAvailableOnce(Core::NotAvailable::Kinect2Skeleton);
}

void Kinect2SkeletonNode::UpdateCPU(Scenegraph::RenderContext* context)
{
    const Core::Kinect2Manager* manager = Core::Kinect2Manager::m_instance;
    // The drawing needs all of these; if one is missing the call does nothing.
    if (!context || !Core::BaseRenderDevice::m_instance || !manager || manager->GetDeviceCount() == 0) return;
    DrawKinectSkeleton(m_drawer, static_cast<RenderContext*>(context), kNumJoints, m_jointPositions,
                       m_jointMatrices);
}

} // namespace Tessarine::Fwd
