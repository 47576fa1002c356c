#include "fwdfx/video/DLibFaceTrackingHandler.h"

#include "core/system/DLibHandler.h"
#include "core/system/Ref.h"
#include "fwd/video/VideoFaceTrackerNode.h"
#include "fwdfx/resources/FwdMRDatabaseResource.h"

namespace Tessarine::FwdFX {

namespace {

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
    bool CollectDetections(bool wait) override { return m_handler->GetFaces(wait); }
    void CollectLandmarks() override { m_handler->GetTrackedFace(); }
    bool SubmitDetectionImage(int32_t width, int32_t height, uint32_t pitch, const void* pixels) override
    {
        return m_handler->SubmitDetectionImage(width, height, pitch, pixels);
    }
    bool SubmitTrackingImage(int32_t width, int32_t height, uint32_t pitch, const void* pixels,
                             const Fwd::FaceRecord& face) override
    {
        return m_handler->Track(width, height, pitch, pixels, face);
    }
    const std::vector<Fwd::FaceRecord>& GetFaces() const override { return m_handler->GetFaceList(); }
    const Fwd::FaceRecord& GetLandmarks() const override { return m_handler->GetTrackedFaceRecord(); }

private:
    Core::Ref<Core::DLibHandler> m_handler{new Core::DLibHandler()};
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
