#pragma once
// "Find Features": the feature points of the chain's image (corners, edge
// junctions or thresholded edge points), kept for the trackers and drawn
// over a transparent image.

#include "fwd/video/VideoFindFeaturesNode.h"
#include "fwdfx/video/FwdBaseVideoProcessingNode.h"

namespace Tessarine::FwdFX {

class FwdVideoFindFeaturesNode : public FwdBaseVideoProcessingNode {
public:
    FwdVideoFindFeaturesNode();
    ~FwdVideoFindFeaturesNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Video Find Features"; }

    Fwd::VideoFindFeaturesNode& GetFinder() { return m_node; }

private:
    Fwd::VideoFindFeaturesNode m_node;
};

} // namespace Tessarine::FwdFX
