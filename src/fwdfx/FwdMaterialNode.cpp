/*
 * Keeps its own run-time material node bound while it lives and copies the document name to it at
 * each apply.
 */
#include "fwdfx/FwdMaterialNode.h"

namespace Tessarine::FwdFX {

FwdMaterialNode::FwdMaterialNode()
{
    BindSceneNode(&m_node);
    SetColour(0x808080);
}

FwdMaterialNode::~FwdMaterialNode()
{
    BindSceneNode(nullptr);
}

void FwdMaterialNode::ApplyProperties(FXBase::RuntimeNode* node)
{
    FXBase::MaterialNode::ApplyProperties(node);
    m_node.m_name = GetName();
}

} // namespace Tessarine::FwdFX
