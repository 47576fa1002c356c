/*
 * Sets up the plain effector's transform properties and applies them, after the base's values, to
 * a run-time effector with position, rotation and scale switched on.
 */
#include "fwdfx/cloners/FwdPlainMoEffectorNode.h"

#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

FwdPlainMoEffectorNode::FwdPlainMoEffectorNode() : FwdBaseMoEffectorNode("Plain Effector", false)
{
    BindSceneNode(&m_node);
    AddEffectorTransformProperties();
}

FwdPlainMoEffectorNode::~FwdPlainMoEffectorNode()
{
    BindSceneNode(nullptr);
}

void FwdPlainMoEffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseMoEffectorNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Scenegraph::PlainMoEffectorNode>(target, m_node);
    // The three bits are set on each apply, because this type offers no apply-to switches that
    // could clear one.
    node.m_activeChannels = Scenegraph::BaseMoEffectorNode::kChannelPosition |
                            Scenegraph::BaseMoEffectorNode::kChannelRotation |
                            Scenegraph::BaseMoEffectorNode::kChannelScale;
    ApplyEffectorTransform(node);
}

} // namespace Tessarine::FwdFX
