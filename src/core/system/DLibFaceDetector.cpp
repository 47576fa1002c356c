#include "core/system/DLibFaceDetector.h"

#include <dlib/image_processing.h>
#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/matrix.h>
#include <dlib/serialize.h>

#include <istream>
#include <streambuf>

namespace Tessarine::Core {

struct DLibFaceDetector::Models {
    dlib::frontal_face_detector m_faces;
    dlib::shape_predictor m_shapes;
};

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

// The image's RGB bytes as dlib's image type.
dlib::matrix<dlib::rgb_pixel> ToDLib(const DLibImage& image)
{
    dlib::matrix<dlib::rgb_pixel> out(image.m_height, image.m_width);
    const uint8_t* rgb = image.m_rgb.data();
    for (long y = 0; y < out.nr(); ++y)
        for (long x = 0; x < out.nc(); ++x, rgb += 3) out(y, x) = dlib::rgb_pixel(rgb[0], rgb[1], rgb[2]);
    return out;
}

bool HoldsImage(const DLibImage& image)
{
    return image.m_width > 0 && image.m_height > 0 &&
           image.m_rgb.size() == size_t(image.m_width) * size_t(image.m_height) * 3;
}

} // namespace

DLibFaceDetector::DLibFaceDetector(std::string modelPath) : m_modelPath(std::move(modelPath)) {}

DLibFaceDetector::DLibFaceDetector(const void* modelData, size_t modelSize)
    : m_modelData(modelData), m_modelSize(modelSize)
{
}

DLibFaceDetector::~DLibFaceDetector() = default;

bool DLibFaceDetector::Load()
{
    // dlib reports a model it cannot read by throwing; nothing leaves here.
    try {
        auto models = std::make_unique<Models>();
        if (m_modelData && m_modelSize) {
            MemoryBuffer buffer(m_modelData, m_modelSize);
            std::istream in(&buffer);
            dlib::deserialize(models->m_shapes, in);
        } else {
            if (m_modelPath.empty()) return false;
            dlib::deserialize(m_modelPath) >> models->m_shapes;
        }
        if (models->m_shapes.num_parts() == 0) return false;
        // Built once the model has loaded: a file that is no model costs no more.
        models->m_faces = dlib::get_frontal_face_detector();
        m_models = std::move(models);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void DLibFaceDetector::Detect(const DLibImage& image, std::vector<DLibFaceRecord>& faces)
{
    if (!m_models || !HoldsImage(image)) return;
    const dlib::matrix<dlib::rgb_pixel> pixels = ToDLib(image);
    for (const dlib::rectangle& r : m_models->m_faces(pixels, 0.0)) {
        const int32_t box[4] = {int32_t(r.left()), int32_t(r.top()), int32_t(r.right()), int32_t(r.bottom())};
        faces.push_back(DLibFaceFromPixels(box, image.m_width, image.m_height));
    }
}

void DLibFaceDetector::Track(const DLibImage& image, DLibFaceRecord& face)
{
    face.m_valid = 0;
    if (!m_models || !HoldsImage(image)) return;
    int32_t box[4];
    DLibFaceToPixels(face, image.m_width, image.m_height, box);
    const dlib::matrix<dlib::rgb_pixel> pixels = ToDLib(image);
    const dlib::full_object_detection shape =
            m_models->m_shapes(pixels, dlib::rectangle(box[0], box[1], box[2], box[3]));
    std::vector<float> points;
    points.reserve(shape.num_parts() * 2);
    for (unsigned long i = 0; i < shape.num_parts(); ++i) {
        points.push_back(float(shape.part(i).x()));
        points.push_back(float(shape.part(i).y()));
    }
    DLibStoreLandmarks(points, image.m_width, image.m_height, face);
}

} // namespace Tessarine::Core
