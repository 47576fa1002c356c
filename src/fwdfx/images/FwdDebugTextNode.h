#pragma once
// "Debug Log": diagnostic text over the frame: the log's history, the
// per-frame messages or the audio devices in use ("Log Mode", copied into
// the given debug text node, else into the embedded one).

#include "fwd/images/DebugTextNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/images/ImageTypeOf.h"

namespace Tessarine::FwdFX {

using FwdDebugTextNode = DeclaredNodeType<Fwd::DebugTextNodeType, ImageTypeOf>;

} // namespace Tessarine::FwdFX
