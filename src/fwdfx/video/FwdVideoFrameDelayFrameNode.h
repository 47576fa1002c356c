#pragma once
// "Frame Delay Frame": starts a video chain from one of the frames a linked
// frame-delay post effect holds ("Frame Index", 0 the newest). Declared
// beside its run-time class (VideoTypeOf).

#include "fwd/video/FrameDelayFrameNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/video/FwdVideoFilterNode.h"

namespace Tessarine::FwdFX {

using FwdVideoFrameDelayFrameNode = DeclaredNodeType<Fwd::FrameDelayFrameNodeType, VideoTypeOf>;

} // namespace Tessarine::FwdFX
