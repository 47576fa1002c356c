#include "fxbase/property/PropertyManager.h"

#include "core/system/LogMessage.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"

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
    if (request.m_request != PropertyRequest::REQUEST_WIDGET || !request.m_property) return false;
    switch (request.m_property->GetKind()) {
    case Property::KIND_STRING: request.m_widget = PropertyRequest::WIDGET_STRING; return true;
    case Property::KIND_NUMBER: request.m_widget = PropertyRequest::WIDGET_NUMBER; return true;
    case Property::KIND_RESOURCE: request.m_widget = PropertyRequest::WIDGET_RESOURCE; return true;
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
