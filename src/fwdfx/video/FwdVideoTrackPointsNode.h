#pragma once
// "Track Points": points of linked 2D regions and scene nodes followed
// through the chain's frames by block matching and drawn over the image.

#include "fwd/video/VideoTrackPointsNode.h"
#include "fwdfx/video/FwdBaseVideoProcessingNode.h"

namespace Tessarine::FwdFX {

class FwdVideoTrackPointsNode : public FwdBaseVideoProcessingNode {
public:
    FwdVideoTrackPointsNode();
    ~FwdVideoTrackPointsNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Video Track Points"; }

    Fwd::VideoTrackPointsNode& GetTracker() { return m_node; }

private:
    Fwd::VideoTrackPointsNode m_node;
    float m_maxError = 1.0f;
    float m_maxMove = 100.0f;
};

} // namespace Tessarine::FwdFX
