// The face-tracking module: dlib's HOG frontal face detector and its shape
// predictor behind DLibFaceBackend.

#include "core/system/DLibFaceBackend.h"

#include <dlib/image_processing.h>
#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/matrix.h>
#include <dlib/serialize.h>

#include <istream>
#include <memory>
#include <streambuf>

namespace Tessarine::Core {

namespace {

// Reads the bytes of a model in memory without copying them.
class MemoryBuffer : public std::streambuf {
public:
    MemoryBuffer(const void* data, size_t size)
    {
        char* begin = const_cast<char*>(static_cast<const char*>(data));
        setg(begin, begin, begin + size);
    }
};

dlib::matrix<dlib::rgb_pixel> ToDLib(const uint8_t* rgb, int32_t width, int32_t height)
{
    dlib::matrix<dlib::rgb_pixel> out(height, width);
    for (long y = 0; y < out.nr(); ++y)
        for (long x = 0; x < out.nc(); ++x, rgb += 3) out(y, x) = dlib::rgb_pixel(rgb[0], rgb[1], rgb[2]);
    return out;
}

class DLibFaceModule final : public DLibFaceBackend {
public:
    bool Load(const std::string& path, const void* data, size_t size) override
    {
        // dlib reports a model it cannot read by throwing; nothing leaves here.
        try {
            if (data && size) {
                MemoryBuffer buffer(data, size);
                std::istream in(&buffer);
                dlib::deserialize(m_shapes, in);
            } else {
                if (path.empty()) return false;
                dlib::deserialize(path) >> m_shapes;
            }
            if (m_shapes.num_parts() == 0) return false;
            // Built once the model has loaded: a file that is no model costs no more.
            m_faces = dlib::get_frontal_face_detector();
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    void Detect(const uint8_t* rgb, int32_t width, int32_t height,
                std::vector<std::array<int32_t, 4>>& boxes) override
    {
        const dlib::matrix<dlib::rgb_pixel> pixels = ToDLib(rgb, width, height);
        for (const dlib::rectangle& r : m_faces(pixels, 0.0))
            boxes.push_back({int32_t(r.left()), int32_t(r.top()), int32_t(r.right()), int32_t(r.bottom())});
    }

    void Track(const uint8_t* rgb, int32_t width, int32_t height, const int32_t box[4],
               std::vector<float>& points) override
    {
        const dlib::matrix<dlib::rgb_pixel> pixels = ToDLib(rgb, width, height);
        const dlib::full_object_detection shape =
                m_shapes(pixels, dlib::rectangle(box[0], box[1], box[2], box[3]));
        points.reserve(points.size() + shape.num_parts() * 2);
        for (unsigned long i = 0; i < shape.num_parts(); ++i) {
            points.push_back(float(shape.part(i).x()));
            points.push_back(float(shape.part(i).y()));
        }
    }

private:
    dlib::frontal_face_detector m_faces;
    dlib::shape_predictor m_shapes;
};

} // namespace

} // namespace Tessarine::Core

extern "C" __attribute__((visibility("default"))) Tessarine::Core::DLibFaceBackend*
TessarineCreateDLibFaceBackend(uint32_t version)
{
    if (version != Tessarine::Core::DLibFaceBackendVersion) return nullptr;
    return new Tessarine::Core::DLibFaceModule();
}
