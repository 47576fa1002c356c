#pragma once
// "Video Null": a pass-through point of a video chain. No properties of its
// own. Declared beside its run-time class (VideoTypeOf).

#include "fwd/video/VideoNullNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/video/FwdVideoFilterNode.h"

namespace Tessarine::FwdFX {

using FwdVideoNullNode = DeclaredNodeType<Fwd::VideoNullNodeType, VideoTypeOf>;

} // namespace Tessarine::FwdFX
