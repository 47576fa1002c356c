/*
 * Keeps an editable list of range entries and turns the shown ones into rows of a run-time table.
 * A change of the count goes through OnPropertyChanged, which evaluates, clamps, rebuilds the
 * group and then applies; ApplyProperties refills the rows from the entries' values. In the other
 * direction, Update brings the run-time result back into "Current Value".
 */
#include "fxbase/effect/TableModifierNode.h"

#include "fxbase/application/UpdateContext.h"
#include "fxbase/effect/PropertyChoices.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"

#include <algorithm>
#include <cstdio>

namespace Tessarine::FXBase {

TableModifierNode::Entry::~Entry()
{
    // Gives back the entry's own reference only; the group's is separate.
    if (m_property) m_property->Release();
}

TableModifierNode::TableModifierNode()
{
    SetNodeShape(kNodeShape);
    if (PropertyNumber* current = AddFloatProperty("Attributes", "Current Value", "0", &m_currentValue))
        current->SetRecordValues(true); // written by the node every frame
    AddIntProperty("Attributes", "Operation", "0", &m_operation);
    AddIntProperty("Attributes", "Num Table Entries", "0", &m_numTableEntries);
    m_tableGroup = new PropertyGroup();
    m_tableGroup->SetName("Table");
    AddGroup(m_tableGroup);
    m_tableGroup->Release(); // the manager holds it
}

TableModifierNode::~TableModifierNode() = default;

void TableModifierNode::RebuildEntries(int32_t count)
{
    // Entries are only ever added here, so a lower count leaves the surplus ones and their values
    // in place.
    while (int32_t(m_entries.size()) < count) {
        auto entry = std::make_unique<Entry>();
        char name[32];
        std::snprintf(name, sizeof(name), "Entry %d", int(m_entries.size()));
        entry->m_property = new PropertyNumber();
        // The property writes into the entry's own array, so that array must not move; holding
        // entries by unique_ptr keeps its address fixed when the vector grows.
        entry->m_property->CreateFloat(name, "0,10,0,10", entry->m_values);
        m_entries.push_back(std::move(entry));
    }
    // The group is emptied before it is refilled, so no entry is listed twice. Going from 5 to 3
    // takes all five out and puts back entries 0 to 2.
    for (const auto& entry : m_entries) m_tableGroup->RemoveAndReleaseProperty(entry->m_property);
    for (int32_t i = 0; i < count; ++i) {
        // This extra reference is the group's, given back by RemoveAndReleaseProperty; the entry
        // keeps its own.
        m_entries[size_t(i)]->m_property->AddRef();
        m_tableGroup->AddProperty(m_entries[size_t(i)]->m_property);
    }
}

int32_t TableModifierNode::GetShownEntries() const
{
    // With 5 entries held, a count of 3 gives 3, a count of 300 gives 5 and a negative count gives
    // 0, so indexing below the result is valid.
    return std::clamp<int32_t>(m_numTableEntries, 0, int32_t(m_entries.size()));
}

void TableModifierNode::Update(UpdateContext& context)
{
    Node::Update(context);
    m_currentValue = m_runtime.m_value;
    ShowCurrentValue(m_currentValue);
}

int TableModifierNode::OnPropertyChanged(Property* property)
{
    const int result = Node::OnPropertyChanged(property);
    // Brings the edited value into the members before the count is read below.
    EvaluateProperties(0.0f, 0.0f);
    if (property && property->GetName() == "Num Table Entries") {
        // An entered 300 becomes 255 and -2 becomes 0, which bounds how many entries can be
        // created.
        m_numTableEntries = std::clamp(m_numTableEntries, 0, kMaxEntries);
        RebuildEntries(m_numTableEntries);
    }
    ApplyProperties(GetSceneNode());
    return result;
}

void TableModifierNode::ApplyProperties(RuntimeNode* node)
{
    Scenegraph::TableModifierNode* target = MatchingTarget(node);
    target->m_operation = m_operation;
    // Rows are appended one by one, so without clearing, each call would add the table again.
    target->ClearRows();
    // The count as entered may exceed the entries that exist.
    const int32_t shown = GetShownEntries();
    for (int32_t i = 0; i < shown; ++i) {
        const float* v = m_entries[size_t(i)]->m_values;
        target->AddRow(v[0], v[1], v[2], v[3]);
    }
}

bool TableModifierNode::DescribeProperty(PropertyRequest& request)
{
    if (PropertyChoices::IsFor(request, "Operation") &&
        PropertyChoices::AnswerDropDown(request, PropertyChoices::kOperations))
        return true;
    // Entries are rebuilt only when the property is edited, so a count that changed over time
    // would not create any.
    if (PropertyChoices::Asks(request, PropertyRequest::REQUEST_ANIMATABLE, "Num Table Entries")) {
        request.m_animatable = false;
        return true;
    }
    if (PropertyChoices::Asks(request, PropertyRequest::REQUEST_READ_ONLY, "Current Value")) {
        request.m_readOnly = true;
        return true;
    }
    return Effect::DescribeProperty(request);
}

} // namespace Tessarine::FXBase
