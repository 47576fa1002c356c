#include "fxbase/application/RemapResourceId.h"

#include "core/system/LogMessage.h"
#include "fxbase/application/Resource.h"
#include "fxbase/application/ResourceManager.h"
#include "fxbase/application/ResourceRefIterator.h"
#include "fxbase/property/PropertyResource.h"

#include <algorithm>

namespace Tessarine::FXBase {

void RemapResourceId::Visit(TreeNode* node)
{
    if (!node) {
        TESS_LOG(2, "TreeNode\\Iterators\\RemapResourceId", "node != 0") << "invalid node";
        return;
    }
    PropertyResource* property = AsResourceProperty(node);
    if (!property || !m_oldResource || property->GetValue() != m_oldResource->GetId()) return;
    property->SetValue(m_newResource ? m_newResource->GetId() : 0);
    if (m_notify) NotifyPropertyChanged::NotifyOwner(property, false);
}

void RemapResourceIds::Visit(TreeNode* node)
{
    if (!node) {
        TESS_LOG(2, "TreeNode\\Iterators\\RemapResourceIds", "node != 0") << "invalid node";
        return;
    }
    PropertyResource* property = AsResourceProperty(node);
    if (!property || property->GetValue() <= 0 || !m_source || !m_destination) return;
    Resource* source = m_source->GetResourceById(property->GetValue());
    Resource* target = nullptr;
    if (source)
        target = m_placeholders ? m_destination->FindOrCopyAsPlaceholder(source)
                                : m_destination->FindOrCopyResource(source);
    property->SetValue(target ? target->GetId() : 0);
    if (m_notify) NotifyPropertyChanged::NotifyOwner(property, false);
}

void CollectResourceIds::Visit(TreeNode* node)
{
    if (!node) {
        TESS_LOG(2, "TreeNode\\Iterators\\CollectResourceIds", "node != 0") << "invalid node";
        return;
    }
    const PropertyResource* property = AsResourceProperty(node);
    if (property && !Contains(property->GetValue())) m_ids.push_back(property->GetValue());
}

bool CollectResourceIds::Contains(int32_t id) const
{
    return std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end();
}

} // namespace Tessarine::FXBase
