/*
 * Exposes the mirror axis as three property rows, position X, position Y and rotation, which the
 * constructor ties to the embedded run-time node.
 */
#include "fwdfx/video/FwdVideoMirrorNode.h"

#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kTransform = "Transform";

// Each row takes its description from the run-time node's own parameter table, looked up by
// member, so a new row needs a member that the table describes.
const FXBase::PropertyRow<Fwd::VideoMirrorNode> kMirrorEnvelopes[] = {
        FXBase::PropertyRow<Fwd::VideoMirrorNode>::Of(kTransform, Fwd::kVideoMirrorNodeParameters,
                                                      &Fwd::VideoMirrorNode::m_positionX),
        FXBase::PropertyRow<Fwd::VideoMirrorNode>::Of(kTransform, Fwd::kVideoMirrorNodeParameters,
                                                      &Fwd::VideoMirrorNode::m_positionY),
        FXBase::PropertyRow<Fwd::VideoMirrorNode>::Of(kTransform, Fwd::kVideoMirrorNodeParameters,
                                                      &Fwd::VideoMirrorNode::m_rotation),
};

} // namespace

FwdVideoMirrorNode::FwdVideoMirrorNode() : FwdVideoFilterNode("Video Mirror")
{
    FXBase::AddPropertyRows(*this, kMirrorEnvelopes, m_node);
}

void FwdVideoMirrorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    // The flag goes to the node ApplyTarget returns, which need not be the embedded one.
    Fwd::VideoMirrorNode& node = ApplyTarget(target);
    node.m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX
