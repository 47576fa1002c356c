#pragma once
// The interface between the engine and its face-tracking module. dlib (with
// the BLAS, LAPACK and Fortran run-times it brings) is loaded only when the
// first face detector loads its model: dlib's calls live in a module of
// their own (libtessarine-dlib.so, beside the player) that DLibFaceDetector
// loads. The module and the engine are built together, so the interface is
// plain C++ with a version number checked when the module is loaded.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::Core {

// dlib's frontal face detector and shape predictor over 8-bit RGB images
// (width x height x 3 bytes, top row first). Detect and Track may run at the
// same time on two threads: Detect uses only the face detector, Track only
// the shape predictor.
class DLibFaceBackend {
public:
    virtual ~DLibFaceBackend() = default;
    // The shape predictor's model from the file at the path, or from the
    // bytes when data is not null (read during the call only). False when
    // it cannot be read or holds no landmarks; nothing is thrown.
    virtual bool Load(const std::string& path, const void* data, size_t size) = 0;
    // Boxes (left, top, right, bottom, in pixels) of the faces found.
    virtual void Detect(const uint8_t* rgb, int32_t width, int32_t height,
                        std::vector<std::array<int32_t, 4>>& boxes) = 0;
    // The landmarks fitted inside the box, as x, y pairs in pixels.
    virtual void Track(const uint8_t* rgb, int32_t width, int32_t height, const int32_t box[4],
                       std::vector<float>& points) = 0;
};

// Raised whenever the interface above changes.
constexpr uint32_t DLibFaceBackendVersion = 1;
constexpr const char* DLibFaceModuleName = "libtessarine-dlib.so";
// The module's one exported function: a new backend, or null when the
// version differs from the module's own.
constexpr const char* DLibFaceFactoryName = "TessarineCreateDLibFaceBackend";
using DLibFaceFactory = DLibFaceBackend* (*)(uint32_t version);

} // namespace Tessarine::Core
