#pragma once
// "Mapping": a transformable texture-coordinate generator whose values go
// unchanged into the run-time MappingNode (its rows beside it).

#include "fwd/geometry/MappingNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/geometry/GeometryTypeOf.h"

namespace Tessarine::FwdFX {

using FwdMappingNode = DeclaredNodeType<Fwd::MappingNodeType, GeometryTypeOf>;

} // namespace Tessarine::FwdFX
