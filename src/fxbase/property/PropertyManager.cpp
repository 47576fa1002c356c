#include "fxbase/property/PropertyManager.h"

#include "core/system/LogMessage.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/TypedProperties.h"

namespace Tessarine::FXBase {

static const char* const kSource = "Property\\PropertyManager";

PropertyManager::~PropertyManager()
{
    ClearGroups();
}

void PropertyManager::ClearGroups()
{
    for (PropertyGroup* group : m_groups) group->Release();
    m_groups.clear();
}

void PropertyManager::Accept(TreeNodeIterator* iterator)
{
    AcceptPropertyManager(iterator);
}

void PropertyManager::AcceptPropertyManager(TreeNodeIterator* iterator)
{
    if (!iterator) {
        TESS_LOG(2, kSource, "iterator != 0") << "invalid iterator";
        return;
    }
    iterator->Visit(this);
    for (PropertyGroup* group : m_groups) group->Accept(iterator);
}

bool PropertyManager::DescribeProperty(PropertyRequest& request)
{
    if (request.m_code != PropertyRequest::REQUEST_WIDGET_KIND || !request.m_property) return false;
    switch (request.m_property->GetKind()) {
    case Property::KIND_STRING: request.m_widgetKind = PropertyRequest::WIDGET_TEXT; return true;
    case Property::KIND_NUMBER: request.m_widgetKind = PropertyRequest::WIDGET_NUMBER; return true;
    case Property::KIND_RESOURCE: request.m_widgetKind = PropertyRequest::WIDGET_DROPDOWN; return true;
    default: return true;
    }
}

int PropertyManager::OnPropertyChanged(Property* /*property*/)
{
    return 0;
}

void PropertyManager::AddGroup(PropertyGroup* group)
{
    if (!group) {
        TESS_LOG(2, kSource, "group != 0") << "invalid group";
        return;
    }
    group->SetManager(this);
    m_groups.push_back(group);
}

PropertyGroup* PropertyManager::GetGroup(int32_t index) const
{
    if (index < 0 || index >= GetNumGroups()) {
        TESS_LOG(2, kSource, "index < GetNumGroups()") << "index out of bounds";
        return nullptr;
    }
    return m_groups[size_t(index)];
}

PropertyGroup* PropertyManager::FindGroup(const std::string& name) const
{
    for (PropertyGroup* group : m_groups)
        if (group->GetName() == name) return group;
    return nullptr;
}

Property* PropertyManager::FindProperty(const std::string& groupName, const std::string& propertyName) const
{
    const PropertyGroup* group = FindGroup(groupName);
    return group ? group->FindProperty(propertyName) : nullptr;
}

void PropertyManager::CollectProperties(std::vector<Property*>& properties) const
{
    for (const PropertyGroup* group : m_groups) group->CollectProperties(properties);
}

void PropertyManager::EvaluateProperties(float time, float /*step*/)
{
    for (PropertyGroup* group : m_groups) group->Evaluate(time);
}

} // namespace Tessarine::FXBase

