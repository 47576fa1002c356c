#include "core/system/ArtnetManager.h"

namespace Tessarine::Core {

ArtnetManager* ArtnetManager::m_instance = nullptr;

ArtnetManager::ArtnetManager() : m_dmxValues(new uint8_t[kDmxBufferSize]())
{
    m_instance = this;
}

ArtnetManager::~ArtnetManager()
{
    if (m_instance == this)
        m_instance = nullptr;
    delete[] m_dmxValues;
}

} // namespace Tessarine::Core
