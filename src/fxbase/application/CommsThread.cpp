/*
 * Drives the manager from its own thread; a stop that arrives during the wait still gets one
 * further tick.
 */
#include "fxbase/application/CommsThread.h"

#include "fxbase/application/CommsManager.h"

namespace Tessarine::FXBase {

void CommsThread::Run()
{
    if (!m_manager || !m_manager->OpenServer(m_window)) return;
    for (;;) {
        m_manager->ThreadTick();
        const bool stop = IsStopRequested();
        WaitForStopEvent(kTickMilliseconds);
        if (stop) break;
    }
}

} // namespace Tessarine::FXBase
