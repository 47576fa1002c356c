#pragma once
// "Bump Map Warp": the document side of the normal-map refraction. Its
// float properties drive the run-time envelopes of the same names; the
// normal map and the falloff node are run-time inputs the document links.

#include "fwd/postfx/BumpMapWarpNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

using FwdBumpMapImageWarpNode = DeclaredNodeType<Fwd::BumpMapWarpNodeType, PostFxTypeOf>;

} // namespace Tessarine::FwdFX
