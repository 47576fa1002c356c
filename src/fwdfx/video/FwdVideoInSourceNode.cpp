#include "fwdfx/video/FwdVideoInSourceNode.h"

#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

FwdVideoInSourceNode::FwdVideoInSourceNode() : FwdBaseVideoProcessingNode("Video In Source", true, true, true)
{
    BindSceneNode(&m_node);
    SetName(GetTypeName());
}

FwdVideoInSourceNode::~FwdVideoInSourceNode() { BindSceneNode(nullptr); }

void FwdVideoInSourceNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseVideoProcessingNode::ApplyProperties(target);
    FXBase::ApplyTargetOf(target, m_node).m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX
