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

void BaseInputEvent::AddChangedProperty(Node* node, Property* property)
{
    if (!property) return;
    std::string value;
    property->ToText(value);
    Property* copy = nullptr;
    switch (property->GetKind()) {
    case Property::KIND_STRING: copy = new PropertyString(property->GetName(), value); break;
    case Property::KIND_NUMBER: copy = new PropertyNumber(property->GetName(), value, property->IsInteger()); break;
    case Property::KIND_RESOURCE: copy = new PropertyResource(property->GetName(), value); break;
    default:
        TESS_LOG(2, "Application\\Events\\BaseInputEvent", "0") << "unknown property kind " << property->GetKind();
        return;
    }
    copy->CopyValuesFrom(*property);
    copy->SetParentGroup(property->GetParentGroup());
    m_changedProperties.PushBack({node, property, copy});
}

} // namespace Tessarine::FXBase
