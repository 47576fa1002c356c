#pragma once
// The "Refine Mask By Segmentation" node type: a rough mask refined along
// the colour image's edges, steadied over time by the optical flow;
// declared beside its run-time class (VideoTypeOf).

#include "fwd/video/VideoRefineMaskSegmentationNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/video/FwdVideoFilterNode.h"

namespace Tessarine::FwdFX {

using FwdVideoRefineMaskSegmentationNode = DeclaredNodeType<Fwd::VideoRefineMaskSegmentationNodeType, VideoTypeOf>;

} // namespace Tessarine::FwdFX
