#pragma once
// "Track Features": the features of a linked "Find Features" node followed
// through the chain's frames by block matching, drawn over a transparent
// image, and recorded for the camera match-move on request. Declared by its
// catalogue row and rows (VideoTypeOf).

#include "fwd/video/VideoTrackFeaturesNode.h"
#include "fwdfx/video/FwdVideoFilterNode.h"
#include "fwdfx/video/FwdVideoTrackPointsNode.h"

namespace Tessarine::FwdFX {

// A class: its constructor adds the matching switch after its two tables of rows.
class FwdVideoTrackFeaturesNode : public VideoTypeOf<FwdVideoTrackFeaturesNode, Fwd::VideoTrackFeaturesNode> {
public:
    using N = Fwd::VideoTrackFeaturesNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "E98DBE57-36F4-4DF2-81EA-A3760DAE0166";
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kVideoTrackFeaturesNodeParameters, &N::m_distanceBias),
    };
    static constexpr const auto& kMoreRows = kTrackingLimitRows<N, Fwd::kVideoTrackFeaturesNodeParameters>;

    // The rows, then the matching switch.
    FwdVideoTrackFeaturesNode();

    Fwd::VideoTrackFeaturesNode& GetTracker() { return m_node; }
};

} // namespace Tessarine::FwdFX
