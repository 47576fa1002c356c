#pragma once
// "Dilate"(deprecated): dilation of the chain's image, repeated; declared beside its
// run-time class (FwdVideoIteratedFilter keeps its count).

#include "fwd/video/VideoDilateNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/video/FwdVideoIteratedFilter.h"

namespace Tessarine::FwdFX {

using FwdVideoDilateNode = DeclaredNodeType<Fwd::VideoDilateNodeType, FwdVideoIteratedFilter>;

} // namespace Tessarine::FwdFX
