/*
 * Opens the cameras a library lists and keeps a chain of managers behind one static pointer:
 * constructing a manager puts it in front, and destroying it brings the former one back. Cameras
 * that open belong to the inherited list until Shutdown, which ends the recording first.
 */
#include "core/system/Realsense2Manager.h"

#include "core/system/NotAvailableNotice.h"
#include "core/system/Realsense2Instance.h"

namespace Tessarine::Core {

Realsense2Manager* Realsense2Manager::m_instance = nullptr;

namespace {
// Made before the program's entry, destroyed at its exit.
Realsense2Manager s_processManager;
} // namespace

Realsense2Manager::Realsense2Manager()
    : RealsenseCameraList("System\\Realsense2Manager", ".Realsense2"), m_replaced(m_instance)
{
    m_instance = this;
}

Realsense2Manager::~Realsense2Manager()
{
    Shutdown();
    // A manager that is not the current instance leaves the pointer alone. With the process's
    // manager P and a local A, m_instance goes from P to A, and back to P when A ends.
    if (m_instance == this) m_instance = m_replaced;
}

int32_t Realsense2Manager::Init(int32_t mode, int32_t value)
{
    if (m_initialised) return 0;
    m_mode = mode;
    m_value = value;
    SayNotAvailableOnce(NotAvailable::Realsense);
    return kNotAvailable;
}

int32_t Realsense2Manager::Init(int32_t mode, int32_t value, Realsense2Library* library)
{
    if (m_initialised) return 0;
    if (!library) return Init(mode, value);
    m_mode = mode;
    m_value = value;
    for (uint32_t i = 0; i < library->GetDeviceCount(); ++i) {
        auto camera = std::make_unique<Realsense2Instance>(this);
        const int32_t result = camera->Initialise(mode, int32_t(i), library->GetDevice(i));
        AddOpened(std::move(camera), result);
    }
    // With no camera opened this stays false, so a later Init tries again, although the answer is
    // still 0.
    m_initialised = !m_instances.empty();
    return 0;
}

uint32_t Realsense2Manager::GetInstanceCount() const { return uint32_t(m_instances.size()); }

Realsense2Instance* Realsense2Manager::GetCamera(uint32_t index)
{
    return m_initialised && index < m_instances.size() ? m_instances[index].get() : nullptr;
}

Realsense2BaseInstance* Realsense2Manager::GetInstance(uint32_t index) { return GetCamera(index); }

void Realsense2Manager::Shutdown() { CloseCameras(); }

} // namespace Tessarine::Core
