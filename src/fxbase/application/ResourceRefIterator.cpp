/*
 * Counting works by handing the iterator to a tree walk, which calls Visit for each node it
 * reaches.
 */
#include "fxbase/application/ResourceRefIterator.h"

#include "core/system/LogMessage.h"
#include "fxbase/property/PropertyResource.h"

namespace Tessarine::FXBase {

PropertyResource* AsResourceProperty(TreeNode* node)
{
    if (!node || node->GetTreeNodeType() != TREENODE_PROPERTY) return nullptr;
    Property* property = static_cast<Property*>(node);
    return property->GetPropertyType() == Property::KIND_RESOURCE ? static_cast<PropertyResource*>(property) : nullptr;
}

void ResourceRefIterator::Visit(TreeNode* node)
{
    if (!node) {
        TESS_LOG(2, "TreeNode\\Iterators\\ResourceRefIterator", "node != 0") << "invalid node";
        return;
    }
    const PropertyResource* property = AsResourceProperty(node);
    // Looking for 5 does not count 0x00020005, sub-resource 2 of that same resource, because the
    // whole combined id is compared.
    if (property && property->GetValue() == m_id) ++m_count;
}

} // namespace Tessarine::FXBase
