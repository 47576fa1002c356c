/*
 * Keeps a process-wide pointer to the handler made last and looks up its sensors by index.
 */
#include "core/system/BaseKinectHandler.h"

namespace Tessarine::Core {

BaseKinectHandler* BaseKinectHandler::m_instance = nullptr;

BaseKinectHandler::BaseKinectHandler() { m_instance = this; }

BaseKinectHandler::~BaseKinectHandler()
{
    // Destroying an older handler must not clear the pointer a newer one has set.
    if (m_instance == this)
        m_instance = nullptr;
}

uint32_t BaseKinectHandler::GetDeviceCount() const { return uint32_t(m_sensors.size()); }

KinectSensor* BaseKinectHandler::GetSkeleton(uint32_t index) const
{
    return index < m_sensors.size() ? m_sensors[index] : nullptr;
}

} // namespace Tessarine::Core
