#pragma once
// The face-finding worker: the faces of the latest image handed to it.

#include "core/system/DLibImageThread.h"

#include <vector>

namespace Tessarine::Core {

class DLibDetectorThread : public DLibImageThread {
public:
    using DLibImageThread::DLibImageThread;
    ~DLibDetectorThread() override;

    bool SubmitImage(int32_t width, int32_t height, uint32_t pitch, const void* pixels)
    {
        return Submit(width, height, pitch, pixels, DLibFaceRecord());
    }
    // The faces of the last finished image.
    void CopyResults(std::vector<DLibFaceRecord>& out);

protected:
    void Process(const Slot& slot) override;
    void Publish() override;

private:
    std::vector<DLibFaceRecord> m_results; // under the lock
    std::vector<DLibFaceRecord> m_scratch; // worker only
};

} // namespace Tessarine::Core
