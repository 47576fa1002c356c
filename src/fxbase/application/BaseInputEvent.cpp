/*
 * Collects clones of properties about to change and holds them until the event is destroyed.
 */
#include "fxbase/application/BaseInputEvent.h"

#include "core/system/LogMessage.h"
#include "fxbase/property/TypedProperties.h"

namespace Tessarine::FXBase {

BaseInputEvent::~BaseInputEvent()
{
    for (ChangedProperty& entry : m_changedProperties)
        if (entry.m_copy) entry.m_copy->Release();
    m_changedProperties.SetCount(0);
}

// Does not look for earlier entries: recording one property twice keeps two copies, in call order.
void BaseInputEvent::AddChangedProperty(Node* node, Property* property)
{
    if (!property) return;
    Property* copy = property->Clone();
    if (!copy) {
        TESS_LOG(2, "Application\\Events\\BaseInputEvent", "0") << "unknown property kind " << property->GetPropertyType();
        return;
    }
    copy->SetParentGroup(property->GetParentGroup());
    // The entry takes over the clone's reference, which the destructor's single Release gives
    // back.
    m_changedProperties.PushBack({node, property, copy});
}

} // namespace Tessarine::FXBase
