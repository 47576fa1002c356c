#pragma once
// "Frame Buffer": holds a grabbed frame of its chain and repeats it,
// grabbing again every "Frame Grab Rate" seconds while "Frame Grab Active"
// is on. Declared beside its run-time class (VideoTypeOf).

#include "fwd/video/VideoFrameBufferNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/video/FwdVideoFilterNode.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

using FwdVideoFrameBufferNode = DeclaredNodeType<Fwd::VideoFrameBufferNodeType, VideoTypeOf>;

} // namespace Tessarine::FwdFX
