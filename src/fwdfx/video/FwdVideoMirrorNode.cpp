#include "fwdfx/video/FwdVideoMirrorNode.h"

#include "fwdfx/postfx/EnvelopePropertyTable.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kTransform = "Transform";

const EnvelopeProperty<Fwd::VideoMirrorNode> kMirrorEnvelopes[] = {
    {kTransform, "Position X", "0", &Fwd::VideoMirrorNode::m_positionX},
    {kTransform, "Position Y", "0", &Fwd::VideoMirrorNode::m_positionY},
    {kTransform, "Rotation", "0", &Fwd::VideoMirrorNode::m_rotation},
};

} // namespace

FwdVideoMirrorNode::FwdVideoMirrorNode() : FwdVideoFilterNode("Video Mirror")
{
    AddEnvelopeProperties(*this, kMirrorEnvelopes);
}

void FwdVideoMirrorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoMirrorNode& node = ApplyTarget(target);
    BindEnvelopeProperties(*this, kMirrorEnvelopes, node);
    node.m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX
