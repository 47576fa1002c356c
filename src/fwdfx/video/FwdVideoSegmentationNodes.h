#pragma once
// The segmentation node types of the video family: "Segmentation", "Fit To
// Colour Bounds" and "Aggregate By Segment" (declared beside its run-time
// class), over VideoTypeOf.

#include "fwd/video/VideoSegmentationNodes.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/video/FwdVideoFilterNode.h"
#include "fxbase/application/PropertyRequest.h"

#include <cstdint>

namespace Tessarine::FwdFX {

struct VideoSegmentationArea {
    int32_t m_area = 30;
};

// A class: it keeps a value of its own and has an apply step of its own.
class FwdVideoSegmentationNode
    : public VideoTypeOf<FwdVideoSegmentationNode, Fwd::VideoSegmentationNode, VideoSegmentationArea> {
public:
    using N = Fwd::VideoSegmentationNode;
    using Row = FXBase::PropertyRow<N, VideoSegmentationArea>;
    static constexpr const char* kClassId = "260215BE-32EA-4212-BE51-605E242F9058";
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kVideoSegmentationNodeParameters, &N::m_edgeThreshold),
            // The node's iteration count, clamped by the apply step.
            Row{"Attributes", "Area", "30"}.Keeps(&VideoSegmentationArea::m_area),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

struct VideoBoundsColour {
    float m_boundsColour[4] = {0, 0, 0, 1};
};

// A class: it keeps its colour and has an apply step of its own.
class FwdVideoFitToColourBoundsNode
    : public VideoTypeOf<FwdVideoFitToColourBoundsNode, Fwd::VideoFitToColourBoundsNode, VideoBoundsColour> {
public:
    using N = Fwd::VideoFitToColourBoundsNode;
    using Row = FXBase::PropertyRow<N, VideoBoundsColour>;
    static constexpr const char* kClassId = "17FD5346-E234-461A-89EA-ED5488361DED";
    static constexpr Row kRows[] = {
            Row{"Attributes", "Colour", "0,0,0,1"}
                    .Keeps(&VideoBoundsColour::m_boundsColour)
                    .Widget(FXBase::PropertyRequest::WIDGET_COLOUR),
            Row::Of("Attributes", Fwd::kVideoFitToColourBoundsNodeParameters, &N::m_threshold),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

using FwdVideoAggregateBySegmentNode = DeclaredNodeType<Fwd::VideoAggregateBySegmentNodeType, VideoTypeOf>;

} // namespace Tessarine::FwdFX
