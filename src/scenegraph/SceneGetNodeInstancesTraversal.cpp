/*
 * Reduces a traversal to one target node, copying the matrices at each visit because the node
 * holds a single set that a visit by another path may replace.
 */
#include "scenegraph/SceneGetNodeInstancesTraversal.h"

#include "scenegraph/Node.h"

namespace Tessarine::Scenegraph {

void SceneGetNodeInstancesTraversal::Visit(BaseNode* node, BaseNode* parent, int32_t time)
{
    if (!node || node != m_target)
        return;
    NodeInstance instance;
    instance.world = node->m_worldMatrix;
    instance.parentMatrix = node->m_parentMatrix;
    // The kind check makes the cast valid; for other kinds local and parentLocalMatrix stay as
    // default-constructed.
    if (node->IsKindOf(Node::kTypeId)) {
        const auto* n = static_cast<const Node*>(node);
        instance.local = n->m_localMatrix;
        instance.parentLocalMatrix = n->m_parentLocalMatrix;
    }
    if (parent) {
        if (parent->IsKindOf(Node::kTypeId))
            instance.parentLocal = static_cast<const Node*>(parent)->m_localMatrix;
        instance.parentParentMatrix = parent->m_parentMatrix;
    }
    instance.parent = parent;
    instance.time = time;
    m_instances.PushBack(instance);
}

} // namespace Tessarine::Scenegraph
