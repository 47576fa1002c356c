/*
 * Lets the user pick a streamed rigid body, marker set marker or labelled marker and passes the
 * pick to the run-time node. Each "Selection" property is a drop-down filled from NatNetManager on
 * request; OnPropertyChanged carries the chosen entry over to the matching name or ID property,
 * which can also be typed by hand. Once evaluated, those values sit in the bound fields, and
 * Update pushes them to the node each frame. The source kind decides which properties show and
 * which lists have entries.
 */
#include "fwdfx/input/FwdMotiveRigidBodyNode.h"

#include "core/system/NatNetManager.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

const char* const kMotiveRigidBodyAttributes = "Attributes";
const char* const kNoSources = "<No sources found>";
const char* const kNoMarkers = "<No markers found>";
using MotiveRigidBodyR = FXBase::PropertyRequest;
using Kind = Scenegraph::MotiveRigidBodyNode::SourceKind;

// The index serves as the entry's value and the name as both of its texts.
FXBase::PropertyListEntry TextEntry(int32_t index, const std::string& text)
{
    return {index, text, text};
}

// Here the value is the ID itself and not a list position, because OnPropertyChanged reads the
// selection back as a number.
FXBase::PropertyListEntry NumberEntry(int32_t value)
{
    const std::string text = std::to_string(value);
    return {value, text, text};
}

bool Live(const Core::NatNetManager* manager)
{
    return manager && manager->IsInitialised();
}

// The manager's lock for a scope, when there is a manager.
class ListLock {
public:
    // The list functions take a const manager but entering its lock changes the lock, hence the
    // const_cast. A null manager gives a guard that does nothing.
    explicit ListLock(const Core::NatNetManager* manager)
        : m_lock(manager ? &const_cast<Core::NatNetManager*>(manager)->GetLock() : nullptr)
    {
        if (m_lock) m_lock->Enter();
    }
    ~ListLock()
    {
        if (m_lock) m_lock->Leave();
    }
    // A copy would leave the same lock a second time on destruction.
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;

private:
    Core::CriticalSection* m_lock;
};

} // namespace

FwdMotiveRigidBodyNode::FwdMotiveRigidBodyNode()
{
    // Not rows: its drop-downs list what the tracker streams at the time of
    // asking, and it reads its texts back on every update.
    AddIntProperty(kMotiveRigidBodyAttributes, "Source", "0", &m_source);
    // The fields bound here and below must be members, since the properties write to them for as
    // long as the node lives.
    AddStringProperty(kMotiveRigidBodyAttributes, "Source Name", "", &m_sourceName);
    AddStringProperty(kMotiveRigidBodyAttributes, "Source Selection", "", &m_sourceSelection);
    AddStringProperty(kMotiveRigidBodyAttributes, "Marker Name", "", &m_markerName);
    AddStringProperty(kMotiveRigidBodyAttributes, "Marker Selection", "", &m_markerSelection);
    AddIntProperty(kMotiveRigidBodyAttributes, "Model ID", "0", &m_modelId);
    AddIntProperty(kMotiveRigidBodyAttributes, "Model ID Selection", "0", &m_modelIdSelection);
    AddIntProperty(kMotiveRigidBodyAttributes, "Marker ID", "0", &m_markerId);
    AddIntProperty(kMotiveRigidBodyAttributes, "Marker ID Selection", "0", &m_markerIdSelection);
    SetColour(0xFFFFAA);
}

// The four selection fields are not passed on: they serve only the drop-downs, and their choices
// arrive through the name and ID fields.
void FwdMotiveRigidBodyNode::PushSettings()
{
    m_node.m_sourceKind = m_source;
    m_node.m_sourceName = m_sourceName;
    m_node.m_markerName = m_markerName;
    m_node.m_markerId = m_markerId;
    m_node.m_modelId = m_modelId;
}

void FwdMotiveRigidBodyNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    PushSettings();
}

