/*
 * Looks at one tree node per call and, if it is a resource property holding the old resource's id,
 * puts the replacement id in its place.
 */
#include "fxbase/application/RemapResourceId.h"

#include "core/system/LogMessage.h"
#include "fxbase/application/Resource.h"
#include "fxbase/application/NotifyPropertyChanged.h"
#include "fxbase/application/ResourceRefIterator.h"
#include "fxbase/property/PropertyResource.h"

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
    // Comes after SetValue so that the owner finds the new id; properties that did not match cause
    // no notification.
    if (m_notify) NotifyPropertyChanged::NotifyOwner(property, false);
}

} // namespace Tessarine::FXBase
