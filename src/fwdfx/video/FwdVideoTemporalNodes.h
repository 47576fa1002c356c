#pragma once
// "Frame Difference", "Temporal Filter", "Retime" and "Video Motion Blur":
// the document types of the video nodes that work across time.
#include "fwd/video/VideoTemporalNodes.h"
#include "fwdfx/video/FwdVideoFilterNode.h"

namespace Tessarine::FwdFX {

class FwdVideoFrameDifferenceNode : public FwdVideoFilterNode<Fwd::VideoFrameDifferenceNode> {
public:
    FwdVideoFrameDifferenceNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;

private:
    int32_t m_useAbsoluteDifference = 1;
};

class FwdVideoTemporalFilterNode : public FwdVideoFilterNode<Fwd::VideoTemporalFilterNode> {
public:
    FwdVideoTemporalFilterNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

class FwdVideoRetimeNode : public FwdVideoFilterNode<Fwd::VideoRetimeNode> {
public:
    FwdVideoRetimeNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

class FwdVideoMotionBlurNode : public FwdVideoFilterNode<Fwd::VideoMotionBlurNode> {
public:
    FwdVideoMotionBlurNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

} // namespace Tessarine::FwdFX
