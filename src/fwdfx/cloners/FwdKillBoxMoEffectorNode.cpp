/*
 * Binds the embedded run-time node on construction and unbinds it on destruction, adding no
 * properties of its own.
 */
#include "fwdfx/cloners/FwdKillBoxMoEffectorNode.h"

namespace Tessarine::FwdFX {

FwdKillBoxMoEffectorNode::FwdKillBoxMoEffectorNode() : FwdBaseMoEffectorNode("Kill Box Effector", false)
{
    BindSceneNode(&m_node);
}

FwdKillBoxMoEffectorNode::~FwdKillBoxMoEffectorNode()
{
    BindSceneNode(nullptr);
}

} // namespace Tessarine::FwdFX
