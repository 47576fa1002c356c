#pragma once
// "Mirror": mirrors the video image about an animated axis.
#include "fwd/video/VideoMirrorNode.h"
#include "fwdfx/video/FwdBaseVideoProcessingNode.h"

namespace Tessarine::FwdFX {

class FwdVideoMirrorNode : public FwdBaseVideoProcessingNode {
public:
    FwdVideoMirrorNode();
    ~FwdVideoMirrorNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Video Mirror"; }

    Fwd::VideoMirrorNode& GetVideoNode() { return m_node; }

private:
    Fwd::VideoMirrorNode m_node;
};

} // namespace Tessarine::FwdFX
