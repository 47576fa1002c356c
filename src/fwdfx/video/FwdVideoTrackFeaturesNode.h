#pragma once
// "Track Features": the features of a linked "Find Features" node followed
// through the chain's frames by block matching, drawn over a transparent
// image, and recorded for the camera match-move on request.

#include "fwd/video/VideoTrackFeaturesNode.h"
#include "fwdfx/video/FwdBaseVideoProcessingNode.h"

namespace Tessarine::FwdFX {

class FwdVideoTrackFeaturesNode : public FwdBaseVideoProcessingNode {
public:
    FwdVideoTrackFeaturesNode();
    ~FwdVideoTrackFeaturesNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Video Track Features"; }

    Fwd::VideoTrackFeaturesNode& GetTracker() { return m_node; }

private:
    Fwd::VideoTrackFeaturesNode m_node;
};

} // namespace Tessarine::FwdFX
