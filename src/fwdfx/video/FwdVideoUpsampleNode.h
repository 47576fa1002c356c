#pragma once
// "Upsample": doubles the chain's image "Iterations" times.

#include "fwd/video/VideoUpsampleNode.h"
#include "fwdfx/video/FwdVideoIteratedFilter.h"

namespace Tessarine::FwdFX {

class FwdVideoUpsampleNode : public FwdVideoIteratedFilter<Fwd::VideoUpsampleNode, kIterations, true> {
public:
    FwdVideoUpsampleNode() : FwdVideoIteratedFilter("Video Upsample") {}
};

} // namespace Tessarine::FwdFX
