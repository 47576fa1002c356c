#pragma once
// The landmark-fitting worker: the 68 landmarks of one face, fitted inside
// the box of the face handed over with the image.

#include "core/system/DLibImageThread.h"

namespace Tessarine::Core {

class DLibTrackingThread : public DLibImageThread {
public:
    using DLibImageThread::DLibImageThread;
    ~DLibTrackingThread() override;

    bool SubmitImage(int32_t width, int32_t height, uint32_t pitch, const void* pixels, const DLibFaceRecord& face)
    {
        return Submit(width, height, pitch, pixels, face);
    }
    // The last finished fit.
    DLibFaceRecord GetResult();

protected:
    void Process(const Slot& slot) override;
    void Publish() override;

private:
    DLibFaceRecord m_working; // worker only
    DLibFaceRecord m_result;  // under the lock
};

} // namespace Tessarine::Core
