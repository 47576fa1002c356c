#include "fwdfx/base/FwdNode.h"

namespace Tessarine::FwdFX {

FwdNode::FwdNode() : FwdBaseNode("Node")
{
    BindSceneNode(&m_node);
    SetName("Node");
}

FwdNode::~FwdNode()
{
    BindSceneNode(nullptr);
}

} // namespace Tessarine::FwdFX
