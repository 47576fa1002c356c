#include "core/system/Kinect2Manager.h"

#include "core/system/NotAvailableNotice.h"

namespace Tessarine::Core {

Kinect2Manager* Kinect2Manager::m_instance = nullptr;

namespace {
// Made before the program's entry (the instance pointer above is set before
// any dynamic initialisation), destroyed at its exit.
Kinect2Manager s_processManager;
} // namespace

Kinect2Manager::Kinect2Manager() : m_replaced(m_instance) { m_instance = this; }

Kinect2Manager::~Kinect2Manager()
{
    if (m_instance == this) m_instance = m_replaced;
}

int32_t Kinect2Manager::Start(int32_t mode, int32_t value)
{
    if (m_running) return 0;
    m_startMode = mode;
    m_startValue = value;
    SayNotAvailableOnce(NotAvailable::Kinect2);
    return kNotAvailable;
}

Kinect2Device* Kinect2Manager::GetDevice(uint32_t index)
{
    return index < m_devices.size() ? m_devices[index].get() : nullptr;
}

} // namespace Tessarine::Core
