#pragma once
// "Face Tracker": the document type of the face-tracking video node, with
// its trained model database as a resource.
#include "fwd/video/VideoFaceTrackerNode.h"
#include "fwdfx/video/FwdVideoFilterNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdVideoFaceTrackerNode : public FwdVideoFilterNode<Fwd::VideoFaceTrackerNode> {
public:
    FwdVideoFaceTrackerNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    FXBase::Resource* m_trainingDatabase = nullptr;
};

} // namespace Tessarine::FwdFX
