/*
 * Keeps an embedded run-time node bound while its document node lives, and flags the target node
 * for processing on each apply.
 */
#include "fwdfx/video/FwdVideoMatchMoveNode.h"
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

FwdVideoMatchMoveNode::FwdVideoMatchMoveNode() : FwdBaseVideoProcessingNode("Video Match Move", true, true, true)
{
    BindSceneNode(&m_node);
    SetName(GetTypeName());
}

// Clears the base's pointer before m_node goes, since members are destroyed ahead of the base
// class part.
FwdVideoMatchMoveNode::~FwdVideoMatchMoveNode() { BindSceneNode(nullptr); }

void FwdVideoMatchMoveNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseVideoProcessingNode::ApplyProperties(target);
    FXBase::ApplyTargetOf(target, m_node).m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX

namespace Tessarine::FwdFX {

// The factories of this source's node types, which VideoTypes.cpp lists.
template FXBase::Node* CreateNodeOf<FwdVideoMatchMoveNode>();

} // namespace Tessarine::FwdFX
