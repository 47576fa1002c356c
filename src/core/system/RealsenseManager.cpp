/*
 * Opens a RealsenseInstance for each device a library lists and keeps a process-wide pointer to
 * the current manager. Constructor and destructor treat that pointer as a chain: a new manager
 * remembers the one it displaces and puts it back when destroyed. Without a library, an
 * uninitialised manager only stores Init's arguments, gives the notice and answers kNotAvailable.
 */
#include "core/system/RealsenseManager.h"

#include "core/system/NotAvailableNotice.h"
#include "core/system/RealsenseInstance.h"

namespace Tessarine::Core {

namespace {
const char* const kRealsenseManagerSource = "System\\RealsenseManager";
} // namespace

RealsenseManager* RealsenseManager::m_instance = nullptr;

namespace {
// Made before the program's entry, destroyed at its exit.
RealsenseManager s_realsenseManagerProcessManager;
} // namespace

RealsenseManager::RealsenseManager() : RealsenseCameraList(kRealsenseManagerSource, ".Realsense"), m_replaced(m_instance)
{
    m_instance = this;
}

RealsenseManager::~RealsenseManager()
{
    Shutdown();
    if (m_instance == this) m_instance = m_replaced;
}

int32_t RealsenseManager::Init(int32_t mode, int32_t value)
{
    if (m_initialised) return 0;
    m_mode = mode;
    m_value = value;
    SayNotAvailableOnce(NotAvailable::Realsense);
    return kNotAvailable;
}

int32_t RealsenseManager::Init(int32_t mode, int32_t value, RealsenseLibrary* library)
{
    if (m_initialised) return 0;
    if (!library) return Init(mode, value);
    m_mode = mode;
    m_value = value;
    for (int32_t i = 0; i < library->GetDeviceCount(); ++i) {
        auto camera = std::make_unique<RealsenseInstance>(this);
        const int32_t result = camera->Initialise(mode != 0, i, library);
        AddOpened(std::move(camera), result);
    }
    // If the list is still empty after the loop this stays false, so a later Init can try again
    // although this one also returns 0.
    m_initialised = !m_instances.empty();
    return 0;
}

RealsenseInstance* RealsenseManager::GetInstance(uint32_t index)
{
    return index < m_instances.size() ? m_instances[index].get() : nullptr;
}

void RealsenseManager::Shutdown() { CloseCameras(); }

} // namespace Tessarine::Core
