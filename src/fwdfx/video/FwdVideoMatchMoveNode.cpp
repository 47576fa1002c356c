#include "fwdfx/video/FwdVideoMatchMoveNode.h"

#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

FwdVideoMatchMoveNode::FwdVideoMatchMoveNode() : FwdBaseVideoProcessingNode("Video Match Move", true, true, true)
{
    BindSceneNode(&m_node);
    SetName(GetTypeName());
}

FwdVideoMatchMoveNode::~FwdVideoMatchMoveNode() { BindSceneNode(nullptr); }

void FwdVideoMatchMoveNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseVideoProcessingNode::ApplyProperties(target);
    FXBase::ApplyTargetOf(target, m_node).m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX
