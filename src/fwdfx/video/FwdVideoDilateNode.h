#pragma once
// "Dilate" (deprecated): dilation of the chain's image, repeated.

#include "fwd/video/VideoDilateNode.h"
#include "fwdfx/video/FwdVideoIteratedFilter.h"

namespace Tessarine::FwdFX {

class FwdVideoDilateNode : public FwdVideoIteratedFilter<Fwd::VideoDilateNode> {
public:
    FwdVideoDilateNode() : FwdVideoIteratedFilter("Video Dilate", "Iterations (Effect Size)") {}
};

} // namespace Tessarine::FwdFX
