/*
 * Adds a missing-device notice and debug drawing to the skeleton node. Both look up device 0
 * afresh on each call and count it as present only when it has a handle, so a device that starts
 * or stops is noticed at the next call.
 */
#include "fwd/input/KinectSkeletonNode.h"

#include "core/renderer/BaseRenderDevice.h"
#include "core/system/DepthCameraManagers.h"
#include "core/system/NotAvailableNotice.h"
#include "fwd/input/KinectSkeletonDrawing.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

void KinectSkeletonNode::Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                                Scenegraph::BaseRenderManager* manager)
{
    Scenegraph::KinectSkeletonNode::Update(parent, context, manager);
    Core::KinectManager* kinect = Core::KinectManager::m_instance;
    // The count is tested first so that device 0 is asked for only when there is one.
    const Core::KinectDevice* device = kinect && kinect->GetDeviceCount() > 0 ? kinect->GetDevice(0) : nullptr;
    if (!device || !device->m_handle) Core::SayNotAvailableOnce(Core::NotAvailable::KinectSkeleton);
}

void KinectSkeletonNode::UpdateCPU(Scenegraph::RenderContext* context)
{
    Core::KinectManager* manager = Core::KinectManager::m_instance;
    // A device runs once its runtime gave it a handle.
    const Core::KinectDevice* device = manager && manager->GetDeviceCount() > 0 ? manager->GetDevice(0) : nullptr;
    // A listed device without a handle is treated like no device, and nothing is drawn.
    if (!context || !Core::BaseRenderDevice::m_instance || !device || !device->m_handle) return;
    DrawKinectSkeleton(m_drawer, static_cast<RenderContext*>(context), kNumJoints, m_jointPositions, m_jointWorld);
}

} // namespace Tessarine::Fwd
