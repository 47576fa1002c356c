#include "fwdfx/video/FwdVideoTrackPointsNode.h"

#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {
const char* const kTrackPointsAttributes = "Attributes";
}

FwdVideoTrackPointsNode::FwdVideoTrackPointsNode() : FwdBaseVideoProcessingNode("Video Track Points", true, true, true)
{
    BindSceneNode(&m_node);
    AddFloatProperty(kTrackPointsAttributes, "Tracking Max Error", "1", &m_maxError);
    AddFloatProperty(kTrackPointsAttributes, "Tracking Max Distance Per Frame", "100", &m_maxMove);
    SetName(GetTypeName());
}

FwdVideoTrackPointsNode::~FwdVideoTrackPointsNode() { BindSceneNode(nullptr); }

void FwdVideoTrackPointsNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseVideoProcessingNode::ApplyProperties(target);
    Fwd::VideoTrackPointsNode& node = FXBase::ApplyTargetOf(target, m_node);
    BindEnvelope(kTrackPointsAttributes, "Tracking Max Error", 0, &node.m_maxError);
    BindEnvelope(kTrackPointsAttributes, "Tracking Max Distance Per Frame", 0, &node.m_maxMove);
    node.m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX
