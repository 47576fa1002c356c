#pragma once
// "Frame Delay Frame": starts a video chain from one of the frames a linked
// frame-delay post effect holds ("Frame Index", 0 the newest). Declared by
// its catalogue row and rows (VideoTypeOf).

#include "fwd/video/FrameDelayFrameNode.h"
#include "fwdfx/video/FwdVideoFilterNode.h"

namespace Tessarine::FwdFX {

class FwdVideoFrameDelayFrameNode : public VideoTypeOf<FwdVideoFrameDelayFrameNode, Fwd::FrameDelayFrameNode> {
public:
    using Row = FXBase::PropertyRow<Fwd::FrameDelayFrameNode>;
    static constexpr const char* kClassId = "C4F22BEE-EFC5-4B8B-8322-1D368C2D97B2";
    // Not the row's description, which names another type.
    static constexpr const char* kTypeName = "Frame Delay Frame";
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kFrameDelayFrameNodeParameters, &Fwd::FrameDelayFrameNode::m_frameIndex),
    };

    Fwd::FrameDelayFrameNode& GetSource() { return m_node; }
};

} // namespace Tessarine::FwdFX
