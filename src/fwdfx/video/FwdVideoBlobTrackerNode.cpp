#include "fwdfx/video/FwdVideoBlobTrackerNode.h"
#include "fwdfx/base/NodeTypeRegistry.h"

namespace Tessarine::FwdFX {

// The factories of this source's node types, which VideoTypes.cpp lists.
template FXBase::Node* CreateNodeOf<FwdVideoBlobTrackerNode>();

} // namespace Tessarine::FwdFX
