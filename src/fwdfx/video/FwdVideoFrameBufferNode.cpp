/*
 * Sets up a frame buffer node type whose properties switch frame grabbing on and set its rate on
 * an embedded run-time node. That node is bound for the document node's lifetime, and each apply
 * marks the receiving node for processing.
 */
#include "fwdfx/video/FwdVideoFrameBufferNode.h"
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using BufferRow = FXBase::PropertyRow<Fwd::VideoFrameBufferNode>;

} // namespace

FwdVideoFrameBufferNode::FwdVideoFrameBufferNode() : FwdBaseVideoProcessingNode("Video Frame Buffer", true, true, true)
{
    BindSceneNode(&m_node);
    // Made on the first construction and reused by later ones, so nothing belonging to a single
    // node may go into the rows.
    static const BufferRow kRows[] = {
            BufferRow{"Attributes", "Frame Grab Active", "1"}
                    .Copies(&Fwd::VideoFrameBufferNode::m_grabActive)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            BufferRow::Of("Attributes", Fwd::kVideoFrameBufferNodeParameters,
                          &Fwd::VideoFrameBufferNode::m_frameGrabRate),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetName(GetTypeName());
}

// Unbinding comes first because m_node is gone by the time the base destructor runs.
FwdVideoFrameBufferNode::~FwdVideoFrameBufferNode() { BindSceneNode(nullptr); }

void FwdVideoFrameBufferNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseVideoProcessingNode::ApplyProperties(target);
    FXBase::ApplyTargetOf(target, m_node).m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX

namespace Tessarine::FwdFX {

// The factories of this source's node types, which VideoTypes.cpp lists.
template FXBase::Node* CreateNodeOf<FwdVideoFrameBufferNode>();

} // namespace Tessarine::FwdFX
