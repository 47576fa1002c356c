#pragma once
// Face detection and landmark tracking for camera images. The main thread
// hands images over and collects results; a detector thread finds faces
// and a tracking thread fits the 68 landmarks of one face, both around one
// DLibFaceDetector. Started once with the shape predictor's model; without
// a model (a missing file, a model that does not load) it accepts no
// images and its collecting calls do nothing.
//
//   handler->Start({"/usr/share/dlib/shape_predictor_68_face_landmarks.dat"});
//   handler->SubmitDetectionImage(w, h, pitch, pixels);   // each frame
//   if (handler->GetFaces(false) && !handler->GetFaceList().empty())
//       handler->Track(w, h, pitch, pixels, handler->GetFaceList()[0]);
//   handler->GetTrackedFace();                            // landmarks

#include "core/system/DLibFaceRecord.h"
#include "core/system/RefCounter.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::Core {

class DLibBaseDetector;
class DLibDetectorThread;
class DLibTrackingThread;

class DLibHandler : public RefCounter {
public:
    // The shape predictor's model: the bytes of the model file when given,
    // else the file at the path.
    struct Model {
        std::string m_path;
        const void* m_data = nullptr;
        size_t m_size = 0;
    };

    DLibHandler();
    // Stops and joins both threads, then drops the detector.
    ~DLibHandler() override;

    // Loads the model and starts both threads; true when they run. With a
    // detector already present: nothing (true when the threads run). False
    // for a path naming no file or a model that does not load.
    bool Start(const Model& model);
    // The same around a detector of the caller's (ownership passes).
    bool StartWith(std::unique_ptr<DLibBaseDetector> detector);
    bool IsStarted() const { return m_detectorThread != nullptr; }

    // Takes the detector thread's last faces into the face list, then hands
    // the image over (32-bit pixels, bytes red, green, blue and one unused,
    // rows pitch bytes apart). False without a detector thread or for a
    // refused image.
    bool SubmitDetectionImage(int32_t width, int32_t height, uint32_t pitch, const void* pixels);
    // Copies the detector thread's faces into the face list once it is idle
    // (waiting for it when asked); false without a thread or, not waiting,
    // while it still works.
    bool GetFaces(bool wait);
    // Waits for the running fit, then hands the image and the face (whose
    // box the landmarks are fitted in) to the tracking thread. False without
    // the threads or for a refused image.
    bool Track(int32_t width, int32_t height, uint32_t pitch, const void* pixels, const DLibFaceRecord& face);
    // Waits for the running fit and copies it into the tracked face.
    void GetTrackedFace();

    const std::vector<DLibFaceRecord>& GetFaceList() const { return m_faces; }
    const DLibFaceRecord& GetTrackedFaceRecord() const { return m_trackedFace; }

private:
    std::vector<DLibFaceRecord> m_faces;
    DLibFaceRecord m_trackedFace;
    std::unique_ptr<DLibBaseDetector> m_detector;
    std::unique_ptr<DLibDetectorThread> m_detectorThread;
    std::unique_ptr<DLibTrackingThread> m_trackingThread;
};

} // namespace Tessarine::Core
