#pragma once
// "Multiplex Sources": a video chain source that starts its chain from one
// of its linked image-producing nodes ("Sources"), chosen by the animatable
// "Source Index". Declared beside its run-time class (VideoTypeOf).

#include "fwd/video/VideoMultiplexSourceNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/video/FwdVideoFilterNode.h"

namespace Tessarine::FwdFX {

using FwdVideoMultiplexSourceNode = DeclaredNodeType<Fwd::VideoMultiplexSourceNodeType, VideoTypeOf>;

} // namespace Tessarine::FwdFX
