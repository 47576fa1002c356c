#pragma once
// "Frequency Filter": filters the chain's image in the frequency domain
// through the node's effect, which "Shader" may replace; declared beside its run-time class
// (FwdVideoShaderFilter keeps the "Shader").

#include "fwd/video/VideoFrequencyFilterNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/video/FwdVideoShaderFilter.h"

namespace Tessarine::FwdFX {

using FwdVideoFrequencyFilterNode = DeclaredNodeType<Fwd::VideoFrequencyFilterNodeType, FwdVideoShaderFilter>;

} // namespace Tessarine::FwdFX
