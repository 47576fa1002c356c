#pragma once
// The "Refine Mask By Segmentation" node type: a rough mask refined along
// the colour image's edges, steadied over time by the optical flow;
// declared by its catalogue row and rows (VideoTypeOf).

#include "fwd/video/VideoRefineMaskSegmentationNode.h"
#include "fwdfx/video/FwdVideoFilterNode.h"

namespace Tessarine::FwdFX {

class FwdVideoRefineMaskSegmentationNode
    : public VideoTypeOf<FwdVideoRefineMaskSegmentationNode, Fwd::VideoRefineMaskSegmentationNode> {
public:
    using N = Fwd::VideoRefineMaskSegmentationNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "F9A15F98-9191-4118-909C-AE8E834838AD";
    static constexpr const char* kTypeName = "Video Refine Mask By Segmentation";
    static constexpr FXBase::PropertyChoice kOutputs[] = {{0, "Mask"}, {1, "Colour RGB / Mask Alpha"}, {2, "Velocity"}};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kVideoRefineMaskSegmentationNodeParameters, &N::m_edgeSharpness).Default("2"),
            Row{"Attributes", "Num Iterations", "8"}.Copies(&N::m_iterations),
            Row{"Attributes", "Num Downsample Levels", "4"}.Copies(&N::m_levels),
            Row{"Attributes", "Output Mode", "0"}.Copies(&N::m_outputMode).NumberedChoices(kOutputs),
    };
};

} // namespace Tessarine::FwdFX
