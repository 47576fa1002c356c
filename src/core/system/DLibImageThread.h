#pragma once
// The hand-over shared by the face-tracking workers. The owner converts an
// image into one of three slots and queues it; the worker takes the queued
// slot, works on it outside the lock and publishes its result under the
// lock. The owner always writes a slot that is neither queued nor taken, so
// no slot is written while the worker reads it; an image queued but not yet
// taken is replaced by a newer one.

#include "core/system/DLibFaceRecord.h"
#include "core/system/Thread.h"

#include <memory>

namespace Tessarine::Platform {
class Event;
}

namespace Tessarine::Core {

class DLibBaseDetector;

class DLibImageThread : public Thread {
public:
    explicit DLibImageThread(DLibBaseDetector* detector);
    // Stops and joins the worker.
    ~DLibImageThread() override;

    void Run() override;

    // Converts the image (and the face, which the worker reads with it) into
    // a free slot and queues it; false, queueing nothing, when the image is
    // refused (see DLibImage::Assign).
    bool Submit(int32_t width, int32_t height, uint32_t pitch, const void* pixels, const DLibFaceRecord& face);
    // True when an image is queued or being worked on.
    bool IsBusy();
    // Waits (polling every 2 ms) until the worker is idle when wait is set,
    // else looks once; true when it is idle.
    bool WaitIdle(bool wait);

protected:
    static constexpr int32_t kSlots = 3;
    struct Slot {
        DLibImage m_image;
        DLibFaceRecord m_face;
    };

    // Worker thread, outside the lock: the work on a taken slot.
    virtual void Process(const Slot& slot) = 0;
    // Worker thread, under the lock: the work's result made visible.
    virtual void Publish() = 0;

    DLibBaseDetector* m_detector; // not owned

private:
    Slot m_slots[kSlots];
    int32_t m_queued = -1; // slot waiting for the worker
    int32_t m_taken = -1;  // slot the worker reads
    std::unique_ptr<Platform::Event> m_doneEvent; // auto-reset, set after each result
};

} // namespace Tessarine::Core
