/*
 * Keeps an ordered list of property groups and runs registration, lookup, evaluation and document
 * input and output over it. Registration finds or creates a group by name and hands the property
 * on to it; saving follows the list order, and loading fills only groups already in the list, so
 * they must be registered before a document is read. Evaluation turns the groups into one flat
 * plan and reuses it until m_planned goes false, which adding or removing a group brings about.
 * Each list entry stands for one counted reference to its group.
 */
#include "fxbase/property/PropertyManager.h"

#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "core/system/StringUtils.h"
#include "fxbase/application/LoadContext.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/SaveContext.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/TypedProperties.h"
#include "platform/os/QuitRequest.h"

#include <algorithm>

namespace Tessarine::FXBase {

static const char* const kPropertyManagerSource = "Property\\PropertyManager";

PropertyManager::~PropertyManager()
{
    RemoveAllGroups();
}

void PropertyManager::Accept(TreeNodeIterator* iterator)
{
    AcceptPropertyManager(iterator);
}

// Visits the manager before its groups, and stops at a null iterator with a log record. The loop
// runs over the live list, so a visitor must not add or remove top-level groups during the walk.
void PropertyManager::AcceptPropertyManager(TreeNodeIterator* iterator)
{
    if (!iterator) {
        TESS_LOG(2, kPropertyManagerSource, "iterator != 0") << "invalid iterator";
        return;
    }
    iterator->Visit(this);
    for (PropertyGroup* group : m_groups) group->Accept(iterator);
}

bool PropertyManager::DescribeProperty(PropertyRequest& request)
{
    // Only the widget-kind question about an actual property is answered here; other codes return
    // false, so an override can handle its own codes and fall back to this.
    if (request.m_code != PropertyRequest::REQUEST_WIDGET_KIND || !request.m_property) return false;
    switch (request.m_property->GetPropertyType()) {
    case Property::KIND_STRING: request.m_widgetKind = PropertyRequest::WIDGET_TEXT; break;
    case Property::KIND_NUMBER: request.m_widgetKind = PropertyRequest::WIDGET_NUMBER; break;
    case Property::KIND_RESOURCE: request.m_widgetKind = PropertyRequest::WIDGET_DROPDOWN; break;
    // A kind without a case still counts as answered: the result is true and m_widgetKind keeps
    // the value it came with.
    default: break;
    }
    return true;
}

bool PropertyManager::DescribeCommonRequest(PropertyRequest& request)
{
    Property* property = request.m_property;
    if (!property) return false;
    switch (request.m_code) {
    case PropertyRequest::REQUEST_CHANNEL_NAMES:
        request.m_channelNames.clear();
        if (property->GetNumChannels() == 1)
            request.m_channelNames.push_back(property->GetName());
        else
            for (int32_t c = 1; c <= property->GetNumChannels(); ++c)
                request.m_channelNames.push_back(Core::FormatString("ch-%d", c));
        return true;
    case PropertyRequest::REQUEST_LIST_ENTRIES:
        request.m_listEntries.clear();
        return true;
    case PropertyRequest::REQUEST_WIDGET_KIND:
        // The qualified name bypasses virtual dispatch. An override of DescribeProperty that falls
        // back to this method would otherwise be called again and recurse without end.
        return PropertyManager::DescribeProperty(request);
    case PropertyRequest::REQUEST_5:
        return true;
    case PropertyRequest::REQUEST_RESOURCE_TYPES:
        request.m_allowedResourceTypes.clear();
        return true;
    case PropertyRequest::REQUEST_DEFAULT_COLOURS:
        request.m_defaultColours.assign(16, {0.6f, 0.6f, 0.6f, 1.0f});
        return true;
    default:
        return false;
    }
}

int PropertyManager::OnPropertyChanged(Property* /*property*/)
{
    return 0;
}

// --- groups ---------------------------------------------------------------------

bool PropertyManager::AddGroup(PropertyGroup* group)
{
    if (!group) {
        TESS_LOG(2, kPropertyManagerSource, "group != 0") << "invalid group";
        return false;
    }
    // Appending keeps registration order, which saving and evaluation follow. Names are not
    // compared: a second group of the same name is accepted, but FindGroup keeps returning the
    // earlier one.
    m_groups.push_back(group);
    group->SetManager(this, true);
    group->SetParent(nullptr);
    // This is the list's own reference, on top of the caller's: whoever created the group still
    // has to release theirs.
    group->AddRef();
    m_planned = false;
    return true;
}

bool PropertyManager::RemoveGroup(PropertyGroup* group)
{
    auto at = std::find(m_groups.begin(), m_groups.end(), group);
    if (at == m_groups.end()) return false;
    m_groups.erase(at);
    // The group's reference has not been dropped, so it is still alive here; that reference now
    // falls to the caller.
    group->SetManager(nullptr, true);
    group->SetParent(nullptr);
    // The plan points at the group's properties and their members, so it must not run again once
    // the group may be gone.
    m_planned = false;
    return true;
}

bool PropertyManager::RemoveAndReleaseGroup(PropertyGroup* group)
{
    if (!RemoveGroup(group)) return false;
    // Comes last because it may destroy the group, and RemoveGroup still writes to it. A group
    // that is not in the list keeps its count untouched.
    group->Release();
    return true;
}

void PropertyManager::RemoveAllGroups()
{
    std::vector<PropertyGroup*> groups;
    // Moves the list out first, so that code reached from a group's teardown finds the manager
    // already empty and the plan void.
    groups.swap(m_groups);
    m_planned = false;
    for (PropertyGroup* group : groups) {
        group->SetManager(nullptr, true);
        group->Release();
    }
}

PropertyGroup* PropertyManager::GetGroup(int32_t index) const
{
    if (index < 0 || index >= GetNumGroups()) {
        TESS_LOG(2, kPropertyManagerSource, "index < GetNumGroups()") << "index out of bounds";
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

PropertyGroup* PropertyManager::FindGroupByAlias(const std::string& name) const
{
    for (PropertyGroup* group : m_groups)
        if (group->HasAlias(name)) return group;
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

void PropertyManager::ShrinkPropertyLists()
{
    m_groups.shrink_to_fit();
    for (PropertyGroup* group : m_groups) group->ShrinkPropertyLists();
}

void PropertyManager::AddGroupAlias(const std::string& groupName, const std::string& alias)
{
    // The group must already be registered under its current name; otherwise the alias is dropped
    // without a record.
    if (PropertyGroup* group = FindGroup(groupName)) group->AddAlias(alias);
}

void PropertyManager::AddPropertyAlias(const std::string& groupName, const std::string& name, const std::string& alias)
{
    if (Property* property = FindProperty(groupName, name)) property->AddAlias(alias);
}

// --- registration -------------------------------------------------------------------

PropertyGroup* PropertyManager::ObtainGroup(const std::string& name)
{
    if (PropertyGroup* group = FindGroup(name)) return group;
    auto* group = new PropertyGroup();
    group->SetName(name);
    AddGroup(group);
    // The creation reference and the one AddGroup took make two; this leaves the manager's one.
    // The returned pointer is therefore borrowed and holds only while something, normally the
    // list, keeps the group alive.
    group->Release();
    return group;
}

bool PropertyManager::AddProperty(const std::string& groupName, Property* property)
{
    // Checked before ObtainGroup, so a null property does not leave a new empty group behind.
    if (!property) {
        TESS_LOG(2, kPropertyManagerSource, "property != 0") << "invalid property";
        return false;
    }
    return ObtainGroup(groupName)->AddProperty(property);
}

bool PropertyManager::AddSubGroupProperty(const std::string& groupName, const std::string& subGroupName,
                                          Property* property)
{
    if (!property) {
        TESS_LOG(2, kPropertyManagerSource, "property != 0") << "invalid property";
        return false;
    }
    return ObtainSubGroup(groupName, subGroupName)->AddProperty(property);
}

PropertyGroup* PropertyManager::ObtainSubGroup(const std::string& groupName, const std::string& subGroupName)
{
    PropertyGroup* group = ObtainGroup(groupName);
    if (PropertyGroup* subGroup = group->FindSubGroup(subGroupName)) return subGroup;
    auto* subGroup = new PropertyGroup();
    subGroup->SetName(subGroupName);
    group->AddSubGroup(subGroup);
    subGroup->Release();
    return subGroup;
}

PropertyNumber* PropertyManager::AddIntProperty(const std::string& groupName, const std::string& name,
                                                const std::string& defaultText, int* member)
{
    return ObtainGroup(groupName)->AddIntProperty(name, defaultText, member);
}

PropertyNumber* PropertyManager::AddFloatProperty(const std::string& groupName, const std::string& name,
                                                  const std::string& defaultText, float* member)
{
    return ObtainGroup(groupName)->AddFloatProperty(name, defaultText, member);
}

PropertyString* PropertyManager::AddStringProperty(const std::string& groupName, const std::string& name,
                                                   const std::string& defaultText, std::string* member)
{
    return ObtainGroup(groupName)->AddStringProperty(name, defaultText, member);
}

PropertyResource* PropertyManager::AddResourceProperty(const std::string& groupName, const std::string& name,
                                                       const std::string& defaultText, Resource** member)
{
    return ObtainGroup(groupName)->AddResourceProperty(name, defaultText, member);
}

PropertyNumber* PropertyManager::AddPlainIntProperty(const std::string& groupName, const std::string& name)
{
    return AddIntProperty(groupName, name, "0", nullptr);
}

PropertyNumber* PropertyManager::AddSubGroupIntProperty(const std::string& groupName, const std::string& subGroupName,
                                                        const std::string& name, const std::string& defaultText,
                                                        int* member)
{
    return ObtainSubGroup(groupName, subGroupName)->AddIntProperty(name, defaultText, member);
}

PropertyNumber* PropertyManager::AddSubGroupFloatProperty(const std::string& groupName,
                                                          const std::string& subGroupName, const std::string& name,
                                                          const std::string& defaultText, float* member)
{
    return ObtainSubGroup(groupName, subGroupName)->AddFloatProperty(name, defaultText, member);
}

PropertyString* PropertyManager::AddSubGroupStringProperty(const std::string& groupName,
                                                           const std::string& subGroupName, const std::string& name,
                                                           const std::string& defaultText, std::string* member)
{
    return ObtainSubGroup(groupName, subGroupName)->AddStringProperty(name, defaultText, member);
}

PropertyResource* PropertyManager::AddSubGroupResourceProperty(const std::string& groupName,
                                                               const std::string& subGroupName,
                                                               const std::string& name,
                                                               const std::string& defaultText, Resource** member)
{
    return ObtainSubGroup(groupName, subGroupName)->AddResourceProperty(name, defaultText, member);
}

void PropertyManager::SetNumberRange(const std::string& groupName, const std::string& name, float minimum,
                                     float maximum)
{
    Property* property = FindProperty(groupName, name);
    if (!property || property->GetPropertyType() != Property::KIND_NUMBER) return;
    auto* number = static_cast<PropertyNumber*>(property);
    number->SetMinValue(minimum);
    number->SetMaxValue(maximum);
}

// --- evaluation -----------------------------------------------------------------------

void PropertyManager::EvaluateProperties(float time, float)
{
    // Steps are gathered once and reused. The flag is cleared by group changes, by
    // InvalidateEvaluation and by a rewrite that the plan cannot take in place.
    if (!m_planned) {
        m_plan.Clear();
        for (const PropertyGroup* group : m_groups) group->AppendEvaluationSteps(m_plan);
        // A plan cut short by a quit request is not kept.
        if (Platform::IsQuitRequested()) {
            // m_planned is still false, so the next call starts over; this call writes no values.
            m_plan.Clear();
            return;
        }
        // Must be set before the run: RunEvaluationSteps gets this flag by reference and takes
        // false to mean that the plan no longer holds, which leaves the remaining properties to
        // evaluate themselves.
        m_planned = true;
        // A test's quit request at a plan that looks at it on its way.
        if (m_plan.runs.size() > 0x10000) Platform::SignalAtTestPoint("evaluation");
    }
    // Invalidation during the run only clears the flag and leaves the plan's vectors alone, so the
    // run can still read which properties remain after one of them has changed the settings.
    PropertyGroup::RunEvaluationSteps(m_plan, time, m_planned);
}

void PropertyManager::ReleaseHolds()
{
    for (PropertyGroup* group : m_groups) group->ReleaseHolds();
}

// --- document ---------------------------------------------------------------------------

bool PropertyManager::Save(SaveContext* context)
{
    Core::Stream* stream = GetSaveStream(context, kPropertyManagerSource);
    if (!stream) return false;
    stream->Printf("\t<PropertyManager>\n");
    for (const PropertyGroup* group : m_groups) {
        if (!group->Save(context)) {
            TESS_LOG(2, kPropertyManagerSource, "false") << "unable to save propertyGroup";
            return false;
        }
    }
    stream->Printf("\t</PropertyManager>\n");
    return true;
}

bool PropertyManager::Load(LoadContext* context)
{
    Core::XmlNode* element = GetLoadElement(context, kPropertyManagerSource);
    if (!element) return false;
    for (int32_t i = 0; i < LoadContext::GetNumChildren(element); ++i) {
        Core::XmlNode* child = LoadContext::GetChild(element, i);
        if (!child) {
            TESS_LOG(2, kPropertyManagerSource, "false") << "invalid childNode";
            return false;
        }
        // Both element names are accepted for a group; other children are skipped without a
        // record.
        if (!LoadContext::IsNamed(child, "PropertyGroup") && !LoadContext::IsNamed(child, "GRP")) continue;
        std::string name;
        if (!LoadContext::GetAttribute(child, "name", name)) {
            TESS_LOG(2, kPropertyManagerSource, "false") << "invalid propertyGroup";
            continue;
        }
        // Two elements of the same name both load into the first group so named, one after the
        // other.
        PropertyGroup* group = FindGroup(name);
        if (!group) {
            TESS_LOG(1, kPropertyManagerSource, "false") << "unable to find propertyGroup: " << name;
            continue;
        }
        // The group reads from the context's current element, so that is pointed at the child for
        // the call and set back afterwards, whether or not the group loaded.
        context->SetCurrentNode(child);
        if (!group->Load(context)) TESS_LOG(2, kPropertyManagerSource, "false") << "unable to load propertyGroup";
        context->SetCurrentNode(element);
    }
    // True means the children were walked to the end; groups that were unknown or failed to load
    // show only in the log.
    return true;
}

} // namespace Tessarine::FXBase
