#pragma once
// "Upsample": doubles the chain's image "Iterations" times.

#include "fwd/video/VideoUpsampleNode.h"
#include "fwdfx/video/FwdVideoIteratedFilter.h"

namespace Tessarine::FwdFX {

// A class: it keeps its iteration count and copies it on apply (FwdVideoIteratedFilter).
class FwdVideoUpsampleNode
    : public FwdVideoIteratedFilter<FwdVideoUpsampleNode, Fwd::VideoUpsampleNode, kIterations, true> {
public:
    static constexpr const char* kClassId = "95B5F4A2-B1DF-48d1-BB34-091599DF3F29";
};

} // namespace Tessarine::FwdFX
