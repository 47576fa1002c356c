#pragma once
// "Video In Source": a video chain source showing the render device's
// capture device. No properties of its own.

#include "fwd/video/VideoInSourceNode.h"
#include "fwdfx/video/FwdBaseVideoProcessingNode.h"

namespace Tessarine::FwdFX {

class FwdVideoInSourceNode : public FwdBaseVideoProcessingNode {
public:
    FwdVideoInSourceNode();
    ~FwdVideoInSourceNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Video In Source"; }

    Fwd::VideoInSourceNode& GetSource() { return m_node; }

private:
    Fwd::VideoInSourceNode m_node;
};

} // namespace Tessarine::FwdFX
