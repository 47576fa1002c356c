#pragma once
// "Frame Buffer": holds a grabbed frame of its chain and repeats it,
// grabbing again every "Frame Grab Rate" seconds while "Frame Grab Active"
// is on.

#include "fwd/video/VideoFrameBufferNode.h"
#include "fwdfx/video/FwdBaseVideoProcessingNode.h"

namespace Tessarine::FwdFX {

class FwdVideoFrameBufferNode : public FwdBaseVideoProcessingNode {
public:
    FwdVideoFrameBufferNode();
    ~FwdVideoFrameBufferNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Video Frame Buffer"; }

    Fwd::VideoFrameBufferNode& GetBuffer() { return m_node; }

private:
    Fwd::VideoFrameBufferNode m_node;
};

} // namespace Tessarine::FwdFX
