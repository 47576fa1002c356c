#pragma once
// The "Blob Tracker" node type: bright regions of the chain's image tracked
// from frame to frame, drawn as rectangles and published as points;
// declared beside its run-time class (FwdVideoShaderFilter keeps the
// "Shader" and hands it over as the tracker's effect).

#include "fwd/video/VideoBlobTrackerNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/video/FwdVideoShaderFilter.h"

namespace Tessarine::FwdFX {

using FwdVideoBlobTrackerNode = DeclaredNodeType<Fwd::VideoBlobTrackerNodeType, FwdVideoShaderFilter>;

} // namespace Tessarine::FwdFX
