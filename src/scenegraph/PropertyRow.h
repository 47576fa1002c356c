#pragma once
// A node type's properties declared once, a row per property: its group,
// name and default, what kind it is, the run-time member it drives and its
// drop-down choices, widget or read-only flag. A row that drives a
// parameter of the run-time node's table (Parameter.h) takes its name and
// default from the parameter (Of), so that both are written once, in the
// table. The rows carry no document code: a run-time class declares its
// node type beside itself (NodeTypeDeclaration.h) and the document side
// registers, applies and describes the properties from the rows
// (FXBase's PropertyRows.h).

#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"

#include <cstddef>
#include <cstdint>

namespace Tessarine::Scenegraph {

// The widget a property asks for (the answers to a widget-kind request,
// whose record derives from this).
struct PropertyWidgets {
    enum : int32_t {
        WIDGET_NONE = 0,
        WIDGET_COLOUR = 1,
        WIDGET_DROPDOWN = 3, // also the default for resource properties
        WIDGET_NUMBER = 4,
        WIDGET_TEXT = 5,
        WIDGET_CHECKBOX = 7,
        WIDGET_BUTTON = 8,
        WIDGET_TIME = 9,
        WIDGET_WAVEFORM = 10,
        WIDGET_EQUALISER = 11,
        WIDGET_MODIFIER_GRAPH = 12,
        WIDGET_GRADIENT = 13,
    };
};

// One entry of a drop-down list as a node type declares it.
struct PropertyChoice {
    int32_t m_value;
    const char* m_text;
};

enum PropertyRowKind : char {
    kRowByTarget = 0,   // float for an envelope, integer for a field
    kRowText = 'S',     // a text property kept by the table
    kRowFloat = 'U',    // a float property bound to nothing
    kRowInt = 'I',      // an integer property kept by the table, copied nowhere
    kRowResource = 'R', // a resource property kept by the table
};

// A node type with no members of its own for its rows' values.
struct NoOwner {};

// The envelopes a float property of several channels (a colour) drives:
// channel c into m_channel[c] where it is set.
template <class Runtime>
struct PropertyChannels {
    Envelope Runtime::*m_channel[4] = {};
};

// Runtime: the class of the run-time node the envelopes and fields belong
// to. Owner: the node type when it keeps values in members of its own (the
// Keeps forms), which its hand-written steps read; Resource: the class of the
// resources such a type keeps (none for a row of a run-time declaration).
template <class Runtime, class Owner = NoOwner, class Resource = void>
struct PropertyRow {
    const char* m_group;
    const char* m_name;
    const char* m_defaultText;
    Envelope Runtime::*m_envelope = nullptr;   // bound on apply
    int32_t Runtime::*m_field = nullptr;       // copied on apply
    const PropertyChoice* m_choices = nullptr; // a drop-down's entries
    size_t m_numChoices = 0;
    PropertyRowKind m_kind = kRowByTarget;
    bool m_readOnly = false;
    const PropertyChannels<Runtime>* m_channels = nullptr; // channel envelopes, bound on apply
    uint8_t Runtime::*m_flag = nullptr;                    // copied as 0 or 1 on apply
    bool Runtime::*m_switch = nullptr;                     // copied as false or true on apply
    float Runtime::*m_floatField = nullptr;                // copied on apply
    int32_t Owner::*m_ownInt = nullptr;                    // the node's own member for the value
    float Owner::*m_ownFloat = nullptr;
    float (Owner::*m_ownChannels)[4] = nullptr;
    Resource* Owner::*m_ownResource = nullptr;
    const char* const* m_resourceTypes = nullptr; // accepted class GUID texts, null-terminated
    int32_t m_widget = 0;                         // the widget answer (0: by the row's choices)
    bool m_numberedChoices = false;               // list entries with their values as value texts
    // The run-time parameter the row drives (its envelope is m_envelope).
    const Parameter<Runtime>* m_parameter = nullptr;

