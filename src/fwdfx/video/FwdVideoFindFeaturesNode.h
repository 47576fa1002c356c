#pragma once
// "Find Features": the feature points of the chain's image (corners, edge
// junctions or thresholded edge points), kept for the trackers and drawn
// over a transparent image. Declared by its catalogue row and rows
// (VideoTypeOf).

#include "fwd/video/VideoFindFeaturesNode.h"
#include "fwdfx/video/FwdVideoFilterNode.h"

namespace Tessarine::FwdFX {

class FwdVideoFindFeaturesNode : public VideoTypeOf<FwdVideoFindFeaturesNode, Fwd::VideoFindFeaturesNode> {
public:
    using Row = FXBase::PropertyRow<Fwd::VideoFindFeaturesNode>;
    static constexpr const char* kClassId = "8067B079-A78F-44f1-9D4E-20AEF98E83FF";
    using N = Fwd::VideoFindFeaturesNode;
    static constexpr FXBase::PropertyChoice kModes[] = {{0, "Corners"}, {1, "Edge Junctions"}, {2, "Edges"}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Mode", "0"}.Copies(&N::m_mode).NumberedChoices(kModes),
            Row::Of("Attributes", Fwd::kVideoFindFeaturesNodeParameters, &N::m_threshold)
                    .Named("Feature Threshold")
                    .Default("0.001"),
            Row::Of("Attributes", Fwd::kVideoFindFeaturesNodeParameters, &N::m_minimumDistance)
                    .Named("Feature Minimum Distance"),
            Row::Of("Attributes", Fwd::kVideoFindFeaturesNodeParameters, &N::m_junctionRadius),
            Row::Of("Attributes", Fwd::kVideoFindFeaturesNodeParameters, &N::m_junctionAngle),
    };

    Fwd::VideoFindFeaturesNode& GetFinder() { return m_node; }
};

} // namespace Tessarine::FwdFX
