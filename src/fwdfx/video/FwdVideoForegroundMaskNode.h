#pragma once
// The "Video Mask" node type: a video resource's moving foreground cut into
// tracked segments and drawn, with the video, into the deferred G-buffer by
// the document's effect ("Shader"). The run-time node plays the video
// itself; it is no part of a processing chain.

#include "fwd/video/VideoForegroundMaskNode.h"
#include "fwdfx/video/FwdBaseVideoProcessingNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdVideoForegroundMaskNode : public FwdBaseVideoProcessingNode {
public:
    FwdVideoForegroundMaskNode();
    ~FwdVideoForegroundMaskNode() override;

    const char* GetTypeName() const override { return "Video Mask"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // Out of range or reset: the learnt state goes.
    void OnEvent(FXBase::Event& event) override;

    Fwd::VideoForegroundMaskNode& GetRuntimeNode() { return m_node; }

private:
    FXBase::Resource* m_video = nullptr;
    FXBase::Resource* m_shader = nullptr;
    Fwd::VideoForegroundMaskNode m_node;
};

} // namespace Tessarine::FwdFX
