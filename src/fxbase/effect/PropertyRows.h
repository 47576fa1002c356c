#pragma once
// A node type's properties declared once, a row per property: its group,
// name and default, what kind it is, where the node keeps its value, the
// run-time member it drives and its drop-down choices or read-only flag.
// The type hands its table over in its constructor (AddPropertyRows), which
// registers the properties; the node-type bases' ApplyProperties (envelopes
// bound, options copied into the run-time node) and DescribeProperty
// (widgets, drop-downs, accepted resource types, read-only answers) read
// the same rows from then on, so a name is written once. The node keeps
// its tables (Effect::PropertyRowTables) for its life.
//
// A row's kind follows from its targets unless it says otherwise: a row
// driving envelopes (one, or one per channel of a colour) or copied into a
// float field is a float property, a row copied into an integer or flag
// field an integer property, a row keeping a resource a resource property.
// Every property of a row is bound to a member that takes its evaluated
// value: the type's own member where its apply step needs the value (Keeps),
// else the table's slot for the row (up to four floats). kText, kFloat,
// kInt and kResource rows drive nothing in the run-time node (a value the
// type reads back from the table or the property, or a button); a kFloat
// row alone is bound to no member. A row also answers the type's widget,
// drop-down entries and accepted resource types for its property.

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/Effect.h"
#include "fxbase/effect/PropertyChoices.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/PropertyRow.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <type_traits>
#include <string>
#include <utility>
#include <vector>

