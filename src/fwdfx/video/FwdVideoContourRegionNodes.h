#pragma once
// Two image-processing node types of the video family, declared by their
// catalogue rows and rows (VideoTypeOf): "Find Contour Edges" (the contours
// of a linked edge image drawn as lines) and "Region Mask" (the chain's
// images masked by linked 2D regions).

#include "fwd/video/VideoFindContourEdgesNode.h"
#include "fwd/video/VideoRegionMaskNode.h"
#include "fwdfx/video/FwdVideoFilterNode.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

class FwdVideoFindContourEdgesNode : public VideoTypeOf<FwdVideoFindContourEdgesNode, Fwd::VideoFindContourEdgesNode> {
public:
    using N = Fwd::VideoFindContourEdgesNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "CF53C8A9-6D08-4D18-A062-582D3A9174F3";
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kVideoFindContourEdgesNodeParameters, &N::m_threshold).Default("0.1"),
            Row::Of("Attributes", Fwd::kVideoFindContourEdgesNodeParameters, &N::m_minimumDistance)
                    .Named("Feature Minimum Distance"),
    };
};

struct VideoRegionMaskColours {
    float m_backgroundColour[4] = {0, 0, 0, 0};
    float m_foregroundColour[4] = {1, 1, 1, 1};
};

class FwdVideoRegionMaskNode
    : public VideoTypeOf<FwdVideoRegionMaskNode, Fwd::VideoRegionMaskNode, VideoRegionMaskColours> {
public:
    using N = Fwd::VideoRegionMaskNode;
    using C = VideoRegionMaskColours;
    using Row = FXBase::PropertyRow<N, C>;
    using Request = FXBase::PropertyRequest;
    static constexpr const char* kClassId = "7C01B52C-BD0B-4945-932F-1F5D6C1ED552";
    static constexpr const char* kTypeName = "Video Region Mask";
    static constexpr Row kRows[] = {
            Row{"Attributes", "Output Mask Only", "0"}.Copies(&N::m_maskOnly).Widget(Request::WIDGET_CHECKBOX),
            Row{"Attributes", "Invert Mask", "0"}.Copies(&N::m_invert).Widget(Request::WIDGET_CHECKBOX),
            Row{"Attributes", "Blend Mode", "0"}.Copies(&N::m_blendMode).NumberedChoices(kVideoMaskBlendModes),
            Row{"Mask Erosion", "Erosion Active", "0"}.Copies(&N::m_erosion).Widget(Request::WIDGET_CHECKBOX),
            Row::Of("Mask Erosion", Fwd::kVideoRegionMaskNodeParameters, &N::m_distanceFromEdge),
            Row::Of("Mask Erosion", Fwd::kVideoRegionMaskNodeParameters, &N::m_colourDifference),
            Row{"Mask Erosion", "Background Colour", "0,0,0,0"}
                    .Keeps(&C::m_backgroundColour)
                    .Widget(Request::WIDGET_COLOUR),
            Row{"Mask Erosion", "Foreground Colour", "1,1,1,1"}
                    .Keeps(&C::m_foregroundColour)
                    .Widget(Request::WIDGET_COLOUR),
            Row::Of("Mask Erosion", Fwd::kVideoRegionMaskNodeParameters, &N::m_hardness),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

} // namespace Tessarine::FwdFX
