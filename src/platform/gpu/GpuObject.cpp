/*
 * Destroys objects when their count reaches zero, and keeps the children of a device in a doubly
 * linked list whose head and live count are in the Device.
 */
#include "platform/gpu/GpuObject.h"

#include "platform/gpu/Device.h"

#include <atomic>

namespace Tessarine::Platform::Gpu {

namespace {
std::atomic<uint64_t> g_nextSerial{1};
}

uint32_t GpuObject::Release()
{
    uint32_t remaining = --m_refCount;
    // The count is returned from a local because the members are gone after the delete.
    if (remaining == 0) delete this;
    return remaining;
}

DeviceChild::DeviceChild(Device* device) : m_device(device), m_serial(g_nextSerial++)
{
    if (!m_device) return;
    ++m_device->m_liveObjects;
    m_nextChild = m_device->m_children;
    if (m_nextChild) m_nextChild->m_previousChild = this;
    m_device->m_children = this;
}

DeviceChild::~DeviceChild()
{
    if (!m_device) return;
    --m_device->m_liveObjects;
    // A child without a predecessor is the list's head, so the device's pointer moves instead.
    if (m_previousChild) m_previousChild->m_nextChild = m_nextChild;
    else m_device->m_children = m_nextChild;
    if (m_nextChild) m_nextChild->m_previousChild = m_previousChild;
}

void DeviceChild::GetDevice(Device** device) const
{
    if (!device) return;
    *device = m_device;
    if (m_device) m_device->AddRef();
}

} // namespace Tessarine::Platform::Gpu
