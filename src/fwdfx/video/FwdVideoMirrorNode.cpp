#include "fwdfx/video/FwdVideoMirrorNode.h"

#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kTransform = "Transform";

const FXBase::PropertyRow<Fwd::VideoMirrorNode> kMirrorEnvelopes[] = {
    {kTransform, "Position X", "0", &Fwd::VideoMirrorNode::m_positionX},
    {kTransform, "Position Y", "0", &Fwd::VideoMirrorNode::m_positionY},
    {kTransform, "Rotation", "0", &Fwd::VideoMirrorNode::m_rotation},
};

} // namespace

FwdVideoMirrorNode::FwdVideoMirrorNode() : FwdVideoFilterNode("Video Mirror")
{
    FXBase::AddPropertyRows(*this, kMirrorEnvelopes, m_node);
}

void FwdVideoMirrorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoMirrorNode& node = ApplyTarget(target);
    node.m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX
