#include "core/system/NCAMManager.h"
#include "core/system/OwnedPointers.h"

namespace Tessarine::Core {

NCAMManager* NCAMManager::m_instance = nullptr;

NCAMManager::BaseNCAMInstance::BaseNCAMInstance()
{
    for (int i = 0; i < 16; ++i)
        m_cameraMatrix[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

NCAMManager::BaseNCAMInstance::~BaseNCAMInstance() = default;

bool NCAMManager::BaseNCAMInstance::IsValid() { return true; }

NCAMManager::NCAMManager() { m_instance = this; }

NCAMManager::~NCAMManager()
{
    Core::DeleteOwned(m_instances);
    if (m_instance == this)
        m_instance = nullptr;
}

NCAMManager::BaseNCAMInstance* NCAMManager::GetInstance(int32_t index) const
{
    if (index < 0 || index >= m_instances.GetCount())
        return nullptr;
    return m_instances[index];
}

} // namespace Tessarine::Core
