/*
 * Ties a flat colour run-time node to its document node for the document node's lifetime, adding
 * no properties of its own.
 */
#include "fwdfx/generators/FwdClearGeneratorNode.h"

namespace Tessarine::FwdFX {

const char* const FwdClearGeneratorNode::kClassId = "CE4BE790-4D41-4BAF-B68D-4D3BAE1E5B2A";

FwdClearGeneratorNode::FwdClearGeneratorNode() : FwdBaseGeneratorNode("Flat Colour")
{
    BindSceneNode(&m_node);
    SetName("Flat Colour");
    m_node.SetName("Flat Colour");
}

FwdClearGeneratorNode::~FwdClearGeneratorNode()
{
    BindSceneNode(nullptr);
}

} // namespace Tessarine::FwdFX
