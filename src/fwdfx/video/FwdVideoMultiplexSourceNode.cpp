#include "fwdfx/video/FwdVideoMultiplexSourceNode.h"
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const FXBase::PropertyRow<Fwd::VideoMultiplexSourceNode> kMultiplexRows[] = {
        FXBase::PropertyRow<Fwd::VideoMultiplexSourceNode>::Of("Attributes", Fwd::kVideoMultiplexSourceNodeParameters,
                                                               &Fwd::VideoMultiplexSourceNode::m_sourceIndex),
};

} // namespace

FwdVideoMultiplexSourceNode::FwdVideoMultiplexSourceNode()
    : FwdBaseVideoProcessingNode("Video Multiplex Sources", true, true, true)
{
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kMultiplexRows, m_node);
    SetName("Video Multiplex Source");
}

FwdVideoMultiplexSourceNode::~FwdVideoMultiplexSourceNode() { BindSceneNode(nullptr); }

void FwdVideoMultiplexSourceNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseVideoProcessingNode::ApplyProperties(target);
    FXBase::ApplyTargetOf(target, m_node).m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX

namespace Tessarine::FwdFX {

// The factories of this source's node types, which VideoTypes.cpp lists.
template FXBase::Node* CreateNodeOf<FwdVideoMultiplexSourceNode>();

} // namespace Tessarine::FwdFX
