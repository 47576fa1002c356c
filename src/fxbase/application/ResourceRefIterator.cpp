#include "fxbase/application/ResourceRefIterator.h"

#include "core/system/LogMessage.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/Node.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyResource.h"

namespace Tessarine::FXBase {

PropertyResource* AsResourceProperty(TreeNode* node)
{
    if (!node || node->GetTreeNodeType() != TREENODE_PROPERTY) return nullptr;
    Property* property = static_cast<Property*>(node);
    return property->GetKind() == Property::KIND_RESOURCE ? static_cast<PropertyResource*>(property) : nullptr;
}

void ResourceRefIterator::Visit(TreeNode* node)
{
    if (!node) {
        TESS_LOG(2, "TreeNode\\Iterators\\ResourceRefIterator", "node != 0") << "invalid node";
        return;
    }
    const PropertyResource* property = AsResourceProperty(node);
    if (property && property->GetValue() == m_id) ++m_count;
}

void NotifyPropertyChanged::Visit(TreeNode* node)
{
    if (!node) {
        TESS_LOG(2, "TreeNode\\Iterators\\NotifyPropertyChanged", "node != 0") << "invalid node";
        return;
    }
    PropertyResource* property = AsResourceProperty(node);
    if (property && (property->GetValue() & 0xFFFF) == (m_id & 0xFFFF)) NotifyOwner(property, true);
}

void NotifyPropertyChanged::NotifyOwner(PropertyResource* property, bool sendEvent)
{
    PropertyGroup* group = property ? property->GetParentGroup() : nullptr;
    PropertyManager* manager = group ? group->GetManager() : nullptr;
    if (!manager) return;
    Node* node = manager->GetOwnerNode();
    if (!node) {
        manager->OnPropertyChanged(property);
        return;
    }
    node->OnPropertyChanged(property);
    Document* document = Document::GetCurrentDocument();
    if (!sendEvent || !document) return;
    LayerChangeEvent event;
    event.m_layer = node->GetLayer();
    event.m_node = node;
    event.m_property = property;
    document->SendEvent(event);
}

} // namespace Tessarine::FXBase
