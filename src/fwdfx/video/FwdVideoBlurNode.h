#pragma once
// "Blur" (deprecated): a separable smoothing blur of the chain's image, repeated.

#include "fwd/video/VideoBlurNode.h"
#include "fwdfx/video/FwdVideoIteratedFilter.h"

namespace Tessarine::FwdFX {

// A class: it keeps its iteration count and copies it on apply (FwdVideoIteratedFilter).
class FwdVideoBlurNode : public FwdVideoIteratedFilter<FwdVideoBlurNode, Fwd::VideoBlurNode, kEffectSizeIterations> {
public:
    static constexpr const char* kClassId = "6E8D83B7-960D-4793-BD65-E59E02F1EFA9";
};

} // namespace Tessarine::FwdFX
