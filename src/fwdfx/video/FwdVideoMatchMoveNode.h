#pragma once
// "Match Move": a test node drawing a plane and a camera path recovered from
// homographies (see VideoMatchMoveNode). No properties of its own.
// Declared beside its run-time class (VideoTypeOf).

#include "fwd/video/VideoMatchMoveNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/video/FwdVideoFilterNode.h"

namespace Tessarine::FwdFX {

using FwdVideoMatchMoveNode = DeclaredNodeType<Fwd::VideoMatchMoveNodeType, VideoTypeOf>;

} // namespace Tessarine::FwdFX
