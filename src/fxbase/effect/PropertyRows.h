#pragma once
// A node type's properties declared once, a row per property: its group,
// name and default, what kind it is, where the node keeps its value, the
// run-time member it drives and its drop-down choices or read-only flag.
// The type hands its table over in its constructor (AddPropertyRows), which
// registers the properties; the node-type bases' ApplyProperties (envelopes
// bound, options copied into the run-time node) and DescribeProperty
// (drop-downs, read-only answers) read the same rows from then on, so a
// name is written once. The tables are kept per node until the Effect goes.
//
// A row's kind follows from its targets unless it says otherwise: a row
// driving an envelope is a float property (the envelope takes its value and
// keyframes), a row naming an integer field an integer property whose value
// the table keeps and copies into the field. kText and kFloat rows drive
// nothing in the run-time node (a text the type reads back from the table,
// a float read by its own code).

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/Effect.h"
#include "fxbase/effect/PropertyChoices.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "scenegraph/Envelope.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Tessarine::FXBase {

enum PropertyRowKind : char {
    kRowByTarget = 0, // float for an envelope, integer for a field
    kRowText = 'S',   // a text property kept by the table
    kRowFloat = 'U',  // a float property bound to nothing
    kRowInt = 'I',    // an integer property kept by the table, copied nowhere
};

template <class Runtime> struct PropertyRow {
    const char* m_group;
    const char* m_name;
    const char* m_defaultText;
    Scenegraph::Envelope Runtime::*m_envelope = nullptr; // bound on apply
    int32_t Runtime::*m_field = nullptr;                 // copied on apply
    const PropertyChoice* m_choices = nullptr;           // a drop-down's entries
    size_t m_numChoices = 0;
    PropertyRowKind m_kind = kRowByTarget;
    bool m_readOnly = false;
};

// The values a table keeps for its rows (one slot of each kind per row).
struct PropertyRowValues {
    std::vector<float> m_floats;
    std::vector<int> m_ints;
    std::vector<std::string> m_texts;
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
    // Drop-down and read-only answers for the table's properties.
    virtual bool Describe(PropertyRequest& request) const = 0;
    // Appends one text per fault of the rows alone (see CheckRows).
    virtual void CheckRows(std::vector<std::string>& faults) const = 0;
    // Those and the faults of the rows on this type: envelopes and fields
    // of a run-time class the type does not embed.
    virtual void Check(const Effect& type, std::vector<std::string>& faults) const = 0;
    // The rows themselves, the same for every node of a type.
    virtual const void* RowsKey() const = 0;
};

// The faults the rows of one type can have: two rows of one group and name,
// a drop-down without texts, a row whose kind and targets disagree.
template <class Runtime>
void CheckRows(const PropertyRow<Runtime>* rows, size_t count, std::vector<std::string>& faults)
{
    std::set<std::pair<std::string, std::string>> seen;
    for (size_t i = 0; i < count; ++i) {
        const PropertyRow<Runtime>& row = rows[i];
        const std::string where = std::string(row.m_group) + "/" + row.m_name;
        if (!seen.emplace(row.m_group, row.m_name).second) faults.push_back(where + ": declared twice");
        if ((row.m_choices == nullptr) != (row.m_numChoices == 0))
            faults.push_back(where + ": a drop-down without its texts");
        for (size_t c = 0; row.m_choices && c < row.m_numChoices; ++c)
            if (!row.m_choices[c].m_text || !*row.m_choices[c].m_text)
                faults.push_back(where + ": drop-down entry " + std::to_string(c) + " has no text");
        if (row.m_envelope && row.m_field) faults.push_back(where + ": drives an envelope and a field");
        if (row.m_kind != kRowByTarget && (row.m_envelope || row.m_field))
            faults.push_back(where + ": a " + (row.m_kind == kRowText ? "text" : "free") + " row with a target");
        if (row.m_kind == kRowByTarget && !row.m_envelope && !row.m_field)
            faults.push_back(where + ": no kind and no target");
    }
}

