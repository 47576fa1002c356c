#pragma once
// "Blur" (deprecated): a separable smoothing blur of the chain's image, repeated.

#include "fwd/video/VideoBlurNode.h"
#include "fwdfx/video/FwdVideoIteratedFilter.h"

namespace Tessarine::FwdFX {

class FwdVideoBlurNode : public FwdVideoIteratedFilter<Fwd::VideoBlurNode, kEffectSizeIterations> {
public:
    FwdVideoBlurNode() : FwdVideoIteratedFilter("Video Blur") {}
};

} // namespace Tessarine::FwdFX
