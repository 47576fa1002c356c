#pragma once
// "Resize": copies a source rectangle of the video image onto an output of
// a fixed size.
#include "fwd/video/VideoResizeNode.h"
#include "fwdfx/video/FwdVideoFilterNode.h"

namespace Tessarine::FwdFX {

class FwdVideoResizeNode : public FwdVideoFilterNode<Fwd::VideoResizeNode> {
public:
    FwdVideoResizeNode();

    void ApplyProperties(FXBase::RuntimeNode* target) override;

private:
    int32_t m_sourceX = 0;
    int32_t m_sourceY = 0;
    int32_t m_sourceWidth = 0;
    int32_t m_sourceHeight = 0;
    int32_t m_destinationWidth = 0;
    int32_t m_destinationHeight = 0;
};

} // namespace Tessarine::FwdFX