// Lists bodies or marker sets by name, numbered in streaming order: with two bodies the entries
// get the values 0 and 1, as the size is read before each push. Labelled markers have no named
// source, so that kind ends with the placeholder alone.
void FwdMotiveRigidBodyNode::ListSources(const Core::NatNetManager* manager, int32_t kind,
                                         std::vector<FXBase::PropertyListEntry>& entries)
{
    entries.clear();
    if (Live(manager)) {
        // Held while the manager's lists are walked, so that they do not change under the loop; it
        // is released at the end of the block.
        ListLock hold(manager);
        if (kind == Kind::kRigidBody)
            for (const auto& body : manager->m_rigidBodies) entries.push_back(TextEntry(int32_t(entries.size()), body.m_name));
        else if (kind == Kind::kMarkerSetMarker)
            for (const auto& set : manager->m_markerSets) entries.push_back(TextEntry(int32_t(entries.size()), set.m_name));
    }
    // The list is never empty. OnPropertyChanged recognises this exact text and does not take it
    // for a source name.
    if (entries.empty()) entries.push_back(TextEntry(0, kNoSources));
}

void FwdMotiveRigidBodyNode::ListMarkers(const Core::NatNetManager* manager, int32_t kind, const std::string& sourceName,
                                         std::vector<FXBase::PropertyListEntry>& entries)
{
    entries.clear();
    if (Live(manager) && kind == Kind::kMarkerSetMarker) {
        ListLock hold(manager);
        // Each set with a matching name contributes its markers, and the numbering runs on across
        // them. An unknown or empty source name normally matches nothing and leaves the
        // placeholder.
        for (const auto& set : manager->m_markerSets)
            if (set.m_name == sourceName)
                for (const auto& marker : set.m_markers) entries.push_back(TextEntry(int32_t(entries.size()), marker.m_name));
    }
    if (entries.empty()) entries.push_back(TextEntry(0, kNoMarkers));
}

void FwdMotiveRigidBodyNode::ListModelIds(const Core::NatNetManager* manager, int32_t kind,
                                          std::vector<FXBase::PropertyListEntry>& entries)
{
    entries.clear();
    if (Live(manager) && kind == Kind::kLabelledMarker) {
        ListLock hold(manager);
        for (const auto& marker : manager->m_currentLabelledMarkers) {
            // Several markers can belong to one model, so an ID is added only once: markers of
            // models 5, 5 and 7 give the entries 5 and 7.
            const bool listed = std::any_of(entries.begin(), entries.end(),
                                            [&](const FXBase::PropertyListEntry& e) { return e.m_value == marker.m_modelId; });
            if (!listed) entries.push_back(NumberEntry(marker.m_modelId));
        }
    }
    // The value has to be a number, so the message goes into the displayed text only.
    if (entries.empty()) entries.push_back({0, "0", kNoSources});
}

void FwdMotiveRigidBodyNode::ListMarkerIds(const Core::NatNetManager* manager, int32_t kind, int32_t modelId,
                                           std::vector<FXBase::PropertyListEntry>& entries)
{
    entries.clear();
    if (Live(manager) && kind == Kind::kLabelledMarker) {
        ListLock hold(manager);
        // Narrowed to the chosen model, since a marker is picked by model ID and marker ID
        // together.
        for (const auto& marker : manager->m_currentLabelledMarkers)
            if (marker.m_modelId == modelId) entries.push_back(NumberEntry(marker.m_markerId));
    }
    if (entries.empty()) entries.push_back({0, "0", kNoMarkers});
}

