#pragma once
// "Find Features": the feature points of the chain's image (corners, edge
// junctions or thresholded edge points), kept for the trackers and drawn
// over a transparent image. Declared beside its run-time class (VideoTypeOf).

#include "fwd/video/VideoFindFeaturesNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/video/FwdVideoFilterNode.h"

namespace Tessarine::FwdFX {

using FwdVideoFindFeaturesNode = DeclaredNodeType<Fwd::VideoFindFeaturesNodeType, VideoTypeOf>;

} // namespace Tessarine::FwdFX