namespace Tessarine::FXBase {

bool PropertyManager::AddProperty(const std::string& groupName, Property* property)
{
    if (!property) {
        TESS_LOG(2, kSource, "property != 0") << "invalid property";
        return false;
    }
    PropertyGroup* group = FindGroup(groupName);
    if (!group) {
        group = new PropertyGroup();
        group->SetName(groupName);
        AddGroup(group);
    }
    group->AddProperty(property);
    return true;
}

bool PropertyManager::AddSubGroupProperty(const std::string& groupName, const std::string& subGroupName,
                                          Property* property)
{
    if (!property) {
        TESS_LOG(2, kSource, "property != 0") << "invalid property";
        return false;
    }
    PropertyGroup* group = FindGroup(groupName);
    if (!group) {
        group = new PropertyGroup();
        group->SetName(groupName);
        AddGroup(group);
    }
    PropertyGroup* subGroup = group->FindSubGroup(subGroupName);
    if (!subGroup) {
        subGroup = new PropertyGroup();
        subGroup->SetName(subGroupName);
        group->AddSubGroup(subGroup);
    }
    subGroup->AddProperty(property);
    return true;
}

PropertyNumber* PropertyManager::AddIntProperty(const std::string& groupName, const std::string& name,
                                                const std::string& defaultText, int* member)
{
    auto* property = new PropertyNumber();
    property->CreateInt(name, defaultText, member);
    AddProperty(groupName, property);
    return property;
}

PropertyNumber* PropertyManager::AddFloatProperty(const std::string& groupName, const std::string& name,
                                                  const std::string& defaultText, float* member)
{
    auto* property = new PropertyNumber();
    property->CreateFloat(name, defaultText, member);
    AddProperty(groupName, property);
    return property;
}

PropertyString* PropertyManager::AddStringProperty(const std::string& groupName, const std::string& name,
                                                   const std::string& defaultText, std::string* /*member*/)
{
    auto* property = new PropertyString(name, defaultText);
    AddProperty(groupName, property);
    return property;
}

PropertyResource* PropertyManager::AddResourceProperty(const std::string& groupName, const std::string& name,
                                                       const std::string& defaultText, Resource** /*member*/)
{
    auto* property = new PropertyResource(name, defaultText);
    AddProperty(groupName, property);
    return property;
}

PropertyNumber* PropertyManager::AddPlainIntProperty(const std::string& groupName, const std::string& name)
{
    return AddIntProperty(groupName, name, "0", nullptr);
}

PropertyNumber* PropertyManager::AddSubGroupIntProperty(const std::string& groupName, const std::string& subGroupName,
                                                        const std::string& name, const std::string& defaultText,
                                                        int* member)
{
    auto* property = new PropertyNumber();
    property->CreateInt(name, defaultText, member);
    AddSubGroupProperty(groupName, subGroupName, property);
    return property;
}

PropertyNumber* PropertyManager::AddSubGroupFloatProperty(const std::string& groupName,
                                                          const std::string& subGroupName, const std::string& name,
                                                          const std::string& defaultText, float* member)
{
    auto* property = new PropertyNumber();
    property->CreateFloat(name, defaultText, member);
    AddSubGroupProperty(groupName, subGroupName, property);
    return property;
}

PropertyString* PropertyManager::AddSubGroupStringProperty(const std::string& groupName,
                                                           const std::string& subGroupName, const std::string& name,
                                                           const std::string& defaultText, std::string* /*member*/)
{
    auto* property = new PropertyString(name, defaultText);
    AddSubGroupProperty(groupName, subGroupName, property);
    return property;
}

PropertyResource* PropertyManager::AddSubGroupResourceProperty(const std::string& groupName,
                                                               const std::string& subGroupName,
                                                               const std::string& name,
                                                               const std::string& defaultText,
                                                               Resource** /*member*/)
{
    auto* property = new PropertyResource(name, defaultText);
    AddSubGroupProperty(groupName, subGroupName, property);
    return property;
}

void PropertyManager::SetNumberRange(const std::string& groupName, const std::string& name, float minimum,
                                     float maximum)
{
    Property* property = FindProperty(groupName, name);
    if (property && property->GetKind() == Property::KIND_NUMBER)
        static_cast<PropertyNumber*>(property)->SetSliderRange(minimum, maximum);
}

PropertyGroup* PropertyManager::FindGroupByAlias(const std::string& name) const
{
    for (PropertyGroup* group : m_groups)
        if (group->HasAlias(name)) return group;
    return nullptr;
}

void PropertyManager::AddGroupAlias(const std::string& groupName, const std::string& alias)
{
    if (PropertyGroup* group = FindGroup(groupName)) group->AddAlias(alias);
}

void PropertyManager::AddPropertyAlias(const std::string& groupName, const std::string& name, const std::string& alias)
{
    if (Property* property = FindProperty(groupName, name)) property->AddAlias(alias);
}

bool PropertyManager::Save(SaveContext* /*context*/)
{
    return false;
}

bool PropertyManager::Load(LoadContext* /*context*/)
{
    return false;
}

} // namespace Tessarine::FXBase
