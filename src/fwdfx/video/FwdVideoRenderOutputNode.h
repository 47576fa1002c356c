#pragma once
// "Video Output Renderer": ends a video chain by drawing its image over the
// frame. No properties of its own. Declared by its catalogue row
// (VideoTypeOf); it is drawn, not processed, so applying marks nothing.

#include "fwd/video/VideoRenderOutputNode.h"
#include "fwdfx/video/FwdVideoFilterNode.h"

namespace Tessarine::FwdFX {

// A class: its apply step is the base's alone (the node is not marked for processing).
class FwdVideoRenderOutputNode : public VideoTypeOf<FwdVideoRenderOutputNode, Fwd::VideoRenderOutputNode> {
public:
    static constexpr const char* kClassId = "1460A017-F6F4-4bc7-BFDA-C0C80B3FE9EB";
    void ApplyProperties(FXBase::RuntimeNode* target) override { FwdBaseVideoProcessingNode::ApplyProperties(target); }

    Fwd::VideoRenderOutputNode& GetOutput() { return m_node; }
};

} // namespace Tessarine::FwdFX