namespace Tessarine::FXBase {

// The rows themselves are the scene graph's, so that a run-time class can
// declare its node type's rows beside itself; a row of a type that keeps
// values in members of its own keeps resources of the document's kind.
using Scenegraph::kRowByTarget;
using Scenegraph::kRowFloat;
using Scenegraph::kRowInt;
using Scenegraph::kRowResource;
using Scenegraph::kRowText;
using Scenegraph::NameDriving;
using Scenegraph::NoOwner;
using Scenegraph::PropertyChannels;
using Scenegraph::PropertyRowKind;

template <class Owner>
struct RowResourceOf {
    using Type = Resource;
};
template <>
struct RowResourceOf<NoOwner> {
    using Type = void;
};

template <class Runtime, class Owner = NoOwner>
using PropertyRow = Scenegraph::PropertyRow<Runtime, Owner, typename RowResourceOf<Owner>::Type>;

// The values a table keeps for its rows (one slot of each kind per row;
// kFloatSlot floats a row for the float channels).
struct PropertyRowValues {
    static constexpr size_t kFloatSlot = 4;
    std::vector<float> m_floats;
    std::vector<int> m_ints;
    std::vector<std::string> m_texts;
    std::vector<Resource*> m_resources;
};

// A row that drives a run-time parameter, as a check reads it.
struct PropertyParameterFacts {
    std::string m_group;
    std::string m_property;
    std::string m_default;          // the property's
    std::string m_parameter;        // the run-time envelope's name
    std::string m_parameterDefault; // the run-time envelope's
    Scenegraph::Envelope* m_envelope = nullptr; // null without a node of the table's class
};

// What the Effect keeps of a table, whatever its run-time class.
class PropertyRowTable {
public:
    virtual ~PropertyRowTable() = default;
    // The properties, in row order, into the effect.
    virtual void Register(Effect& type) = 0;
    // Envelopes bound and fields copied into the target when it is of the
    // table's run-time class, else into the table's own node.
    virtual void Apply(Effect& type, RuntimeNode* target) = 0;
    // Drop-down, widget, resource-type and read-only answers for the
    // table's properties.
    virtual bool Describe(PropertyRequest& request) const = 0;
    // Appends one text per fault of the rows alone (see CheckRows).
    virtual void CheckRows(std::vector<std::string>& faults) const = 0;
    // Those and the faults of the rows on this type: envelopes and fields
    // of a run-time class the type does not embed.
    virtual void Check(const Effect& type, std::vector<std::string>& faults) const = 0;
    // The rows themselves, the same for every node of a type.
    virtual const void* RowsKey() const = 0;
    // The group and name of each row, in order.
    virtual void ListNames(std::vector<std::pair<std::string, std::string>>& names) const = 0;
    // The rows that drive a run-time parameter, in order; the envelopes are
    // those of the table's own node, else of the type's when it is of the
    // table's class.
    virtual void ListParameters(const Effect& type, std::vector<PropertyParameterFacts>& out) const = 0;
};

// The number of channels a float default text gives (one per comma-parted
// entry).
size_t ChannelsOfDefault(const char* defaultText);

// The faults the rows of one type can have: two rows of one group and name,
// a drop-down without texts, a row whose kind and targets disagree, a
// channel or widget the property cannot have.
template <class Runtime, class Owner>
void CheckRows(const PropertyRow<Runtime, Owner>* rows, size_t count, std::vector<std::string>& faults)
{
    std::set<std::pair<std::string, std::string>> seen;
    for (size_t i = 0; i < count; ++i) {
        const PropertyRow<Runtime, Owner>& row = rows[i];
        const std::string where = std::string(row.m_group) + "/" + row.m_name;
        const char registers = row.Registers();
        if (!seen.emplace(row.m_group, row.m_name).second) faults.push_back(where + ": declared twice");
        if ((row.m_choices == nullptr) != (row.m_numChoices == 0))
            faults.push_back(where + ": a drop-down without its texts");
        for (size_t c = 0; row.m_choices && c < row.m_numChoices; ++c)
            if (!row.m_choices[c].m_text || !*row.m_choices[c].m_text)
                faults.push_back(where + ": drop-down entry " + std::to_string(c) + " has no text");
        if (row.m_envelope && row.m_field) faults.push_back(where + ": drives an envelope and a field");
        if (row.m_parameter && row.m_parameter->m_member != row.m_envelope)
            faults.push_back(where + ": drives another envelope than its parameter's");
        const bool intTarget = row.m_field || row.m_flag || row.m_switch || row.m_ownInt;
        const bool floatTarget =
                row.m_envelope || row.m_channels || row.m_floatField || row.m_ownFloat || row.m_ownChannels;
        if (row.m_kind != kRowByTarget && (intTarget || floatTarget || row.m_ownResource))
            faults.push_back(where + ": a " + (row.m_kind == kRowText ? "text" : "free") + " row with a target");
        else if (intTarget && floatTarget) faults.push_back(where + ": an integer and a float target");
        else if (row.m_ownResource && (intTarget || floatTarget))
            faults.push_back(where + ": a resource with a value target");
        if (!registers) faults.push_back(where + ": no kind and no target");
        if (row.m_resourceTypes && registers != 'R')
            faults.push_back(where + ": accepted resource types on a row that holds no resource");
        else if (row.m_resourceTypes && !row.m_resourceTypes[0])
            faults.push_back(where + ": an empty list of accepted resource types");
        const size_t channels = ChannelsOfDefault(row.m_defaultText);
        if (row.m_envelope && row.m_channels) faults.push_back(where + ": drives channel 0 twice");
        for (size_t c = 0; row.m_channels && c < 4; ++c)
            if (row.m_channels->m_channel[c] && c >= channels)
                faults.push_back(where + ": drives channel " + std::to_string(c) + " of a default of "
                                 + std::to_string(channels));
        if (row.m_ownChannels && channels > 4) faults.push_back(where + ": more channels than its member holds");
        if ((row.m_ownFloat || row.m_floatField) && !row.m_ownChannels && channels > 1)
            faults.push_back(where + ": one float kept for a default of " + std::to_string(channels) + " channels");
        if (row.m_widget == PropertyRequest::WIDGET_CHECKBOX && registers != 'I')
            faults.push_back(where + ": a check box on a row that holds no integer");
        if (row.m_widget == PropertyRequest::WIDGET_COLOUR && (registers != 'U' || channels < 3))
            faults.push_back(where + ": a colour widget on a row of fewer than three channels");
    }
}

// The answer the rows give for the request's property (matched by name):
// widget, drop-down entries, accepted resource types, read-only; false
// when they have none. For helpers that answer for rows a type declares.
template <class Runtime, class Owner>
bool DescribeRows(const PropertyRow<Runtime, Owner>* rows, size_t count, PropertyRequest& request)
{
    for (size_t i = 0; i < count; ++i) {
        const PropertyRow<Runtime, Owner>& row = rows[i];
        if (!PropertyChoices::IsFor(request, row.m_name)) continue;
        switch (request.m_code) {
        case PropertyRequest::REQUEST_READ_ONLY:
            if (!row.m_readOnly) break;
            request.m_readOnly = true;
            return true;
        case PropertyRequest::REQUEST_WIDGET_KIND:
            if (row.m_widget) return PropertyChoices::AnswerWidget(request, row.m_widget);
            if (row.m_choices) return PropertyChoices::AnswerWidget(request, PropertyRequest::WIDGET_DROPDOWN);
            break;
        case PropertyRequest::REQUEST_LIST_ENTRIES:
            if (!row.m_choices) break;
            PropertyChoices::Append(request, row.m_choices, row.m_numChoices, row.m_numberedChoices);
            return true;
        case PropertyRequest::REQUEST_RESOURCE_TYPES:
            if (!row.m_resourceTypes) break;
            for (const char* const* t = row.m_resourceTypes; *t; ++t) request.m_allowedResourceTypes.push_back(*t);
            return true;
        default:
            break;
        }
    }
    return false;
}

template <class Runtime, size_t N, class Owner>
bool DescribeRows(const PropertyRow<Runtime, Owner> (&rows)[N], PropertyRequest& request)
{
    return DescribeRows(rows, N, request);
}

template <class Runtime, class Owner = NoOwner>
class PropertyRowsOf final : public PropertyRowTable {
public:
    using Row = PropertyRow<Runtime, Owner>;
    // own: the run-time node the values go to when the target is not one
    // of the class (null: only ApplyTo with an explicit node). owner: the
    // node type whose members the Keeps rows name (null for NoOwner).
    PropertyRowsOf(const Row* rows, size_t count, Runtime* own, Owner* owner = nullptr,
                   uint32_t typeId = Runtime::kTypeId)
        : m_rows(rows), m_count(count), m_own(own), m_owner(owner), m_typeId(typeId)
    {
        m_values.m_floats.assign(count * PropertyRowValues::kFloatSlot, 0.0f);
        m_values.m_ints.assign(count, 0);
        m_values.m_texts.assign(count, std::string());
        m_values.m_resources.assign(count, nullptr);
    }

