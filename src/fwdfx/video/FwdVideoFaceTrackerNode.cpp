#include "fwdfx/video/FwdVideoFaceTrackerNode.h"

#include "fwdfx/resources/FwdMRDatabaseResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

constexpr FXBase::PropertyChoice kOutputImageModes[] = {
        {0, "Original Image"}, {1, "Face Mask"}, {2, "Face Mask+RGB"}, {3, "Original Image With Alpha Mask"}};
using FaceRow = FXBase::PropertyRow<Fwd::VideoFaceTrackerNode, FwdVideoFaceTrackerNode>;

const char* const* TrainingDatabaseTypes()
{
    static const char* const kinds[] = {FwdMRDatabaseResource::kTypeId, nullptr};
    return kinds;
}

} // namespace

FwdVideoFaceTrackerNode::FwdVideoFaceTrackerNode() : FwdVideoFilterNode("FaceTracker Face Tracking")
{
    using N = Fwd::VideoFaceTrackerNode;
    static const FaceRow kRows[] = {
            FaceRow{"Attributes", "Downsample Steps", "2"}.Copies(&N::m_downsampleSteps),
            FaceRow{"Attributes", "Frame Skips", "0"}.Copies(&N::m_frameSkips),
            FaceRow{"Attributes", "Low Latency", "0"}.Copies(&N::m_lowLatency).Widget(Request::WIDGET_CHECKBOX),
            FaceRow{"Attributes", "Output Image Mode", "2"}.Copies(&N::m_outputMode).NumberedChoices(kOutputImageModes),
            FaceRow{"Attributes", "Show Bounding Boxes", "0"}
                    .Copies(&N::m_showBoundingBoxes)
                    .Widget(Request::WIDGET_CHECKBOX),
            FaceRow{"Attributes", "Training Database", "0"}
                    .Keeps(&FwdVideoFaceTrackerNode::m_trainingDatabase)
                    .Accepts(TrainingDatabaseTypes()),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, kVideoProcessingTypeId);
}

void FwdVideoFaceTrackerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoFaceTrackerNode& node = ApplyTarget(target);
    const auto* database = dynamic_cast<const FwdMRDatabaseResource*>(m_trainingDatabase);
    node.m_trainingDatabase = database ? database->GetDatabase() : nullptr;
    node.m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX
