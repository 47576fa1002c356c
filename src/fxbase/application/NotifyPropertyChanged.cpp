/*
 * Walks tree nodes, picks the resource properties that match an id and passes the change on to
 * their owner. Visit does the matching and NotifyOwner the reporting, which can also be called
 * directly for one property. A node's handler runs before the event is sent to the document.
 */
#include "fxbase/application/NotifyPropertyChanged.h"

#include "core/system/LogMessage.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/ResourceRefIterator.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyResource.h"

namespace Tessarine::FXBase {

void NotifyPropertyChanged::Visit(TreeNode* node)
{
    if (!node) {
        TESS_LOG(2, "TreeNode\\Iterators\\NotifyPropertyChanged", "node != 0") << "invalid node";
        return;
    }
    PropertyResource* property = AsResourceProperty(node);
    // Only the low 16 bits are compared, so 0x00020005 and 0x00000005 count as the same resource.
    if (property && (property->GetValue() & 0xFFFF) == (m_id & 0xFFFF)) NotifyOwner(property, true);
}

void NotifyPropertyChanged::NotifyOwner(PropertyResource* property, bool sendEvent)
{
    PropertyGroup* group = property ? property->GetParentGroup() : nullptr;
    PropertyManager* manager = group ? group->GetManager() : nullptr;
    // A property outside a managed group has no owner to tell.
    if (!manager) return;
    Node* node = manager->GetOwnerNode();
    if (!node) {
        // Without an owner node the manager handles the change itself, and no event is sent
        // whatever sendEvent says.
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