    void Register(Effect& type) override
    {
        for (size_t i = 0; i < m_count; ++i) {
            const Row& row = m_rows[i];
            switch (row.Registers()) {
            case 'I':
                type.AddIntProperty(row.m_group, row.m_name, row.m_defaultText, &IntOf(i));
                break;
            case 'S':
                type.AddStringProperty(row.m_group, row.m_name, row.m_defaultText, &m_values.m_texts[i]);
                break;
            case 'R':
                type.AddResourceProperty(row.m_group, row.m_name, row.m_defaultText, &ResourceOf(i));
                break;
            default:
                type.AddFloatProperty(row.m_group, row.m_name, row.m_defaultText, FloatsOf(i));
                break;
            }
        }
    }

    void Apply(Effect& type, RuntimeNode* target) override
    {
        if (m_own) ApplyTo(type, ApplyTargetOf<Runtime>(target, *m_own, m_typeId));
    }

    void ApplyTo(Effect& type, Runtime& node)
    {
        for (size_t i = 0; i < m_count; ++i) {
            const Row& row = m_rows[i];
            if (row.m_envelope) type.BindEnvelope(row.m_group, row.m_name, 0, &(node.*row.m_envelope));
            for (int32_t c = 0; row.m_channels && c < 4; ++c)
                if (row.m_channels->m_channel[c])
                    type.BindEnvelope(row.m_group, row.m_name, c, &(node.*(row.m_channels->m_channel[c])));
            if (row.m_field) node.*row.m_field = IntOf(i);
            if (row.m_flag) node.*row.m_flag = IntOf(i) != 0;
            if (row.m_switch) node.*row.m_switch = IntOf(i) != 0;
            if (row.m_floatField) node.*row.m_floatField = *FloatsOf(i);
        }
    }

    bool Describe(PropertyRequest& request) const override { return DescribeRows(m_rows, m_count, request); }

    void CheckRows(std::vector<std::string>& faults) const override { FXBase::CheckRows(m_rows, m_count, faults); }
    const void* RowsKey() const override { return m_rows; }
    void ListNames(std::vector<std::pair<std::string, std::string>>& names) const override
    {
        for (size_t i = 0; i < m_count; ++i) names.emplace_back(m_rows[i].m_group, m_rows[i].m_name);
    }

    void ListParameters(const Effect& type, std::vector<PropertyParameterFacts>& out) const override
    {
        Runtime* node = m_own ? m_own : dynamic_cast<Runtime*>(type.GetRuntimeNode());
        for (size_t i = 0; i < m_count; ++i) {
            const Row& row = m_rows[i];
            if (!row.m_parameter) continue;
            out.push_back({row.m_group, row.m_name, row.m_defaultText, row.m_parameter->m_name,
                           row.m_parameter->m_default, node ? &(node->*row.m_envelope) : nullptr});
        }
    }

    void Check(const Effect& type, std::vector<std::string>& faults) const override
    {
        CheckRows(faults);
        // The envelopes and fields must be members of the node the type
        // draws with, or keyframes would move a node nobody shows.
        bool drives = false;
        for (size_t i = 0; i < m_count; ++i) drives |= m_rows[i].DrivesNode();
        if (drives && m_own && !dynamic_cast<Runtime*>(type.GetRuntimeNode()))
            faults.push_back(std::string("rows drive a run-time class the type does not embed (first: ") +
                             m_rows[0].m_name + ")");
    }

