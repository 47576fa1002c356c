/*
 * Translates the id in each visited resource property from the source manager's numbering to the
 * destination's, bringing the resource over when needed.
 */
#include "fxbase/application/RemapResourceIds.h"

#include "core/system/LogMessage.h"
#include "fxbase/application/Resource.h"
#include "fxbase/application/ResourceManager.h"
#include "fxbase/application/NotifyPropertyChanged.h"
#include "fxbase/application/ResourceRefIterator.h"
#include "fxbase/property/PropertyResource.h"

namespace Tessarine::FXBase {

void RemapResourceIds::Visit(TreeNode* node)
{
    if (!node) {
        TESS_LOG(2, "TreeNode\\Iterators\\RemapResourceIds", "node != 0") << "invalid node";
        return;
    }
    PropertyResource* property = AsResourceProperty(node);
    // Ids of 0 and below are left as they are, and so is every property when either manager is
    // missing.
    if (!property || property->GetValue() <= 0 || !m_source || !m_destination) return;
    Resource* source = m_source->GetResourceById(property->GetValue());
    Resource* target = nullptr;
    if (source)
        target = m_placeholders ? m_destination->FindOrCopyAsPlaceholder(source)
                                : m_destination->FindOrCopyResource(source);
    // An id unknown to the source, or a resource that could not be brought over, becomes 0; the
    // old number could name an unrelated resource in the destination.
    property->SetValue(target ? target->GetId() : 0);
    if (m_notify) NotifyPropertyChanged::NotifyOwner(property, false);
}

} // namespace Tessarine::FXBase
