#pragma once
// The "Blob Tracker" node type: bright regions of the chain's image tracked
// from frame to frame, drawn as rectangles and published as points.

#include "fwd/video/VideoBlobTrackerNode.h"
#include "fwdfx/video/FwdVideoFilterNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdVideoBlobTrackerNode : public FwdVideoFilterNode<Fwd::VideoBlobTrackerNode> {
public:
    FwdVideoBlobTrackerNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;

private:
    FXBase::Resource* m_shader = nullptr;
};

} // namespace Tessarine::FwdFX
