#pragma once
// "Dilate" (deprecated): dilation of the chain's image, repeated.

#include "fwd/video/VideoDilateNode.h"
#include "fwdfx/video/FwdVideoIteratedFilter.h"

namespace Tessarine::FwdFX {

class FwdVideoDilateNode : public FwdVideoIteratedFilter<Fwd::VideoDilateNode, kEffectSizeIterations> {
public:
    FwdVideoDilateNode() : FwdVideoIteratedFilter("Video Dilate") {}
};

} // namespace Tessarine::FwdFX
