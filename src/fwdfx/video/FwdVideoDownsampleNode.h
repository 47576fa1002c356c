#pragma once
// "Downsample": halves the chain's image "Iterations" times, sampled by
// "Mode" (a drop-down list: "Filtered", "Point Sampled", "Min Of Samples",
// "Max Of Samples", "Bilinear Filtered").

#include "fwd/video/VideoDownsampleNode.h"
#include "fwdfx/video/FwdVideoIteratedFilter.h"

#include <cstdint>

namespace Tessarine::FwdFX {

struct VideoDownsampleValues : VideoIterationCount {
    int32_t m_mode = 0;
};

// A class: it keeps its iteration count and values of its own and copies them on apply.
class FwdVideoDownsampleNode
    : public FwdVideoIteratedFilter<FwdVideoDownsampleNode, Fwd::VideoDownsampleNode, VideoDownsampleValues> {
public:
    static constexpr const char* kClassId = "48C56CF0-E43B-4d62-8529-ED4066823C33";
    static constexpr FXBase::PropertyChoice kSampling[] = {{0, "Filtered"},
                                                           {1, "Point Sampled"},
                                                           {2, "Min Of Samples"},
                                                           {3, "Max Of Samples"},
                                                           {4, "Bilinear Filtered"}};
    static constexpr bool kCountIntoOwnNode = true;
    static constexpr Row kRows[] = {
            CountRow(Fwd::kIterationsName),
            Row{"Attributes", "Mode", "0"}.Keeps(&VideoDownsampleValues::m_mode).NumberedChoices(kSampling),
    };

    // The count's step, then the mode, always into the embedded node.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

} // namespace Tessarine::FwdFX
