#pragma once
// "Median Filter"(deprecated): a 3 x 3 median of the chain's image, repeated; declared beside its
// run-time class (FwdVideoIteratedFilter keeps its count).

#include "fwd/video/VideoMedianFilterNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/video/FwdVideoIteratedFilter.h"

namespace Tessarine::FwdFX {

using FwdVideoMedianFilterNode = DeclaredNodeType<Fwd::VideoMedianFilterNodeType, FwdVideoIteratedFilter>;

} // namespace Tessarine::FwdFX
