#pragma once
// "Upsample": doubles the chain's image "Iterations" times; declared beside its
// run-time class (FwdVideoIteratedFilter keeps its count).

#include "fwd/video/VideoUpsampleNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/video/FwdVideoIteratedFilter.h"

namespace Tessarine::FwdFX {

using FwdVideoUpsampleNode = DeclaredNodeType<Fwd::VideoUpsampleNodeType, FwdVideoIteratedFilter>;

} // namespace Tessarine::FwdFX
