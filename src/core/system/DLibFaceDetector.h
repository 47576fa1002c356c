#pragma once
// The face finder and the landmark fit behind the face-tracking threads.
// DLibBaseDetector is what the threads call; DLibFaceDetector runs dlib's
// frontal face detector (a HOG pyramid detector) and its shape predictor,
// whose model it reads from a file or from a copy of the file in memory.
// dlib is called through the face-tracking module (DLibFaceBackend.h),
// loaded with the first model; without it Load fails and says why once.
//
// Detect runs on the detector thread and Track on the tracking thread at
// the same time, on one object: Detect uses only the face detector, Track
// only the shape predictor, and neither changes the other's state.

#include "core/system/DLibFaceRecord.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::Core {

class DLibBaseDetector {
public:
    DLibBaseDetector() = default;
    virtual ~DLibBaseDetector() = default;
    DLibBaseDetector(const DLibBaseDetector&) = delete;
    DLibBaseDetector& operator=(const DLibBaseDetector&) = delete;

    // Makes the detector ready; false when its model cannot be read.
    virtual bool Load() = 0;
    // Fits the landmarks inside the face's box; the face is valid after it
    // when at least one landmark was found.
    virtual void Track(const DLibImage& image, DLibFaceRecord& face) = 0;
    // The faces found in the image, appended to faces.
    virtual void Detect(const DLibImage& image, std::vector<DLibFaceRecord>& faces) = 0;
};

class DLibFaceBackend;

class DLibFaceDetector : public DLibBaseDetector {
public:
    // The shape predictor's model from the file at the path.
    explicit DLibFaceDetector(std::string modelPath);
    // The model from the bytes (not copied: they must outlive Load).
    DLibFaceDetector(const void* modelData, size_t modelSize);
    ~DLibFaceDetector() override;

    bool Load() override;
    void Track(const DLibImage& image, DLibFaceRecord& face) override;
    void Detect(const DLibImage& image, std::vector<DLibFaceRecord>& faces) override;

private:
    std::unique_ptr<DLibFaceBackend> m_backend; // null until loaded
    std::string m_modelPath;
    const void* m_modelData = nullptr;
    size_t m_modelSize = 0;
};

} // namespace Tessarine::Core
