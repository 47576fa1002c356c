#pragma once
// "Spline": a transformable spline through the nodes linked to its "Spline
// Nodes" (or through knots an importer gave it), for other nodes to follow.
// The node type chooses how time runs along it (by knots or by length,
// optionally normalised to 0..1), whether it loops and whether it is shown.
// Declared beside its run-time class.

#include "fwd/rigs/SplineNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/rigs/RigTypeOf.h"

namespace Tessarine::FwdFX {

using FwdSplineNode = DeclaredNodeType<Fwd::SplineNodeType, RigTypeOf>;

} // namespace Tessarine::FwdFX
