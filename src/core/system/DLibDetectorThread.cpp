#include "core/system/DLibDetectorThread.h"

#include "core/system/DLibFaceDetector.h"

namespace Tessarine::Core {

DLibDetectorThread::~DLibDetectorThread()
{
    // The worker calls this class's overrides: it ends before they go.
    RequestStop();
    Join();
}

void DLibDetectorThread::CopyResults(std::vector<DLibFaceRecord>& out)
{
    Lock();
    out = m_results;
    Unlock();
}

void DLibDetectorThread::Process(const Slot& slot)
{
    m_scratch.clear();
    if (m_detector) m_detector->Detect(slot.m_image, m_scratch);
}

void DLibDetectorThread::Publish()
{
    m_results = m_scratch;
}

} // namespace Tessarine::Core