    const PropertyRowValues& Values() const { return m_values; }
    size_t Count() const { return m_count; }
    const Row& RowAt(size_t i) const { return m_rows[i]; }

private:
    // Where row i's value lives: the owner's member, else the table's slot.
    int& IntOf(size_t i) { return m_rows[i].m_ownInt ? m_owner->*(m_rows[i].m_ownInt) : m_values.m_ints[i]; }
    Resource*& ResourceOf(size_t i)
    {
        if constexpr (!std::is_same_v<Owner, NoOwner>)
            if (m_rows[i].m_ownResource) return m_owner->*(m_rows[i].m_ownResource);
        return m_values.m_resources[i];
    }
    // Null for a row bound to no member (kFloat), and for one whose default
    // has more channels than the table's slot holds.
    float* FloatsOf(size_t i)
    {
        const Row& row = m_rows[i];
        if (row.m_ownChannels) return m_owner->*(row.m_ownChannels);
        if (row.m_ownFloat) return &(m_owner->*(row.m_ownFloat));
        if (row.m_kind == kRowFloat || ChannelsOfDefault(row.m_defaultText) > PropertyRowValues::kFloatSlot)
            return nullptr;
        return &m_values.m_floats[i * PropertyRowValues::kFloatSlot];
    }

    const Row* m_rows;
    size_t m_count;
    Runtime* m_own;
    Owner* m_owner;
    uint32_t m_typeId;
    PropertyRowValues m_values;
};

// Registers the table's properties on the type now and keeps the table for
// the node's life. Debug builds check each table's rows the first time a
// node declares them and log every fault.
void KeepPropertyRows(Effect& type, std::unique_ptr<PropertyRowTable> table);
// Every table the type keeps binds its envelopes and copies its fields into
// the target (the table's own node when the target is of another class).
void ApplyPropertyRows(Effect& type, RuntimeNode* target);
// The answer of the first table that has one; false when none does.
bool DescribePropertyRows(const Effect& type, PropertyRequest& request);
// One text per fault of the type's tables (rows and run-time class), and
// one per property that two of its tables declare.
void CheckPropertyRows(const Effect& type, std::vector<std::string>& faults);
// The rows of all the type's tables that drive a run-time parameter.
void ListPropertyParameters(const Effect& type, std::vector<PropertyParameterFacts>& out);

// Declares the rows' properties on the type now and keeps the table with
// it: the type's base applies and describes them from then on. own: the
// run-time node the values go to (see PropertyRowsOf); owner: the type whose
// members the Keeps rows name; typeId: the kind a given run-time node must
// be to take the values (the class's own by default).
template <class Runtime, class Owner>
PropertyRowsOf<Runtime, Owner>& KeepRowTable(Effect& type, const PropertyRow<Runtime, Owner>* rows, size_t count,
                                             Runtime* own, Owner* owner, uint32_t typeId)
{
    auto table = std::make_unique<PropertyRowsOf<Runtime, Owner>>(rows, count, own, owner, typeId);
    PropertyRowsOf<Runtime, Owner>& kept = *table;
    KeepPropertyRows(type, std::move(table));
    return kept;
}

template <class Runtime>
PropertyRowsOf<Runtime>& AddPropertyRows(Effect& type, const PropertyRow<Runtime>* rows, size_t count,
                                         std::type_identity_t<Runtime>* own, uint32_t typeId = Runtime::kTypeId)
{
    return KeepRowTable<Runtime, NoOwner>(type, rows, count, own, nullptr, typeId);
}

template <class Runtime, size_t N>
PropertyRowsOf<Runtime>& AddPropertyRows(Effect& type, const PropertyRow<Runtime> (&rows)[N],
                                         std::type_identity_t<Runtime>& own, uint32_t typeId = Runtime::kTypeId)
{
    return KeepRowTable<Runtime, NoOwner>(type, rows, N, &own, nullptr, typeId);
}

// Rows that keep values in the type's own members.
template <class Owner, class Runtime, size_t N>
PropertyRowsOf<Runtime, Owner>& AddPropertyRows(std::type_identity_t<Owner>& type,
                                                const PropertyRow<Runtime, Owner> (&rows)[N],
                                                std::type_identity_t<Runtime>& own, uint32_t typeId = Runtime::kTypeId)
{
    return KeepRowTable<Runtime, Owner>(type, rows, N, &own, &type, typeId);
}

// Rows the type applies itself (ApplyTo on the table it is given back), to
// a run-time node it finds when it applies.
template <class Owner, class Runtime, size_t N>
PropertyRowsOf<Runtime, Owner>& AddPropertyRows(std::type_identity_t<Owner>& type,
                                                const PropertyRow<Runtime, Owner> (&rows)[N])
{
    return KeepRowTable<Runtime, Owner>(type, rows, N, nullptr, &type, 0u);
}

} // namespace Tessarine::FXBase
