/*
 * Binds an embedded run-time node for as long as its document node lives and marks the target node
 * for processing on each apply.
 */
#include "fwdfx/video/FwdVideoNullNode.h"
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

FwdVideoNullNode::FwdVideoNullNode() : FwdBaseVideoProcessingNode("Video Null", true, true, true)
{
    BindSceneNode(&m_node);
    SetName(GetTypeName());
}

// Must unbind here, because m_node is destroyed before the base class part that points to it.
FwdVideoNullNode::~FwdVideoNullNode() { BindSceneNode(nullptr); }

void FwdVideoNullNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseVideoProcessingNode::ApplyProperties(target);
    FXBase::ApplyTargetOf(target, m_node).m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX

namespace Tessarine::FwdFX {

// The factories of this source's node types, which VideoTypes.cpp lists.
template FXBase::Node* CreateNodeOf<FwdVideoNullNode>();

} // namespace Tessarine::FwdFX
