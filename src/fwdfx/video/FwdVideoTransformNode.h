#pragma once
// "Transform": moves, turns and scales the video image about its centre,
// with a wrap mode per axis ("Clamp", "Repeat", "Clip").
#include "fwd/video/VideoTransformNode.h"
#include "fwdfx/video/FwdVideoFilterNode.h"

namespace Tessarine::FwdFX {

class FwdVideoTransformNode : public FwdVideoFilterNode<Fwd::VideoTransformNode> {
public:
    FwdVideoTransformNode();

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    // Edited flat on the layer.
    int32_t GetTransformKind() const override { return 2; }
};

} // namespace Tessarine::FwdFX
