#pragma once
// "Mirror": mirrors the video image about an animated axis; declared beside
// its run-time class (VideoTypeOf).
#include "fwd/video/VideoMirrorNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/video/FwdVideoFilterNode.h"

namespace Tessarine::FwdFX {

using FwdVideoMirrorNode = DeclaredNodeType<Fwd::VideoMirrorNodeType, VideoTypeOf>;

} // namespace Tessarine::FwdFX
