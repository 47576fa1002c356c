#pragma once
// The "Blob Tracker" node type: bright regions of the chain's image tracked
// from frame to frame, drawn as rectangles and published as points.

#include "fwd/video/VideoBlobTrackerNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/video/FwdVideoShaderFilter.h"

namespace Tessarine::FwdFX {

// A class: it keeps its "Shader" resource and has an apply step of its own.
class FwdVideoBlobTrackerNode
    : public VideoTypeOf<FwdVideoBlobTrackerNode, Fwd::VideoBlobTrackerNode, VideoShaderOwner> {
public:
    using N = Fwd::VideoBlobTrackerNode;
    using Row = FXBase::PropertyRow<N, VideoShaderOwner>;
    static constexpr const char* kClassId = "45A3B479-019A-44B4-957E-9DD90FF5F82E";
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kVideoBlobTrackerNodeParameters, &N::m_threshold).Default("0.1"),
            Row::Of("Attributes", Fwd::kVideoBlobTrackerNodeParameters, &N::m_maxRadius).Default("1"),
            KeptVideoShaderRow<N>(),
    };

    // The "Shader" resource's effect as the tracker's effect.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

} // namespace Tessarine::FwdFX
