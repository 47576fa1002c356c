#pragma once
// "Erode" (deprecated): erosion of the chain's image, repeated.

#include "fwd/video/VideoErodeNode.h"
#include "fwdfx/video/FwdVideoIteratedFilter.h"

namespace Tessarine::FwdFX {

class FwdVideoErodeNode : public FwdVideoIteratedFilter<Fwd::VideoErodeNode, kEffectSizeIterations> {
public:
    FwdVideoErodeNode() : FwdVideoIteratedFilter("Video Erode") {}
};

} // namespace Tessarine::FwdFX
