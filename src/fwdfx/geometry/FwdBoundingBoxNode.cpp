/*
 * Attaches the run-time node to its document node at construction and detaches it at destruction.
 */
#include "fwdfx/geometry/FwdBoundingBoxNode.h"

namespace Tessarine::FwdFX {

FwdBoundingBoxNode::FwdBoundingBoxNode() : FwdBaseNode("Bounding Box")
{
    BindSceneNode(&m_node);
    SetColour(0x1122F0);
    SetName("Bounding Box");
}

FwdBoundingBoxNode::~FwdBoundingBoxNode()
{
    BindSceneNode(nullptr);
}

} // namespace Tessarine::FwdFX
