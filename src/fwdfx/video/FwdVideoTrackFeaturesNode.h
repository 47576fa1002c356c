#pragma once
// "Track Features": the features of a linked "Find Features" node followed
// through the chain's frames by block matching, drawn over a transparent
// image, and recorded for the camera match-move on request. Declared beside
// its run-time class (VideoTypeOf).

#include "fwd/video/VideoTrackFeaturesNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/video/FwdVideoFilterNode.h"

namespace Tessarine::FwdFX {

using FwdVideoTrackFeaturesNode = DeclaredNodeType<Fwd::VideoTrackFeaturesNodeType, VideoTypeOf>;

} // namespace Tessarine::FwdFX
