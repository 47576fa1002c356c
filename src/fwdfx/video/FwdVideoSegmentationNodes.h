#pragma once
// The segmentation node types of the video family: "Segmentation", "Fit To
// Colour Bounds" and "Aggregate By Segment", declared by their catalogue
// rows and rows (VideoTypeOf).

#include "fwd/video/VideoSegmentationNodes.h"
#include "fwdfx/video/FwdVideoFilterNode.h"
#include "fxbase/application/PropertyRequest.h"

#include <cstdint>

namespace Tessarine::FwdFX {

struct VideoSegmentationArea {
    int32_t m_area = 30;
};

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

class FwdVideoAggregateBySegmentNode
    : public VideoTypeOf<FwdVideoAggregateBySegmentNode, Fwd::VideoAggregateBySegmentNode> {
public:
    using N = Fwd::VideoAggregateBySegmentNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "4251639E-695F-4821-AFFD-0A2AABA9E4D4";
    static constexpr Row kRows[] = {
            Row{"Attributes", "Ignore 0-Alpha Pixels", "0"}
                    .Copies(&N::m_ignoreZeroAlpha)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
    };
};

} // namespace Tessarine::FwdFX
