#pragma once
// "Erode"(deprecated): erosion of the chain's image, repeated; declared beside its
// run-time class (FwdVideoIteratedFilter keeps its count).

#include "fwd/video/VideoErodeNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/video/FwdVideoIteratedFilter.h"

namespace Tessarine::FwdFX {

using FwdVideoErodeNode = DeclaredNodeType<Fwd::VideoErodeNodeType, FwdVideoIteratedFilter>;

} // namespace Tessarine::FwdFX
