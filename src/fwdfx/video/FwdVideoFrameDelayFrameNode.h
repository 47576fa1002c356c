#pragma once
// "Frame Delay Frame": starts a video chain from one of the frames a linked
// frame-delay post effect holds ("Frame Index", 0 the newest).

#include "fwd/video/FrameDelayFrameNode.h"
#include "fwdfx/video/FwdBaseVideoProcessingNode.h"

namespace Tessarine::FwdFX {

class FwdVideoFrameDelayFrameNode : public FwdBaseVideoProcessingNode {
public:
    FwdVideoFrameDelayFrameNode();
    ~FwdVideoFrameDelayFrameNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Frame Delay Frame"; }

    Fwd::FrameDelayFrameNode& GetSource() { return m_node; }

private:
    Fwd::FrameDelayFrameNode m_node;
    float m_frameIndex = 0.0f;
};

} // namespace Tessarine::FwdFX
