#pragma once
// "Twirl Image Warp": the document side of the twirl; "Radial Scale" and
// "Angle Offset" drive the run-time envelopes of the same names.

#include "fwd/postfx/TwirlImageWarpNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

using FwdTwirlWarpNode = DeclaredNodeType<Fwd::TwirlImageWarpNodeType, PostFxTypeOf>;

} // namespace Tessarine::FwdFX
