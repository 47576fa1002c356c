#pragma once
// "Frequency Filter": filters the chain's image in the frequency domain
// through the node's effect, which "Shader" may replace.

#include "fwd/video/VideoFrequencyFilterNode.h"
#include "fwdfx/video/FwdVideoShaderFilter.h"

namespace Tessarine::FwdFX {

// A class: it keeps its "Shader" resource (FwdVideoShaderFilter).
class FwdVideoFrequencyFilterNode
    : public FwdVideoShaderFilter<FwdVideoFrequencyFilterNode, Fwd::VideoFrequencyFilterNode> {
public:
    static constexpr const char* kClassId = "7D5E31D7-9C08-4A2C-8DBF-005C3FF1B33D";
};

} // namespace Tessarine::FwdFX
