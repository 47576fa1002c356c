#pragma once
// "Frame Difference", "Temporal Filter", "Retime" and "Video Motion Blur":
// the document types of the video nodes that work across time, declared by
// their catalogue rows and rows (VideoTypeOf).
#include "fwd/video/VideoTemporalNodes.h"
#include "fwdfx/video/FwdVideoFilterNode.h"
#include "fxbase/application/PropertyRequest.h"

#include <cstdint>

namespace Tessarine::FwdFX {

// "Motion Blur Amount" of the retime and motion blur filters.
template <class N>
constexpr FXBase::PropertyRow<N> kVideoMotionBlurRow = {"Attributes", "Motion Blur Amount", "1",
                                                        &N::m_motionBlurAmount};

struct VideoFrameDifferenceFlag {
    int32_t m_useAbsoluteDifference = 1;
};

class FwdVideoFrameDifferenceNode
    : public VideoTypeOf<FwdVideoFrameDifferenceNode, Fwd::VideoFrameDifferenceNode, VideoFrameDifferenceFlag> {
public:
    using N = Fwd::VideoFrameDifferenceNode;
    using Row = FXBase::PropertyRow<N, VideoFrameDifferenceFlag>;
    static constexpr const char* kClassId = "D222F75F-437A-4ECB-AE0A-3345534DF8FB";
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kVideoFrameDifferenceNodeParameters, &N::m_intensityScale).Default("1.0"),
            Row{"Attributes", "Num Frames", "1"}.Copies(&N::m_historyDepth),
            // Copied as 0 or 1 by the apply step.
            Row{"Attributes", "Use Absolute Difference", "1"}
                    .Keeps(&VideoFrameDifferenceFlag::m_useAbsoluteDifference)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

class FwdVideoTemporalFilterNode : public VideoTypeOf<FwdVideoTemporalFilterNode, Fwd::VideoTemporalFilterNode> {
public:
    using N = Fwd::VideoTemporalFilterNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "BAFECAF0-38D1-4FC1-BC61-485EE8E56415";
    static constexpr FXBase::PropertyChoice kModes[] = {{0, "Min"}, {1, "Max"}, {2, "Average"}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Mode", "0"}.Copies(&N::m_filterMode).NumberedChoices(kModes),
            Row{"Attributes", "Num Frames", "4"}.Copies(&N::m_kernelWidth),
    };
};

class FwdVideoRetimeNode : public VideoTypeOf<FwdVideoRetimeNode, Fwd::VideoRetimeNode> {
public:
    using N = Fwd::VideoRetimeNode;
    static constexpr const char* kClassId = "9FE99524-A669-4737-9BA0-D46B8A4EAC93";
    static constexpr FXBase::PropertyRow<N> kRows[] = {
            {"Attributes", "Frame Rate", "15", &N::m_frameRate},
            kVideoMotionBlurRow<N>,
    };
};

class FwdVideoMotionBlurNode : public VideoTypeOf<FwdVideoMotionBlurNode, Fwd::VideoMotionBlurNode> {
public:
    static constexpr const char* kClassId = "8A4CBD4A-0009-4664-8048-2AFA702DEF21";
    static constexpr FXBase::PropertyRow<Fwd::VideoMotionBlurNode> kRows[] = {
            kVideoMotionBlurRow<Fwd::VideoMotionBlurNode>};
};

} // namespace Tessarine::FwdFX
