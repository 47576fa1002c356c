#pragma once
// "Rendered Video Source": starts a video chain from the image a linked
// render layer or render-to-texture node rendered this frame; "Source
// Type" 0 "All Rendered", 1 "Solid Geometry".

#include "fwd/video/VideoRenderSourceNode.h"
#include "fwdfx/video/FwdBaseVideoProcessingNode.h"

namespace Tessarine::FwdFX {

class FwdVideoRenderSourceNode : public FwdBaseVideoProcessingNode {
public:
    FwdVideoRenderSourceNode();
    ~FwdVideoRenderSourceNode() override;

    // The modifier base's update, then the source type and the
    // needs-processing mark, every frame.
    void Update(FXBase::UpdateContext& context) override;
    const char* GetTypeName() const override { return "Rendered Video Source"; }

    Fwd::VideoRenderSourceNode& GetSource() { return m_node; }

private:
    Fwd::VideoRenderSourceNode m_node;
    int32_t m_sourceType = 0;
};

} // namespace Tessarine::FwdFX
