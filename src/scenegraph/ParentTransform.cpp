/*
 * A partial inherit mask makes node.m_parentLocalMatrix stand in for the parent's local part, so
 * it must be current before the call.
 */
#include "scenegraph/ParentTransform.h"

#include "scenegraph/Node.h"

namespace Tessarine::Scenegraph {

Core::Matrix44 ParentTransform(const Node& node, const BaseNode* parent)
{
    if (!parent)
        return Core::Matrix44();
    if (node.m_inheritMask != BaseNode::kInheritAll)
        return node.m_parentLocalMatrix * parent->m_parentMatrix;
    return parent->m_worldMatrix;
}

} // namespace Tessarine::Scenegraph
