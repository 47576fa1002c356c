/*
 * Owns one detector and the two worker threads that share it, and passes images and results
 * between them and the caller. Starting loads the model before any thread exists, since the
 * threads keep only a plain pointer to the detector. Detection favours the newest image and can be
 * polled, while tracking waits for each fit to finish. Results are copied into members, so the
 * getters read them without a lock.
 */
#include "core/system/DLibHandler.h"

#include "core/system/DLibDetectorThread.h"
#include "core/system/DLibFaceDetector.h"
#include "core/system/DLibTrackingThread.h"

#include <sys/stat.h>

namespace Tessarine::Core {

DLibHandler::DLibHandler() = default;

DLibHandler::~DLibHandler()
{
    // The threads use the detector: they end first.
    m_trackingThread.reset();
    m_detectorThread.reset();
    m_detector.reset();
}

bool DLibHandler::Start(const Model& model)
{
    // Once a detector is present, the model passed in is ignored.
    if (m_detector) return IsStarted();
    const bool fromMemory = model.m_data && model.m_size;
    struct stat info {};
    // Only a non-empty path is tested here; with neither bytes nor path, the detector's own Load
    // refuses.
    if (!fromMemory && !model.m_path.empty() && ::stat(model.m_path.c_str(), &info) != 0) return false;
    std::unique_ptr<DLibBaseDetector> detector =
            fromMemory ? std::make_unique<DLibFaceDetector>(model.m_data, model.m_size)
                       : std::make_unique<DLibFaceDetector>(model.m_path);
    return StartWith(std::move(detector));
}

bool DLibHandler::StartWith(std::unique_ptr<DLibBaseDetector> detector)
{
    if (m_detector) return IsStarted();
    if (!detector || !detector->Load()) return false;
    m_detector = std::move(detector);
    auto detectorThread = std::make_unique<DLibDetectorThread>(m_detector.get());
    if (!detectorThread->Start()) return false;
    m_detectorThread = std::move(detectorThread);
    m_trackingThread = std::make_unique<DLibTrackingThread>(m_detector.get());
    if (m_trackingThread->Start()) return true;
    m_trackingThread.reset();
    return false;
}

bool DLibHandler::SubmitDetectionImage(int32_t width, int32_t height, uint32_t pitch, const void* pixels)
{
    if (!m_detectorThread) return false;
    // The faces copied here come from an image finished earlier, not from the one being submitted,
    // and the list is refreshed even if that image is refused.
    m_detectorThread->CopyResults(m_faces);
    return m_detectorThread->SubmitImage(width, height, pitch, pixels);
}

bool DLibHandler::GetFaces(bool wait)
{
    if (!m_detectorThread || !m_detectorThread->WaitIdle(wait)) return false;
    m_detectorThread->CopyResults(m_faces);
    return true;
}

bool DLibHandler::Track(int32_t width, int32_t height, uint32_t pitch, const void* pixels,
                        const DLibFaceRecord& face)
{
    if (!m_detector || !m_trackingThread) return false;
    // A queued image would be replaced by a newer one, so waiting first lets every accepted fit
    // run while the worker does.
    m_trackingThread->WaitIdle(true);
    return m_trackingThread->SubmitImage(width, height, pitch, pixels, face);
}

void DLibHandler::GetTrackedFace()
{
    if (!m_detector || !m_trackingThread) return;
    m_trackingThread->WaitIdle(true);
    // The worker publishes before it counts as idle, so after the wait this is the result of the
    // last finished fit.
    m_trackedFace = m_trackingThread->GetResult();
}

} // namespace Tessarine::Core
