#pragma once
// The "Fractal Noise Shading Node" type: a shading node whose value is
// a fractal noise pattern in its own space; its "Fractal Noise Attributes" drive the
// run-time node it embeds.

#include "fwd/shading/FractalNoiseShadingNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/shading/FwdShadingBaseNode.h"

namespace Tessarine::FwdFX {

using FwdFractalNoiseShadingNode = DeclaredNodeType<Fwd::FractalNoiseShadingNodeType, ShadingTypeOf>;

} // namespace Tessarine::FwdFX
