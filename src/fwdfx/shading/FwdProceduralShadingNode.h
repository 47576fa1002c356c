#pragma once
// "Procedural Shading Node": the shading node that uses the signed distance
// of a procedural meshing tree (linked in the document graph to its
// "Procedural Root") as its value. Its settings are the fractal-noise
// type's ("Fractal Noise Attributes"); the run-time node keeps them.

#include "fwd/shading/ProceduralShadingNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/shading/FwdFractalNoiseShadingNode.h"
#include "fwdfx/shading/FwdShadingBaseNode.h"

namespace Tessarine::FwdFX {

using FwdProceduralShadingNode = DeclaredNodeType<Fwd::ProceduralShadingNodeType, ShadingTypeOf>;

} // namespace Tessarine::FwdFX
