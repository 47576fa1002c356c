#include "fxbase/property/PropertyGroup.h"

#include "core/system/LogMessage.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyManager.h"

#include <algorithm>

namespace Tessarine::FXBase {

static const char* const kSource = "Property\\PropertyGroup";

PropertyGroup::~PropertyGroup()
{
    for (Property* property : m_properties) property->Release();
    for (PropertyGroup* group : m_groups) group->Release();
}

void PropertyGroup::Accept(TreeNodeIterator* iterator)
{
    if (!iterator) {
        TESS_LOG(2, kSource, "iterator != 0") << "invalid iterator";
        return;
    }
    iterator->Visit(this);
    for (Property* property : m_properties) property->Accept(iterator);
    for (PropertyGroup* group : m_groups) group->Accept(iterator);
}

void PropertyGroup::SetManager(PropertyManager* manager)
{
    m_manager = manager;
    for (PropertyGroup* group : m_groups) group->SetManager(manager);
}

void PropertyGroup::AddProperty(Property* property)
{
    if (!property) {
        TESS_LOG(2, kSource, "property != 0") << "invalid property";
        return;
    }
    property->SetParentGroup(this);
    m_properties.push_back(property);
}

bool PropertyGroup::RemoveProperty(Property* property)
{
    auto it = std::find(m_properties.begin(), m_properties.end(), property);
    if (it == m_properties.end()) return false;
    property->SetParentGroup(nullptr);
    m_properties.erase(it);
    return true;
}

bool PropertyGroup::RemoveAndReleaseProperty(Property* property)
{
    if (!RemoveProperty(property)) return false;
    property->Release();
    return true;
}

Property* PropertyGroup::GetProperty(int32_t index) const
{
    if (index < 0 || index >= GetNumProperties()) {
        TESS_LOG(2, kSource, "index < GetNumProperties()") << "index out of bounds";
        return nullptr;
    }
    return m_properties[size_t(index)];
}

Property* PropertyGroup::FindProperty(const std::string& name) const
{
    for (Property* property : m_properties)
        if (property->GetName() == name) return property;
    return nullptr;
}

Property* PropertyGroup::FindPropertyByAlias(const std::string& name) const
{
    for (Property* property : m_properties)
        if (property->HasAlias(name)) return property;
    return nullptr;
}

void PropertyGroup::AddSubGroup(PropertyGroup* group)
{
    if (!group) {
        TESS_LOG(2, kSource, "group != 0") << "invalid group";
        return;
    }
    group->SetManager(m_manager);
    m_groups.push_back(group);
}

PropertyGroup* PropertyGroup::GetGroup(int32_t index) const
{
    if (index < 0 || index >= GetNumGroups()) {
        TESS_LOG(2, kSource, "index < GetNumGroups()") << "index out of bounds";
        return nullptr;
    }
    return m_groups[size_t(index)];
}

void PropertyGroup::AddAlias(const std::string& name)
{
    if (!HasAlias(name)) m_aliases.push_back(name);
}

bool PropertyGroup::HasAlias(const std::string& name) const
{
    for (const std::string& alias : m_aliases)
        if (alias == name) return true;
    return false;
}

PropertyGroup* PropertyGroup::FindSubGroupByAlias(const std::string& name) const
{
    for (PropertyGroup* group : m_groups)
        if (group->HasAlias(name)) return group;
    return nullptr;
}

PropertyGroup* PropertyGroup::FindSubGroup(const std::string& name) const
{
    for (PropertyGroup* group : m_groups)
        if (group->GetName() == name) return group;
    return nullptr;
}

void PropertyGroup::CollectProperties(std::vector<Property*>& properties) const
{
    properties.insert(properties.end(), m_properties.begin(), m_properties.end());
    for (const PropertyGroup* group : m_groups) group->CollectProperties(properties);
}

void PropertyGroup::Evaluate(double time)
{
    for (Property* property : m_properties) property->Evaluate(time, true);
    for (PropertyGroup* group : m_groups) group->Evaluate(time);
}

void PropertyGroup::ResetTrackState()
{
    for (Property* property : m_properties) property->ResetTrackState();
    for (PropertyGroup* group : m_groups) group->ResetTrackState();
}

// Property k to property k, sub-group k to sub-group k.
static void CopyByPosition(const PropertyGroup& from, PropertyGroup& to)
{
    to.m_expanded = from.m_expanded;
    to.m_visible = from.m_visible;
    const int32_t properties = std::min(from.GetNumProperties(), to.GetNumProperties());
    for (int32_t k = 0; k < properties; ++k) to.GetProperty(k)->CopyValuesFrom(*from.GetProperty(k));
    const int32_t groups = std::min(from.GetNumGroups(), to.GetNumGroups());
    for (int32_t k = 0; k < groups; ++k) CopyByPosition(*from.GetGroup(k), *to.GetGroup(k));
}

bool PropertyGroup::CopyTo(PropertyManager* source, PropertyManager* destination, int32_t /*mode*/,
                           void* /*context*/)
{
    if (!source || !destination) {
        TESS_LOG(2, kSource, "false") << "invalid param";
        return false;
    }
    PropertyGroup* target = destination->FindGroup(m_name);
    if (!target) {
        PropertyGroup* group = new PropertyGroup();
        group->SetName(m_name);
        destination->AddGroup(group);
        if (!destination->FindGroup(m_name))
            TESS_LOG(2, kSource, "false") << "unable to find propertyGroup: " << m_name;
        return true;
    }
    if (target != this) CopyByPosition(*this, *target);
    return true;
}

// Into same-named properties and sub-groups only.
static void CopyByName(const PropertyGroup& from, PropertyGroup& to)
{
    to.m_expanded = from.m_expanded;
    to.m_visible = from.m_visible;
    for (int32_t k = 0; k < from.GetNumProperties(); ++k) {
        const Property* property = from.GetProperty(k);
        if (Property* target = to.FindProperty(property->GetName())) target->CopyValuesFrom(*property);
    }
    for (int32_t k = 0; k < from.GetNumGroups(); ++k) {
        const PropertyGroup* group = from.GetGroup(k);
        if (PropertyGroup* target = to.FindSubGroup(group->GetName())) CopyByName(*group, *target);
    }
}

bool PropertyGroup::CopyAsInstanceTo(PropertyGroup* destinationGroup, PropertyManager* source,
                                     PropertyManager* destination, int32_t /*mode*/, void* /*context*/)
{
    if (!source || !destination) {
        TESS_LOG(2, kSource, "false") << "invalid param";
        return false;
    }
    PropertyGroup* target = destinationGroup ? destinationGroup : destination->FindGroup(m_name);
    if (!target || target == this) return true;
    CopyByName(*this, *target);
    return true;
}

} // namespace Tessarine::FXBase
