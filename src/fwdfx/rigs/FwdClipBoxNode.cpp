/*
 * Binds the embedded clip box as the node's scene node and unbinds it on destruction.
 */
#include "fwdfx/rigs/FwdClipBoxNode.h"

namespace Tessarine::FwdFX {

FwdClipBoxNode::FwdClipBoxNode() : FwdBaseNode("Clip Box")
{
    BindSceneNode(&m_node);
    SetName("Clip Box");
}

FwdClipBoxNode::~FwdClipBoxNode()
{
    BindSceneNode(nullptr);
}

} // namespace Tessarine::FwdFX
