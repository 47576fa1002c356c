#pragma once
// "Video Null": a pass-through point of a video chain. No properties of its
// own.

#include "fwd/video/VideoNullNode.h"
#include "fwdfx/video/FwdBaseVideoProcessingNode.h"

namespace Tessarine::FwdFX {

class FwdVideoNullNode : public FwdBaseVideoProcessingNode {
public:
    FwdVideoNullNode();
    ~FwdVideoNullNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Video Null"; }

    Fwd::VideoNullNode& GetNull() { return m_node; }

private:
    Fwd::VideoNullNode m_node;
};

} // namespace Tessarine::FwdFX
