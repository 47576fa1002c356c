#pragma once
// "Median Filter" (deprecated): a 3 x 3 median of the chain's image, repeated.

#include "fwd/video/VideoMedianFilterNode.h"
#include "fwdfx/video/FwdVideoIteratedFilter.h"

namespace Tessarine::FwdFX {

// A class: it keeps its iteration count and copies it on apply (FwdVideoIteratedFilter).
class FwdVideoMedianFilterNode
    : public FwdVideoIteratedFilter<FwdVideoMedianFilterNode, Fwd::VideoMedianFilterNode, kEffectSizeIterations> {
public:
    static constexpr const char* kClassId = "7E48B915-6947-4E59-8E3C-83BC2905A762";
};

} // namespace Tessarine::FwdFX
