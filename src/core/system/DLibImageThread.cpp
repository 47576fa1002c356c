/*
 * Passes images from one owner thread to a worker through slots, with two indices under the lock
 * saying which slot is waiting and which is in use. Submitting fills a free slot and then queues
 * it; the worker loop takes it, processes it unlocked and publishes the result. Waiting relies on
 * those indices, and the event only shortens the sleep between checks.
 */
#include "core/system/DLibImageThread.h"

#include "platform/os/Event.h"

#include <chrono>
#include <thread>

namespace Tessarine::Core {

namespace {
constexpr uint32_t kPollMilliseconds = 2;
} // namespace

DLibImageThread::DLibImageThread(DLibBaseDetector* detector)
    : m_detector(detector), m_doneEvent(std::make_unique<Platform::Event>(false))
{
}

DLibImageThread::~DLibImageThread()
{
    RequestStop();
    Join();
}

bool DLibImageThread::Submit(int32_t width, int32_t height, uint32_t pitch, const void* pixels,
                             const DLibFaceRecord& face)
{
    Lock();
    // At most two of the three slots are excluded, so the search ends in range: with 0 queued and
    // 1 taken it gives 2.
    int32_t free = 0;
    while (free == m_queued || free == m_taken) ++free;
    Unlock();
    // Only this thread queues, and the worker touches queued or taken slots
    // only: the free slot is ours until it is queued.
    Slot& slot = m_slots[free];
    if (!slot.m_image.Assign(width, height, pitch, pixels)) return false;
    slot.m_face = face;
    Lock();
    m_queued = free;
    Unlock();
    return true;
}

bool DLibImageThread::IsBusy()
{
    Lock();
    const bool busy = m_queued >= 0 || m_taken >= 0;
    Unlock();
    return busy;
}

bool DLibImageThread::WaitIdle(bool wait)
{
    while (IsBusy()) {
        // Without a started worker the queued image would never be taken, so waiting ends here.
        if (!wait || !IsStarted()) return false;
        if (!m_doneEvent->Wait(0)) std::this_thread::sleep_for(std::chrono::milliseconds(kPollMilliseconds));
    }
    return true;
}

void DLibImageThread::Run()
{
    while (!IsStopRequested()) {
        Lock();
        const int32_t slot = m_queued;
        if (slot >= 0) {
            // Both indices change under one lock, so IsBusy cannot see a gap between queued and
            // taken.
            m_taken = slot;
            m_queued = -1;
        }
        Unlock();
        if (slot < 0) {
            WaitForStopEvent(kPollMilliseconds);
            continue;
        }
        Process(m_slots[slot]);
        Lock();
        Publish();
        // Cleared under the same lock as Publish: whoever sees the worker idle also finds its
        // result.
        m_taken = -1;
        Unlock();
        m_doneEvent->Set();
    }
}

} // namespace Tessarine::Core
