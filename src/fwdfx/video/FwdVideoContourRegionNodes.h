#pragma once
// Two image-processing node types of the video family: "Find Contour Edges"
// (the contours of a linked edge image drawn as lines; declared beside its
// run-time class) and "Region Mask" (the chain's images masked by linked 2D
// regions).

#include "fwd/video/VideoFindContourEdgesNode.h"
#include "fwd/video/VideoRegionMaskNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/video/FwdVideoFilterNode.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

using FwdVideoFindContourEdgesNode = DeclaredNodeType<Fwd::VideoFindContourEdgesNodeType, VideoTypeOf>;

struct VideoRegionMaskColours {
    float m_backgroundColour[4] = {0, 0, 0, 0};
    float m_foregroundColour[4] = {1, 1, 1, 1};
};

// A class: it keeps the two colours and copies them on apply.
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
