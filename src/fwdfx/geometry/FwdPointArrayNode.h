#pragma once
// "Transform Array": renders its children once at each point of its "Point
// Sources" (a GPU source's first 64 points, or the linked nodes'
// transforms), up to "Max Element Count" times. "Low Latency (Slower)"
// reads the GPU points of this frame, waiting for the GPU.

#include "fwd/rigs/PointArrayNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/geometry/GeometryTypeOf.h"

namespace Tessarine::FwdFX {

using FwdPointArrayNode = DeclaredNodeType<Fwd::PointArrayNodeType, GeometryTypeOf>;

} // namespace Tessarine::FwdFX
