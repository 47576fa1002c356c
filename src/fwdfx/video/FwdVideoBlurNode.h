#pragma once
// "Blur"(deprecated): a separable smoothing blur of the chain's image, repeated; declared beside its
// run-time class (FwdVideoIteratedFilter keeps its count).

#include "fwd/video/VideoBlurNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/video/FwdVideoIteratedFilter.h"

namespace Tessarine::FwdFX {

using FwdVideoBlurNode = DeclaredNodeType<Fwd::VideoBlurNodeType, FwdVideoIteratedFilter>;

} // namespace Tessarine::FwdFX
