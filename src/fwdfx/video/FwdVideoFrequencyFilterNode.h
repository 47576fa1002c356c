#pragma once
// "Frequency Filter": filters the chain's image in the frequency domain
// through the node's effect, which "Shader" may replace.

#include "fwd/video/VideoFrequencyFilterNode.h"
#include "fwdfx/video/FwdVideoShaderFilter.h"

namespace Tessarine::FwdFX {

class FwdVideoFrequencyFilterNode : public FwdVideoShaderFilter<Fwd::VideoFrequencyFilterNode> {
public:
    FwdVideoFrequencyFilterNode() : FwdVideoShaderFilter("Video Frequency Filter") {}
};

} // namespace Tessarine::FwdFX