    // The row of a property driving a parameter of the run-time node's
    // table: named after it, with its default. A member the table does not
    // declare fails to compile.
    template <size_t K>
    static constexpr PropertyRow Of(const char* group, const Parameter<Runtime> (&table)[K], Envelope Runtime::*member)
    {
        for (const Parameter<Runtime>& p : table)
            if (p.Declares() && p.m_member == member) {
                PropertyRow row{group, p.m_name, p.m_default};
                row.m_envelope = member;
                row.m_parameter = &p;
                return row;
            }
        throw "the member is not a parameter of the table";
    }
    // The property's own name or default where it is not the parameter's
    // (the parameter's stays beside it, in m_parameter).
    constexpr PropertyRow Named(const char* name) const { return With(&PropertyRow::m_name, name); }
    constexpr PropertyRow Default(const char* text) const { return With(&PropertyRow::m_defaultText, text); }

    // The same row with one more fact, for tables written a row a line.
    constexpr PropertyRow Drives(Envelope Runtime::*envelope) const { return With(&PropertyRow::m_envelope, envelope); }
    constexpr PropertyRow Drives(const PropertyChannels<Runtime>& channels) const
    {
        return With(&PropertyRow::m_channels, &channels);
    }
    constexpr PropertyRow Copies(int32_t Runtime::*field) const { return With(&PropertyRow::m_field, field); }
    constexpr PropertyRow Copies(uint8_t Runtime::*flag) const { return With(&PropertyRow::m_flag, flag); }
    constexpr PropertyRow Copies(bool Runtime::*flag) const { return With(&PropertyRow::m_switch, flag); }
    constexpr PropertyRow Copies(float Runtime::*field) const { return With(&PropertyRow::m_floatField, field); }
    constexpr PropertyRow Keeps(int32_t Owner::*value) const { return With(&PropertyRow::m_ownInt, value); }
    constexpr PropertyRow Keeps(float Owner::*value) const { return With(&PropertyRow::m_ownFloat, value); }
    constexpr PropertyRow Keeps(float (Owner::*channels)[4]) const
    {
        return With(&PropertyRow::m_ownChannels, channels);
    }
    constexpr PropertyRow Keeps(Resource* Owner::*resource) const
    {
        return With(&PropertyRow::m_ownResource, resource);
    }
    constexpr PropertyRow Accepts(const char* const* types) const { return With(&PropertyRow::m_resourceTypes, types); }
    constexpr PropertyRow Widget(int32_t kind) const { return With(&PropertyRow::m_widget, kind); }
    constexpr PropertyRow Kind(PropertyRowKind kind) const { return With(&PropertyRow::m_kind, kind); }
    constexpr PropertyRow ReadOnly() const { return With(&PropertyRow::m_readOnly, true); }
    template <size_t N>
    constexpr PropertyRow Choices(const PropertyChoice (&choices)[N]) const
    {
        PropertyRow row = With(&PropertyRow::m_choices, &choices[0]);
        row.m_numChoices = N;
        return row;
    }
    // The same, each entry's value text its value written out.
    template <size_t N>
    constexpr PropertyRow NumberedChoices(const PropertyChoice (&choices)[N]) const
    {
        return Choices(choices).With(&PropertyRow::m_numberedChoices, true);
    }

    // What the row registers: 'I', 'U' (float), 'S', 'R'; 0 when nothing
    // says.
    constexpr char Registers() const
    {
        if (m_kind == kRowText || m_kind == kRowResource || m_kind == kRowInt) return char(m_kind);
        if (m_kind == kRowFloat) return 'U';
        if (m_ownResource) return 'R';
        if (m_field || m_flag || m_switch || m_ownInt) return 'I';
        if (m_envelope || m_channels || m_floatField || m_ownFloat || m_ownChannels) return 'U';
        return 0;
    }
    constexpr bool DrivesNode() const
    {
        return m_envelope || m_channels || m_field || m_flag || m_switch || m_floatField;
    }

private:
    template <class M, class V>
    constexpr PropertyRow With(M PropertyRow::*member, V value) const
    {
        PropertyRow row = *this;
        row.*member = value;
        return row;
    }
};

// The name of the property that drives the envelope; null when no row does.
template <class Runtime, class Owner, class Resource, size_t K>
constexpr const char* NameDriving(const PropertyRow<Runtime, Owner, Resource> (&rows)[K], Envelope Runtime::*envelope)
{
    for (const PropertyRow<Runtime, Owner, Resource>& row : rows)
        if (row.m_envelope == envelope) return row.m_name;
    return nullptr;
}

} // namespace Tessarine::Scenegraph
