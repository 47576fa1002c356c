#pragma once
// "Overlay Layer": the node's children are drawn as an overlay over the
// scene, in a layer and pass of their own, optionally after the depth
// buffer is cleared ("Clear Depth Buffer"). Declared beside its run-time
// class.

#include "fwd/layers/OverlayLayerNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/layers/LayerTypeOf.h"

namespace Tessarine::FwdFX {

using FwdOverlayLayerNode = DeclaredNodeType<Fwd::OverlayLayerNodeType, LayerTypeOf>;

} // namespace Tessarine::FwdFX
