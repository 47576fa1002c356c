#pragma once
// "Mirror": mirrors the video image about an animated axis.
#include "fwd/video/VideoMirrorNode.h"
#include "fwdfx/video/FwdVideoFilterNode.h"

namespace Tessarine::FwdFX {

class FwdVideoMirrorNode : public FwdVideoFilterNode<Fwd::VideoMirrorNode> {
public:
    FwdVideoMirrorNode();

    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

} // namespace Tessarine::FwdFX
