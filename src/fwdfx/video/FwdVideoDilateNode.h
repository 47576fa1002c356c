#pragma once
// "Dilate" (deprecated): dilation of the chain's image, repeated.

#include "fwd/video/VideoDilateNode.h"
#include "fwdfx/video/FwdVideoIteratedFilter.h"

namespace Tessarine::FwdFX {

// A class: it keeps its iteration count and copies it on apply (FwdVideoIteratedFilter).
class FwdVideoDilateNode
    : public FwdVideoIteratedFilter<FwdVideoDilateNode, Fwd::VideoDilateNode, kEffectSizeIterations> {
public:
    static constexpr const char* kClassId = "9E3E52F6-8315-4ef0-B10C-4B5023D64813";
};

} // namespace Tessarine::FwdFX
