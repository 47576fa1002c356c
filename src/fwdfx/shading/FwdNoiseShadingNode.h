#pragma once
// The "Noise Shading Node" type: a shading node whose value is
// sparse random cells in its own space; its "Noise Attributes" drive the
// run-time node it embeds.

#include "fwd/shading/NoiseShadingNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/shading/FwdShadingBaseNode.h"

namespace Tessarine::FwdFX {

using FwdNoiseShadingNode = DeclaredNodeType<Fwd::NoiseShadingNodeType, ShadingTypeOf>;

} // namespace Tessarine::FwdFX
