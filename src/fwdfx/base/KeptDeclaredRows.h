#pragma once
// A declaration's rows (scenegraph/NodeTypeDeclaration.h: rows with no
// values of the type's own) as the rows of a family that keeps some of the
// values itself: a row the family keeps (a shared "Shader" resource, a
// colour its apply step copies) is written in the declaration where the
// type lists it, as a text, integer, float or resource row kept by the
// table, and the family's Keep replaces it with its own row keeping the
// value in the family's member; every other row stays as declared. The
// family declares the table this gives (its m_rows) instead of the
// declaration's own.

#include "fxbase/effect/PropertyRows.h"
#include "scenegraph/PropertyRow.h"

#include <cstddef>

namespace Tessarine::FwdFX {

template <class Runtime, class Owned, size_t K>
struct KeptRowTable {
    FXBase::PropertyRow<Runtime, Owned> m_rows[K];
};

// The run-time class a family's row type names.
template <class Row>
struct RowNodeOf;
template <class Runtime, class Owner, class Resource>
struct RowNodeOf<Scenegraph::PropertyRow<Runtime, Owner, Resource>> {
    using Type = Runtime;
};

// A declared row as a row of the family's type (Row: its
// FXBase::PropertyRow over the same run-time class), every fact as declared.
template <class Row>
constexpr Row FamilyRow(const Scenegraph::PropertyRow<typename RowNodeOf<Row>::Type>& d)
{
    Row row{d.m_group, d.m_name, d.m_defaultText};
    row.m_envelope = d.m_envelope;
    row.m_field = d.m_field;
    row.m_choices = d.m_choices;
    row.m_numChoices = d.m_numChoices;
    row.m_kind = d.m_kind;
    row.m_readOnly = d.m_readOnly;
    row.m_channels = d.m_channels;
    row.m_flag = d.m_flag;
    row.m_switch = d.m_switch;
    row.m_floatField = d.m_floatField;
    row.m_resourceTypes = d.m_resourceTypes;
    row.m_widget = d.m_widget;
    row.m_numberedChoices = d.m_numberedChoices;
    row.m_parameter = d.m_parameter;
    return row;
}

// keep(declared, row): true when it wrote the family's row for the declared
// one into row.
template <class Runtime, class Owned, size_t K, class Keep>
constexpr KeptRowTable<Runtime, Owned, K> KeepDeclaredRows(const Scenegraph::PropertyRow<Runtime> (&declared)[K],
                                                           Keep keep)
{
    KeptRowTable<Runtime, Owned, K> table{};
    for (size_t i = 0; i < K; ++i) {
        FXBase::PropertyRow<Runtime, Owned>& row = table.m_rows[i];
        if (!keep(declared[i], row)) row = FamilyRow<FXBase::PropertyRow<Runtime, Owned>>(declared[i]);
    }
    return table;
}

} // namespace Tessarine::FwdFX
