#pragma once
// "Downsample": halves the chain's image "Iterations" times, sampled by
// "Mode" (a drop-down list: "Filtered", "Point Sampled", "Min Of Samples",
// "Max Of Samples", "Bilinear Filtered").

#include "fwd/video/VideoDownsampleNode.h"
#include "fwdfx/video/FwdVideoIteratedFilter.h"

namespace Tessarine::FwdFX {

class FwdVideoDownsampleNode : public FwdVideoIteratedFilter<Fwd::VideoDownsampleNode, kIterations, true> {
public:
    FwdVideoDownsampleNode();

    void ApplyProperties(FXBase::RuntimeNode* target) override;

private:
    int32_t m_mode = 0;
};

} // namespace Tessarine::FwdFX
