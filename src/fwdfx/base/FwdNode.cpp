#include "fwdfx/base/FwdNode.h"

namespace Tessarine::FwdFX {

FwdNode::FwdNode() : FwdBaseNode("Node")
{
    BindSceneNode(&m_node);
    SetName("Node");
    ShrinkPropertyLists();
}

FwdNode::~FwdNode()
{
    BindSceneNode(nullptr);
}

} // namespace Tessarine::FwdFX
