#include "core/system/SyncEvent.h"

#include "platform/os/Event.h"

namespace Tessarine::Core {

SyncEvent::SyncEvent(bool manualReset) : m_event(new Platform::Event(manualReset)) {}

SyncEvent::~SyncEvent() { Close(); }

int32_t SyncEvent::Close()
{
    if (!m_event) return 0;
    delete m_event;
    m_event = nullptr;
    return 1;
}

void SyncEvent::Set()
{
    if (m_event) m_event->Set();
}

void SyncEvent::Reset()
{
    if (m_event) m_event->Reset();
}

bool SyncEvent::Wait(bool infinite)
{
    if (!m_event) return false;
    return m_event->Wait(infinite ? Platform::Event::kInfinite : 0);
}

} // namespace Tessarine::Core
