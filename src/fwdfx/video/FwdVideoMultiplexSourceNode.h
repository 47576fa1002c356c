#pragma once
// "Multiplex Sources": a video chain source that starts its chain from one
// of its linked image-producing nodes ("Sources"), chosen by the animatable
// "Source Index".

#include "fwd/video/VideoMultiplexSourceNode.h"
#include "fwdfx/video/FwdBaseVideoProcessingNode.h"

namespace Tessarine::FwdFX {

class FwdVideoMultiplexSourceNode : public FwdBaseVideoProcessingNode {
public:
    FwdVideoMultiplexSourceNode();
    ~FwdVideoMultiplexSourceNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Video Multiplex Sources"; }

    Fwd::VideoMultiplexSourceNode& GetSource() { return m_node; }

private:
    Fwd::VideoMultiplexSourceNode m_node;
};

} // namespace Tessarine::FwdFX
