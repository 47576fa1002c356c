#include "fwdfx/video/FwdVideoFaceTrackerNode.h"
#include "fwdfx/base/NodeTypeRegistry.h"

namespace Tessarine::FwdFX {

void FwdVideoFaceTrackerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoFaceTrackerNode& node = ApplyTarget(target);
    const auto* database = dynamic_cast<const FwdMRDatabaseResource*>(m_trainingDatabase);
    node.m_trainingDatabase = database ? database->GetDatabase() : nullptr;
    node.m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX

namespace Tessarine::FwdFX {

// The factories of this source's node types, which VideoTypes.cpp lists.
template FXBase::Node* CreateNodeOf<FwdVideoFaceTrackerNode>();

} // namespace Tessarine::FwdFX
