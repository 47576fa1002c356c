#pragma once
// "Optical Flow": the per-pixel motion between consecutive frames of the
// chain, by one of three estimators, blended over time and shown as the
// velocity, its magnitude or its angle and magnitude.

#include "fwd/video/VideoOpticalFlowNode.h"
#include "fwdfx/video/FwdBaseVideoProcessingNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdVideoOpticalFlowNode : public FwdBaseVideoProcessingNode {
public:
    FwdVideoOpticalFlowNode();
    ~FwdVideoOpticalFlowNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Video Optical Flow"; }

    Fwd::VideoOpticalFlowNode& GetFlow() { return m_node; }

private:
    Fwd::VideoOpticalFlowNode m_node;
    int32_t m_levels = 3;
    int32_t m_outputMagnitudes = 0;
    int32_t m_outputAngleMagnitude = 0;
    FXBase::Resource* m_shader = nullptr;
};

} // namespace Tessarine::FwdFX
