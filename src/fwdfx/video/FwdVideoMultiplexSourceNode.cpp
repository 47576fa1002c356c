#include "fwdfx/video/FwdVideoMultiplexSourceNode.h"

#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

FwdVideoMultiplexSourceNode::FwdVideoMultiplexSourceNode()
    : FwdBaseVideoProcessingNode("Video Multiplex Sources", true, true, true)
{
    BindSceneNode(&m_node);
    AddFloatProperty("Attributes", "Source Index", "0", &m_sourceIndex);
    SetName("Video Multiplex Source");
}

FwdVideoMultiplexSourceNode::~FwdVideoMultiplexSourceNode() { BindSceneNode(nullptr); }

void FwdVideoMultiplexSourceNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseVideoProcessingNode::ApplyProperties(target);
    Fwd::VideoMultiplexSourceNode& node = FXBase::ApplyTargetOf(target, m_node);
    node.m_needsProcessing = 1;
    BindEnvelope("Attributes", "Source Index", 0, &node.m_sourceIndex);
}

} // namespace Tessarine::FwdFX
