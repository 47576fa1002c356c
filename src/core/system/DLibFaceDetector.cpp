/*
 * Runs face detection and landmark fitting by passing images to a backend made by a separately
 * loaded module. Load must succeed first: until then Detect adds no faces and Track leaves its
 * face invalid. Both check the image, let the backend work in pixels and store the outcome in face
 * records with normalised coordinates.
 */
#include "core/system/DLibFaceDetector.h"

#include "core/system/DLibFaceBackend.h"
#include "core/system/EngineModule.h"

namespace Tessarine::Core {

namespace {

// The module's factory, loaded on the first call; null when it cannot be
// loaded (logged once).
DLibFaceFactory LoadFactory()
{
    // The static is initialised once, even when threads race to it, and a null result is kept too:
    // later loads get the same null instead of trying the module again.
    static const DLibFaceFactory s_factory = [] {
        const EngineModuleSpec spec{DLibFaceModuleName, "TESSARINE_DLIB_MODULE", DLibFaceFactoryName,
                                    "face tracking (dlib)"};
        // The check creates a backend for this interface version and deletes it at once; a null
        // one means the module refuses the version.
        return reinterpret_cast<DLibFaceFactory>(LoadEngineModuleFactory(spec, [] (void* factory) {
            return std::unique_ptr<DLibFaceBackend>(
                    reinterpret_cast<DLibFaceFactory>(factory)(DLibFaceBackendVersion)) != nullptr;
        }));
    }();
    return s_factory;
}

bool HoldsImage(const DLibImage& image)
{
    // The sizes are widened before multiplying, so the product is not computed in 32 bits. A 640 x
    // 480 image must hold exactly 921600 bytes.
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
    if (m_modelPath.empty() && !(m_modelData && m_modelSize)) return false;
    const DLibFaceFactory factory = LoadFactory();
    if (!factory) return false;
    std::unique_ptr<DLibFaceBackend> backend(factory(DLibFaceBackendVersion));
    if (!backend || !backend->Load(m_modelPath, m_modelData, m_modelSize)) return false;
    // The member is replaced only after the model has loaded, so a failed Load leaves it as it
    // was.
    m_backend = std::move(backend);
    return true;
}

void DLibFaceDetector::Detect(const DLibImage& image, std::vector<DLibFaceRecord>& faces)
{
    if (!m_backend || !HoldsImage(image)) return;
    std::vector<std::array<int32_t, 4>> boxes;
    m_backend->Detect(image.m_rgb.data(), image.m_width, image.m_height, boxes);
    for (const std::array<int32_t, 4>& box : boxes)
        faces.push_back(DLibFaceFromPixels(box.data(), image.m_width, image.m_height));
}

void DLibFaceDetector::Track(const DLibImage& image, DLibFaceRecord& face)
{
    face.m_valid = 0;
    if (!m_backend || !HoldsImage(image)) return;
    int32_t box[4];
    // The box comes from the normalised rectangle, not m_pixelRect, so a face found in an image of
    // one size can be tracked in another.
    DLibFaceToPixels(face, image.m_width, image.m_height, box);
    std::vector<float> points;
    m_backend->Track(image.m_rgb.data(), image.m_width, image.m_height, box, points);
    DLibStoreLandmarks(points, image.m_width, image.m_height, face);
}

} // namespace Tessarine::Core
