#pragma once
// "Frame Difference", "Temporal Filter", "Retime" and "Video Motion Blur":
// the document types of the video nodes that work across time; all but
// "Frame Difference" declared beside their run-time classes (VideoTypeOf).
#include "fwd/video/VideoTemporalNodes.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/video/FwdVideoFilterNode.h"
#include "fxbase/application/PropertyRequest.h"

#include <cstdint>

namespace Tessarine::FwdFX {

struct VideoFrameDifferenceFlag {
    int32_t m_useAbsoluteDifference = 1;
};

// A class: its apply step copies "Use Absolute Difference" as 0 or 1.
class FwdVideoFrameDifferenceNode
    : public VideoTypeOf<FwdVideoFrameDifferenceNode, Fwd::VideoFrameDifferenceNode, VideoFrameDifferenceFlag> {
public:
    using N = Fwd::VideoFrameDifferenceNode;
    using Row = FXBase::PropertyRow<N, VideoFrameDifferenceFlag>;
    static constexpr const char* kClassId = "D222F75F-437A-4ECB-AE0A-3345534DF8FB";
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kVideoFrameDifferenceNodeParameters, &N::m_intensityScale),
            Row{"Attributes", "Num Frames", "1"}.Copies(&N::m_historyDepth),
            // Copied as 0 or 1 by the apply step.
            Row{"Attributes", "Use Absolute Difference", "1"}
                    .Keeps(&VideoFrameDifferenceFlag::m_useAbsoluteDifference)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

using FwdVideoTemporalFilterNode = DeclaredNodeType<Fwd::VideoTemporalFilterNodeType, VideoTypeOf>;
using FwdVideoRetimeNode = DeclaredNodeType<Fwd::VideoRetimeNodeType, VideoTypeOf>;
using FwdVideoMotionBlurNode = DeclaredNodeType<Fwd::VideoMotionBlurNodeType, VideoTypeOf>;

} // namespace Tessarine::FwdFX
