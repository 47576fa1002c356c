#pragma once
// "Video Output Renderer": ends a video chain by drawing its image over the
// frame. No properties of its own.

#include "fwd/video/VideoRenderOutputNode.h"
#include "fwdfx/video/FwdBaseVideoProcessingNode.h"

namespace Tessarine::FwdFX {

class FwdVideoRenderOutputNode : public FwdBaseVideoProcessingNode {
public:
    FwdVideoRenderOutputNode();
    ~FwdVideoRenderOutputNode() override;

    const char* GetTypeName() const override { return "Video Output Renderer"; }

    Fwd::VideoRenderOutputNode& GetOutput() { return m_node; }

private:
    Fwd::VideoRenderOutputNode m_node;
};

} // namespace Tessarine::FwdFX
