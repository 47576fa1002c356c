/*
 * Copies the bodies of device 0 and ages them by one frame per call, so an extra call within a
 * frame makes the data expire early.
 */
#include "core/system/BaseKinect2Handler.h"

#include "core/system/Kinect2Manager.h"

#include <cstring>

namespace Tessarine::Core {

void BaseKinect2Handler::UpdateBodies()
{
    Kinect2Manager* manager = Kinect2Manager::m_instance;
    Kinect2Device* device = manager && manager->GetDeviceCount() > 0 ? manager->GetDevice(0) : nullptr;
    if (!device) return;
    for (int32_t b = 0; b < kNumBodies; ++b) {
        const Kinect2Body& source = device->m_bodies[b];
        Kinect2Body& body = m_bodies[b];
        std::memcpy(body.m_positions, source.m_positions, sizeof(body.m_positions));
        std::memcpy(body.m_orientations, source.m_orientations, sizeof(body.m_orientations));
        body.m_valueA = source.m_valueA;
        body.m_valueB = source.m_valueB;
        // Tested before this frame is counted, so fresh data at 0 passes. Stale joints are still
        // copied; the flag alone tells readers to ignore them.
        body.m_valid = device->m_bodyTracked[b] && device->m_bodyFrameCounter[b] < Kinect2Device::kStaleFrames;
        // The capture side sets the counter back to 0 on fresh data.
        ++device->m_bodyFrameCounter[b];
    }
}

} // namespace Tessarine::Core
