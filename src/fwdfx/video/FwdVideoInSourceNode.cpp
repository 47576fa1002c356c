/*
 * Binds an embedded run-time node for the lifetime of its document node and marks the target node
 * for processing on each apply.
 */
#include "fwdfx/video/FwdVideoInSourceNode.h"
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

FwdVideoInSourceNode::FwdVideoInSourceNode() : FwdBaseVideoProcessingNode("Video In Source", true, true, true)
{
    BindSceneNode(&m_node);
    SetName(GetTypeName());
}

// The binding is cleared while m_node still exists, as members are destroyed before the base class
// part.
FwdVideoInSourceNode::~FwdVideoInSourceNode() { BindSceneNode(nullptr); }

void FwdVideoInSourceNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseVideoProcessingNode::ApplyProperties(target);
    FXBase::ApplyTargetOf(target, m_node).m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX

namespace Tessarine::FwdFX {

// The factories of this source's node types, which VideoTypes.cpp lists.
template FXBase::Node* CreateNodeOf<FwdVideoInSourceNode>();

} // namespace Tessarine::FwdFX
