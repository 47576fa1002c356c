#pragma once
// The "Region Camera" node type: a camera that frames an axis-aligned
// rectangle of one of the planes through the origin ("Axis" X, Y or Z)
// from "Distance" away, whatever the output's shape. It has no transform
// of its own: its pose follows from the rectangle. Declared beside its
// run-time class.

#include "fwd/cameras/RegionCameraNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/cameras/CameraTypeOf.h"

namespace Tessarine::FwdFX {

using FwdRegionCamera = DeclaredNodeType<Fwd::RegionCameraNodeType, ModifierCameraTypeOf>;

} // namespace Tessarine::FwdFX
