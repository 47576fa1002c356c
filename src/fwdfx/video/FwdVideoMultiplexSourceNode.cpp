#include "fwdfx/video/FwdVideoMultiplexSourceNode.h"
#include "fwdfx/base/NodeTypeRegistry.h"

namespace Tessarine::FwdFX {

// The factories of this source's node types, which VideoTypes.cpp lists.
template FXBase::Node* CreateNodeOf<FwdVideoMultiplexSourceNode>();

} // namespace Tessarine::FwdFX
