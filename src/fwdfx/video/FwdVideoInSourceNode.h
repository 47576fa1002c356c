#pragma once
// "Video In Source": a video chain source showing the render device's
// capture device. No properties of its own. Declared beside its run-time
// class (VideoTypeOf).

#include "fwd/video/VideoInSourceNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/video/FwdVideoFilterNode.h"

namespace Tessarine::FwdFX {

using FwdVideoInSourceNode = DeclaredNodeType<Fwd::VideoInSourceNodeType, VideoTypeOf>;

} // namespace Tessarine::FwdFX
