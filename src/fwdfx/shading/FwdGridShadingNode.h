#pragma once
// The "Grid Shading Node" type: a shading node whose value is
// lines of a regular lattice in its own space; its "Grid Attributes" drive the
// run-time node it embeds. Its shader pass is the pixel stage alone.

#include "fwd/shading/GridShadingNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/shading/FwdShadingBaseNode.h"

namespace Tessarine::FwdFX {

using FwdGridShadingNode = DeclaredNodeType<Fwd::GridShadingNodeType, ShadingTypeOf>;

} // namespace Tessarine::FwdFX