// Answers widget, list and visibility requests for the "Attributes" group. Whatever is not settled
// here breaks out of the switch and goes to the base class.
bool FwdMotiveRigidBodyNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    const FXBase::Property* property = request.m_property;
    if (!property || !property->GetParentGroup() || property->GetParentGroup()->GetName() != kMotiveRigidBodyAttributes)
        return FwdBaseNode::DescribeProperty(request);
    const std::string& name = property->GetName();
    // The properties' own values: the bound fields are refreshed only when
    // the properties are evaluated.
    auto intValue = [this](const char* propertyName) {
        const auto* number = dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(kMotiveRigidBodyAttributes, propertyName));
        // A missing or non-numeric property reads as 0, which for "Source" is the "Rigid Bodies"
        // entry.
        return number ? int32_t(number->GetChannelValue(0)) : 0;
    };
    auto textValue = [this](const char* propertyName) {
        const FXBase::Property* text = FindProperty(kMotiveRigidBodyAttributes, propertyName);
        return text ? text->GetValueText() : std::string();
    };
    // Read afresh for each request, so lists and visibility follow a changed source at once,
    // before the next Update.
    const int32_t kind = intValue("Source");
    // These names must agree with those in the list request below: a drop-down needs both its
    // widget kind and its entries.
    const bool dropDown = name == "Source" || name == "Source Selection" || name == "Marker Selection" ||
                          name == "Model ID Selection" || name == "Marker ID Selection";
    switch (request.m_code) {
    case MotiveRigidBodyR::REQUEST_WIDGET_KIND:
        if (!dropDown) break;
        request.m_widgetKind = MotiveRigidBodyR::WIDGET_DROPDOWN;
        return true;
    case MotiveRigidBodyR::REQUEST_LIST_ENTRIES: {
        // May be null; the list functions then return just their placeholder, while the fixed
        // "Source" choices need no manager.
        Core::NatNetManager* manager = Core::NatNetManager::m_instance;
        if (name == "Source")
            request.m_listEntries = {{0, "0", "Rigid Bodies"}, {1, "1", "Marker Sets"}, {2, "2", "Labelled Markers"}};
        else if (name == "Source Selection")
            ListSources(manager, kind, request.m_listEntries);
        else if (name == "Marker Selection")
            ListMarkers(manager, kind, textValue("Source Name"), request.m_listEntries);
        else if (name == "Model ID Selection")
            ListModelIds(manager, kind, request.m_listEntries);
        else if (name == "Marker ID Selection")
            ListMarkerIds(manager, kind, intValue("Model ID"), request.m_listEntries);
        else
            break;
        return true;
    }
    // Each kind shows only what identifies it: a rigid body its source, a marker set the source
    // and the marker name, a labelled marker the two IDs. "Source" itself is left to the base.
    case MotiveRigidBodyR::REQUEST_VISIBLE:
        if (name == "Source Name" || name == "Source Selection")
            request.m_visible = kind == Kind::kRigidBody || kind == Kind::kMarkerSetMarker;
        else if (name == "Marker Name" || name == "Marker Selection")
            request.m_visible = kind == Kind::kMarkerSetMarker;
        else if (name == "Model ID" || name == "Model ID Selection" || name == "Marker ID" || name == "Marker ID Selection")
            request.m_visible = kind == Kind::kLabelledMarker;
        else
            break;
        return true;
    default: break;
    }
    return FwdBaseNode::DescribeProperty(request);
}

// Moves a drop-down choice into the property that holds the real setting. The base class is told
// of the change in every case, whether or not a choice was moved.
int FwdMotiveRigidBodyNode::OnPropertyChanged(FXBase::Property* property)
{
    const Core::NatNetManager* manager = Core::NatNetManager::m_instance;
    const bool chosenFromAttributes = property && property->GetParentGroup() &&
                                      property->GetParentGroup()->GetName() == kMotiveRigidBodyAttributes;
    // With no running manager the drop-downs hold only placeholders, so there is no choice to
    // carry over.
    if (chosenFromAttributes && Live(manager)) {
        const std::string& name = property->GetName();
        if (name == "Source Selection" || name == "Marker Selection") {
            // Held as a separate string, because the selection is blanked below after its text has
            // been used.
            const std::string chosen = property->GetValueText();
            // The empty test also makes the blanking below harmless should it be reported as a
            // change of its own.
            if (!chosen.empty() && chosen != kNoSources && chosen != kNoMarkers) {
                if (FXBase::Property* target = FindProperty(kMotiveRigidBodyAttributes, name == "Source Selection" ? "Source Name" : "Marker Name"))
                    target->FromString(chosen);
                // Blanked so that the drop-down acts as a picker and the name property alone holds
                // the setting.
                property->FromString("");
            }
        } else if (name == "Model ID Selection" || name == "Marker ID Selection") {
            const auto* number = dynamic_cast<const FXBase::PropertyNumber*>(property);
            // -1 marks a property that is not a number and is dropped by the test below. Choosing
            // 12 under "Marker ID Selection" writes "12" into "Marker ID"; 0 is accepted as an ID.
            const int32_t chosen = number ? int32_t(number->GetChannelValue(0)) : -1;
            if (chosen >= 0)
                if (FXBase::Property* target = FindProperty(kMotiveRigidBodyAttributes, name == "Model ID Selection" ? "Model ID" : "Marker ID"))
                    target->FromString(std::to_string(chosen));
        }
    }
    return FwdBaseNode::OnPropertyChanged(property);
}

} // namespace Tessarine::FwdFX
