/*
 * Connects the embedded run-time node to its document side: construction binds m_node and adds its
 * single property row, and each apply marks the target node for processing.
 */
#include "fwdfx/video/FwdVideoFrameDelayFrameNode.h"
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const FXBase::PropertyRow<Fwd::FrameDelayFrameNode> kDelayRows[] = {
        FXBase::PropertyRow<Fwd::FrameDelayFrameNode>::Of("Attributes", Fwd::kFrameDelayFrameNodeParameters,
                                                          &Fwd::FrameDelayFrameNode::m_frameIndex),
};

} // namespace

FwdVideoFrameDelayFrameNode::FwdVideoFrameDelayFrameNode()
    : FwdBaseVideoProcessingNode("Frame Delay Frame", true, true, true)
{
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kDelayRows, m_node);
    SetName(GetTypeName());
}

// Unbinds before m_node is destroyed: members go before the base class part, which would otherwise
// still hold the pointer.
FwdVideoFrameDelayFrameNode::~FwdVideoFrameDelayFrameNode() { BindSceneNode(nullptr); }

void FwdVideoFrameDelayFrameNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseVideoProcessingNode::ApplyProperties(target);
    // The flag is set on the node ApplyTargetOf picks from target and m_node, after the base has
    // applied.
    FXBase::ApplyTargetOf(target, m_node).m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX

namespace Tessarine::FwdFX {

// The factories of this source's node types, which VideoTypes.cpp lists.
template FXBase::Node* CreateNodeOf<FwdVideoFrameDelayFrameNode>();

} // namespace Tessarine::FwdFX
