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
    const char* GetTypeName() const override { return "Frame Delay Frame"; }

    Fwd::FrameDelayFrameNode& GetSource() { return m_node; }

private:
    Fwd::FrameDelayFrameNode m_node;
};

} // namespace Tessarine::FwdFX
