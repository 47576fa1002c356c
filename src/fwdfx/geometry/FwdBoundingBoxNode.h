#pragma once
// "Bounding Box": a transformable box region (the unit cube of its
// transform) that other nodes read; the editor view shows its edges.

#include "fwd/geometry/BoundingBoxNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/geometry/GeometryTypeOf.h"

namespace Tessarine::FwdFX {

using FwdBoundingBoxNode = DeclaredNodeType<Fwd::BoundingBoxNodeType, GeometryTypeOf>;

} // namespace Tessarine::FwdFX
