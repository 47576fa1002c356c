#pragma once
// "Resize": copies a source rectangle of the video image onto an output of
// a fixed size.
#include "fwd/video/VideoResizeNode.h"
#include "fwdfx/video/FwdBaseVideoProcessingNode.h"

namespace Tessarine::FwdFX {

class FwdVideoResizeNode : public FwdBaseVideoProcessingNode {
public:
    FwdVideoResizeNode();
    ~FwdVideoResizeNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Video Resize"; }

    Fwd::VideoResizeNode& GetVideoNode() { return m_node; }

private:
    int32_t m_sourceX = 0;
    int32_t m_sourceY = 0;
    int32_t m_sourceWidth = 0;
    int32_t m_sourceHeight = 0;
    int32_t m_destinationWidth = 0;
    int32_t m_destinationHeight = 0;
    Fwd::VideoResizeNode m_node;
};

} // namespace Tessarine::FwdFX
