#include "core/system/DLibTrackingThread.h"

#include "core/system/DLibFaceDetector.h"

namespace Tessarine::Core {

DLibTrackingThread::~DLibTrackingThread()
{
    // The worker calls this class's overrides: it ends before they go.
    RequestStop();
    Join();
}

DLibFaceRecord DLibTrackingThread::GetResult()
{
    Lock();
    const DLibFaceRecord result = m_result;
    Unlock();
    return result;
}

void DLibTrackingThread::Process(const Slot& slot)
{
    m_working = slot.m_face;
    if (m_detector) m_detector->Track(slot.m_image, m_working);
    else m_working.m_valid = 0;
}

void DLibTrackingThread::Publish()
{
    m_result = m_working;
}

} // namespace Tessarine::Core