template <class Runtime> class PropertyRowsOf final : public PropertyRowTable {
public:
    // own: the run-time node the values go to when the target is not one
    // of the class (null: only ApplyTo with an explicit node).
    PropertyRowsOf(const PropertyRow<Runtime>* rows, size_t count, Runtime* own)
        : m_rows(rows), m_count(count), m_own(own)
    {
        m_values.m_floats.assign(count, 0.0f);
        m_values.m_ints.assign(count, 0);
        m_values.m_texts.assign(count, std::string());
    }

    void Register(Effect& type) override
    {
        for (size_t i = 0; i < m_count; ++i) {
            const PropertyRow<Runtime>& row = m_rows[i];
            if (row.m_field || row.m_kind == kRowInt)
                type.AddIntProperty(row.m_group, row.m_name, row.m_defaultText, &m_values.m_ints[i]);
            else if (row.m_kind == kRowText)
                type.AddStringProperty(row.m_group, row.m_name, row.m_defaultText, &m_values.m_texts[i]);
            else
                type.AddFloatProperty(row.m_group, row.m_name, row.m_defaultText, nullptr);
        }
    }

    void Apply(Effect& type, RuntimeNode* target) override
    {
        if (m_own) ApplyTo(type, ApplyTargetOf<Runtime>(target, *m_own));
    }

    void ApplyTo(Effect& type, Runtime& node) const
    {
        for (size_t i = 0; i < m_count; ++i) {
            const PropertyRow<Runtime>& row = m_rows[i];
            if (row.m_envelope) type.BindEnvelope(row.m_group, row.m_name, 0, &(node.*row.m_envelope));
            if (row.m_field) node.*row.m_field = m_values.m_ints[i];
        }
    }

    bool Describe(PropertyRequest& request) const override
    {
        for (size_t i = 0; i < m_count; ++i) {
            const PropertyRow<Runtime>& row = m_rows[i];
            if (!PropertyChoices::IsFor(request, row.m_name)) continue;
            if (row.m_readOnly && request.m_code == PropertyRequest::REQUEST_READ_ONLY) {
                request.m_readOnly = true;
                return true;
            }
            if (row.m_choices && PropertyChoices::AnswerDropDown(request, row.m_choices, row.m_numChoices)) return true;
        }
        return false;
    }

    void CheckRows(std::vector<std::string>& faults) const override { FXBase::CheckRows(m_rows, m_count, faults); }
    const void* RowsKey() const override { return m_rows; }

    void Check(const Effect& type, std::vector<std::string>& faults) const override
    {
        CheckRows(faults);
        // The envelopes and fields must be members of the node the type
        // draws with, or keyframes would move a node nobody shows.
        bool drives = false;
        for (size_t i = 0; i < m_count; ++i) drives |= m_rows[i].m_envelope || m_rows[i].m_field;
        if (drives && m_own && !dynamic_cast<Runtime*>(type.GetRuntimeNode()))
            faults.push_back(std::string("rows drive a run-time class the type does not embed (first: ") +
                             m_rows[0].m_name + ")");
    }

    const PropertyRowValues& Values() const { return m_values; }
    size_t Count() const { return m_count; }
    const PropertyRow<Runtime>& Row(size_t i) const { return m_rows[i]; }

private:
    const PropertyRow<Runtime>* m_rows;
    size_t m_count;
    Runtime* m_own;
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
// One text per fault of the type's tables (rows and run-time class).
void CheckPropertyRows(const Effect& type, std::vector<std::string>& faults);
// Drops the type's tables (the Effect's destructor).
void ForgetPropertyRows(const Effect* type);

// Declares the rows' properties on the type now and keeps the table with
// it: the type's base applies and describes them from then on.
template <class Runtime>
PropertyRowsOf<Runtime>& AddPropertyRows(Effect& type, const PropertyRow<Runtime>* rows, size_t count, Runtime* own)
{
    auto table = std::make_unique<PropertyRowsOf<Runtime>>(rows, count, own);
    PropertyRowsOf<Runtime>& kept = *table;
    KeepPropertyRows(type, std::move(table));
    return kept;
}

template <class Runtime, size_t N>
PropertyRowsOf<Runtime>& AddPropertyRows(Effect& type, const PropertyRow<Runtime> (&rows)[N], Runtime& own)
{
    return AddPropertyRows(type, rows, N, &own);
}

} // namespace Tessarine::FXBase
