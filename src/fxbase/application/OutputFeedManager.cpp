/*
 * Mirrors the inherited display and feed lists into two property groups and carries edits of those
 * properties back into the records. Adding or removing a record ends in RebuildProperties, which
 * builds the groups afresh, so a property is tied to its record by position alone: sub-group i of
 * "Displays" stands for m_displays[i], and the feeds work the same way. OnPropertyChanged goes the
 * other way, from the property to its sub-group's position and on to the record. Group and
 * property names join both directions, so a name changed in RebuildProperties must also change in
 * DescribeProperty and OnPropertyChanged.
 */
#include "fxbase/application/OutputFeedManager.h"

#include "core/system/OutputDisplay.h"
#include "core/system/OutputFeed.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/TypedProperties.h"

#include <cstdio>

namespace Tessarine::FXBase {

namespace {
std::string Format(const char* format, double value)
{
    // Large enough for the "%f" text of a finite float: sign, 39 digits, point and 6 decimals make
    // 47 characters, plus the terminator.
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

std::string Int(int32_t value)
{
    return std::to_string(value);
}

std::string Float(float value)
{
    return Format("%f", double(value));
}

PropertyGroup* NewGroup(const std::string& name)
{
    PropertyGroup* group = new PropertyGroup();
    group->SetName(name);
    return group;
}

// The position of the group among its parent's sub-groups, or -1.
int32_t PositionIn(const PropertyGroup* parent, const PropertyGroup* group)
{
    for (int32_t i = 0; i < parent->GetNumGroups(); ++i)
        if (parent->GetGroup(i) == group) return i;
    return -1;
}

// The property's parent group, the grandparent group's name, the position.
bool Locate(Property* property, std::string& listName, int32_t& position)
{
    PropertyGroup* group = property ? property->GetParentGroup() : nullptr;
    if (!group) return false;
    // Sub-groups do not know their parent: find it among the manager's groups.
    PropertyManager* manager = group->GetManager();
    // A property in the second sub-group of "Feed Regions" gives that name and position 1. A
    // property placed directly in a top-level group matches no sub-group and gives false.
    for (int32_t g = 0; manager && g < manager->GetNumGroups(); ++g) {
        PropertyGroup* parent = manager->GetGroup(g);
        const int32_t index = PositionIn(parent, group);
        if (index < 0) continue;
        listName = parent->GetName();
        position = index;
        return true;
    }
    return false;
}

template <typename T>
bool Listed(const DynamicArray<T*>& list, const T* item)
{
    for (int32_t i = 0; i < list.GetCount(); ++i)
        if (list[i] == item) return true;
    return false;
}

// Channel 0 of a number property; other kinds read as 0. The kind test has to come before the
// cast.
double Value(Property* property)
{
    return property->GetPropertyType() == Property::KIND_NUMBER ? static_cast<PropertyNumber*>(property)->GetChannelValue(0)
                                                         : 0.0;
}
} // namespace

OutputFeedManager::OutputFeedManager()
{
    // With both lists still empty this already creates the "Displays" and "Feed Regions" groups.
    RebuildProperties();
}

OutputFeedManager::~OutputFeedManager()
{
    // Gives back the references RebuildProperties took on the groups it replaced last.
    for (PropertyGroup* group : m_retainedGroups) group->Release();
    m_retainedGroups.clear();
    RemoveAllGroups();
    // The core manager's destructor deletes the records still listed.
}

void OutputFeedManager::AddDisplay(OutputDisplay* display)
{
    if (display) Core::OutputFeedManager::AddDisplay(display);
    RebuildProperties();
}

void OutputFeedManager::AddFeed(OutputFeed* feed)
{
    if (feed) Core::OutputFeedManager::AddFeed(feed);
    RebuildProperties();
}

uint32_t OutputFeedManager::RemoveDisplay(OutputDisplay* display)
{
    const uint32_t index = Core::OutputFeedManager::RemoveDisplay(display);
    // A record that is still listed through a second entry must stay alive, or that entry would
    // dangle. A pointer that was not listed is not deleted either.
    if (index != kNotFound && !Listed(m_displays, display)) delete display;
    RebuildProperties();
    return index;
}

uint32_t OutputFeedManager::RemoveFeed(OutputFeed* feed)
{
    const uint32_t index = Core::OutputFeedManager::RemoveFeed(feed);
    if (index != kNotFound && !Listed(m_feeds, feed)) delete feed;
    RebuildProperties();
    return index;
}

void OutputFeedManager::RebuildProperties()
{
    // The order matters: the groups kept by the previous rebuild go first, then the current ones
    // gain a reference before RemoveAllGroups drops them. A "Remove" change arrives from a
    // property inside one of these groups, which therefore has to outlive the rebuild. The
    // protection lasts until the next rebuild.
    for (PropertyGroup* group : m_retainedGroups) group->Release();
    m_retainedGroups.clear();
    for (int32_t g = 0; g < GetNumGroups(); ++g) {
        PropertyGroup* group = GetGroup(g);
        group->AddRef();
        m_retainedGroups.push_back(group);
    }
    RemoveAllGroups();

    PropertyGroup* displays = NewGroup("Displays");
    AddGroup(displays);
    // Drops the creation reference; from here on the group lives through the manager that holds
    // it.
    displays->Release();
    for (int32_t i = 0; i < m_displays.GetCount(); ++i) {
        const OutputDisplay& d = *m_displays[i];
        PropertyGroup* sub = NewGroup("Display " + std::to_string(i));
        displays->AddSubGroup(sub);
        sub->Release();
        sub->AddStringProperty("Display Name", d.m_name, nullptr);
        // Width and height show the record's right and bottom values as they are, and
        // OnPropertyChanged writes to the same two fields.
        sub->AddIntProperty("Width", Int(d.m_right), nullptr);
        sub->AddIntProperty("Height", Int(d.m_bottom), nullptr);
        // The value plays no part: a change of this property is itself the signal to remove the
        // record.
        sub->AddIntProperty("Remove", "0", nullptr);
    }
    PropertyGroup* feeds = NewGroup("Feed Regions");
    AddGroup(feeds);
    feeds->Release();
    for (int32_t i = 0; i < m_feeds.GetCount(); ++i) {
        const OutputFeed& f = *m_feeds[i];
        PropertyGroup* sub = NewGroup("Feed Region " + std::to_string(i));
        feeds->AddSubGroup(sub);
        sub->Release();
        sub->AddIntProperty("Target Display", Int(f.m_displayIndex), nullptr);
        sub->AddFloatProperty("Source Left", Float(f.m_srcLeft), nullptr);
        sub->AddFloatProperty("Source Right", Float(f.m_srcRight), nullptr);
        sub->AddFloatProperty("Source Top", Float(f.m_srcTop), nullptr);
        sub->AddFloatProperty("Source Bottom", Float(f.m_srcBottom), nullptr);
        sub->AddFloatProperty("Dest Left", Float(f.m_destLeft), nullptr);
        sub->AddFloatProperty("Dest Right", Float(f.m_destRight), nullptr);
        sub->AddFloatProperty("Dest Top", Float(f.m_destTop), nullptr);
        sub->AddFloatProperty("Dest Bottom", Float(f.m_destBottom), nullptr);
        sub->AddIntProperty("Remove", "0", nullptr);
    }
}

bool OutputFeedManager::DescribeProperty(PropertyRequest& request)
{
    // A request without a property gets an empty name, matches neither case below and goes to the
    // base class.
    const std::string name = request.m_property ? request.m_property->GetName() : std::string();
    if (request.m_code == PropertyRequest::REQUEST_WIDGET_KIND && (name == "Target Display" || name == "Remove")) {
        request.m_widgetKind = name == "Remove" ? PropertyRequest::WIDGET_BUTTON : PropertyRequest::WIDGET_DROPDOWN;
        return true;
    }
    if (request.m_code == PropertyRequest::REQUEST_LIST_ENTRIES && name == "Target Display") {
        // Read from the records at each request, so a display renamed through its property is
        // offered under its new name without a rebuild. Two displays give the values 0, 1 and then
        // -1.
        request.m_listEntries.clear();
        for (int32_t i = 0; i < m_displays.GetCount(); ++i) {
            request.m_listEntries.push_back({i, m_displays[i]->m_name, m_displays[i]->m_name});
        }
        request.m_listEntries.push_back({-1, "<None>", "<None>"});
        return true;
    }
    return PropertyManager::DescribeProperty(request);
}

int OutputFeedManager::OnPropertyChanged(Property* property)
{
    std::string list;
    int32_t position = -1;
    if (!Locate(property, list, position)) return 0;
    const std::string& name = property->GetName();
    // The position comes from the groups, not from the records, so it is checked against the list
    // before it is used as an index.
    if (list == "Displays" && position < m_displays.GetCount()) {
        OutputDisplay& d = *m_displays[position];
        // RemoveDisplay can delete the record behind d and replaces the groups, so d must not be
        // used after it; the else-if chain ends the work there.
        if (name == "Remove") RemoveDisplay(&d);
        else if (name == "Display Name") property->ToString(d.m_name);
        else if (name == "Width") d.m_right = int32_t(Value(property));
        else if (name == "Height") d.m_bottom = int32_t(Value(property));
    } else if (list == "Feed Regions" && position < m_feeds.GetCount()) {
        OutputFeed& f = *m_feeds[position];
        // "Target Display" also passes through float, which holds -1 and positions up to 16777216
        // exactly.
        const float v = float(Value(property));
        if (name == "Remove") RemoveFeed(&f);
        else if (name == "Target Display") f.m_displayIndex = int32_t(v);
        else if (name == "Source Left") f.m_srcLeft = v;
        else if (name == "Source Right") f.m_srcRight = v;
        else if (name == "Source Top") f.m_srcTop = v;
        else if (name == "Source Bottom") f.m_srcBottom = v;
        else if (name == "Dest Left") f.m_destLeft = v;
        else if (name == "Dest Right") f.m_destRight = v;
        else if (name == "Dest Top") f.m_destTop = v;
        else if (name == "Dest Bottom") f.m_destBottom = v;
    }
    return 0;
}

} // namespace Tessarine::FXBase
