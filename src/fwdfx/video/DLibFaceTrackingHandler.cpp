#include "fwdfx/video/DLibFaceTrackingHandler.h"

#include "core/system/DLibHandler.h"
#include "core/system/Ref.h"
#include "fwd/video/VideoFaceTrackerNode.h"
#include "fwdfx/resources/FwdMRDatabaseResource.h"

#include <cstddef>
#include <cstring>

namespace Tessarine::FwdFX {

namespace {

// The node's face record and the handler's are the same 580 bytes.
static_assert(sizeof(Fwd::FaceRecord) == sizeof(Core::DLibFaceRecord));
static_assert(offsetof(Fwd::FaceRecord, m_rect) == offsetof(Core::DLibFaceRecord, m_rect));
static_assert(offsetof(Fwd::FaceRecord, m_pixelRect) == offsetof(Core::DLibFaceRecord, m_pixelRect));
static_assert(offsetof(Fwd::FaceRecord, m_valid) == offsetof(Core::DLibFaceRecord, m_valid));

template <class To, class From> To CopyRecord(const From& from)
{
    To to;
    std::memcpy(static_cast<void*>(&to), &from, sizeof(To));
    return to;
}

class DLibFaceTrackingHandler : public Fwd::FaceTrackingHandler {
public:
    bool Initialise(const void* trainingDatabase) override
    {
        const auto* database = static_cast<const TrainingDatabase*>(trainingDatabase);
        if (!database) return false;
        Core::DLibHandler::Model model;
        model.m_path = database->m_path;
        model.m_data = database->m_data.get();
        model.m_size = database->m_size;
        return m_handler->Start(model);
    }
    bool CollectDetections(bool wait) override
    {
        if (!m_handler->GetFaces(wait)) return false;
        TakeFaces();
        return true;
    }
    void CollectLandmarks() override
    {
        m_handler->GetTrackedFace();
        m_landmarks = CopyRecord<Fwd::FaceRecord>(m_handler->GetTrackedFaceRecord());
    }
    bool SubmitDetectionImage(int32_t width, int32_t height, uint32_t pitch, const void* pixels) override
    {
        const bool taken = m_handler->SubmitDetectionImage(width, height, pitch, pixels);
        TakeFaces();
        return taken;
    }
    bool SubmitTrackingImage(int32_t width, int32_t height, uint32_t pitch, const void* pixels,
                             const Fwd::FaceRecord& face) override
    {
        return m_handler->Track(width, height, pitch, pixels, CopyRecord<Core::DLibFaceRecord>(face));
    }
    const std::vector<Fwd::FaceRecord>& GetFaces() const override { return m_faces; }
    const Fwd::FaceRecord& GetLandmarks() const override { return m_landmarks; }

private:
    void TakeFaces()
    {
        const std::vector<Core::DLibFaceRecord>& faces = m_handler->GetFaceList();
        m_faces.resize(faces.size());
        for (size_t i = 0; i < faces.size(); ++i) m_faces[i] = CopyRecord<Fwd::FaceRecord>(faces[i]);
    }

    Core::Ref<Core::DLibHandler> m_handler{new Core::DLibHandler()};
    std::vector<Fwd::FaceRecord> m_faces;
    Fwd::FaceRecord m_landmarks;
};

} // namespace

Fwd::FaceTrackingHandler* NewDLibFaceTrackingHandler()
{
    return new DLibFaceTrackingHandler();
}

void InstallDLibFaceTracking()
{
    Fwd::SetFaceTrackingHandlerFactory(&NewDLibFaceTrackingHandler);
}

} // namespace Tessarine::FwdFX
