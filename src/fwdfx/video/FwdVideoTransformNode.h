#pragma once
// "Transform": moves, turns and scales the video image about its centre,
// with a wrap mode per axis ("Clamp", "Repeat", "Clip").
#include "fwd/video/VideoTransformNode.h"
#include "fwdfx/video/FwdBaseVideoProcessingNode.h"

namespace Tessarine::FwdFX {

class FwdVideoTransformNode : public FwdBaseVideoProcessingNode {
public:
    FwdVideoTransformNode();
    ~FwdVideoTransformNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Video Transform"; }
    // Edited flat on the layer.
    int32_t GetTransformKind() const override { return 2; }

    Fwd::VideoTransformNode& GetVideoNode() { return m_node; }

private:
    int32_t m_wrapModeX = 0;
    int32_t m_wrapModeY = 0;
    Fwd::VideoTransformNode m_node;
};

} // namespace Tessarine::FwdFX
