#pragma once
// "Median Filter" (deprecated): a 3 x 3 median of the chain's image, repeated.

#include "fwd/video/VideoMedianFilterNode.h"
#include "fwdfx/video/FwdVideoIteratedFilter.h"

namespace Tessarine::FwdFX {

class FwdVideoMedianFilterNode : public FwdVideoIteratedFilter<Fwd::VideoMedianFilterNode, kEffectSizeIterations> {
public:
    FwdVideoMedianFilterNode() : FwdVideoIteratedFilter("Video Median Filter") {}
};

} // namespace Tessarine::FwdFX
