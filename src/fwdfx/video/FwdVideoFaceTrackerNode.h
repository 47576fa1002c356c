#pragma once
// "Face Tracker": the document type of the face-tracking video node, with
// its trained model database as a resource; declared by its catalogue row
// and rows (VideoTypeOf).

#include "fwd/video/VideoFaceTrackerNode.h"
#include "fwdfx/resources/FwdMRDatabaseResource.h"
#include "fwdfx/video/FwdVideoFilterNode.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

struct VideoFaceTrackerDatabase {
    FXBase::Resource* m_trainingDatabase = nullptr;
};

// A class: it keeps its face database resource and has an apply step of its own.
class FwdVideoFaceTrackerNode
    : public VideoTypeOf<FwdVideoFaceTrackerNode, Fwd::VideoFaceTrackerNode, VideoFaceTrackerDatabase> {
public:
    using N = Fwd::VideoFaceTrackerNode;
    using Row = FXBase::PropertyRow<N, VideoFaceTrackerDatabase>;
    using Request = FXBase::PropertyRequest;
    static constexpr const char* kClassId = "B1B33D27-03CC-442B-8205-ED479B23F5B9";
    static constexpr const char* kTypeName = "FaceTracker Face Tracking";
    static constexpr FXBase::PropertyChoice kOutputImageModes[] = {
            {0, "Original Image"}, {1, "Face Mask"}, {2, "Face Mask+RGB"}, {3, "Original Image With Alpha Mask"}};
    // The database's resource type is a text of the resource's source, so
    // the rows are made when the program starts.
    static inline const char* const kDatabaseTypes[] = {FwdMRDatabaseResource::kTypeId, nullptr};
    static inline const Row kRows[] = {
            Row{"Attributes", "Downsample Steps", "2"}.Copies(&N::m_downsampleSteps),
            Row{"Attributes", "Frame Skips", "0"}.Copies(&N::m_frameSkips),
            Row{"Attributes", "Low Latency", "0"}.Copies(&N::m_lowLatency).Widget(Request::WIDGET_CHECKBOX),
            Row{"Attributes", "Output Image Mode", "2"}.Copies(&N::m_outputMode).NumberedChoices(kOutputImageModes),
            Row{"Attributes", "Show Bounding Boxes", "0"}
                    .Copies(&N::m_showBoundingBoxes)
                    .Widget(Request::WIDGET_CHECKBOX),
            Row{"Attributes", "Training Database", "0"}
                    .Keeps(&VideoFaceTrackerDatabase::m_trainingDatabase)
                    .Accepts(kDatabaseTypes),
    };

    // The database resource's trained model into the node.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

} // namespace Tessarine::FwdFX
