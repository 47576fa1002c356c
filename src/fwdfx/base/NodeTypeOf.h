#pragma once
// A node type whose behaviour is its tables, declared once. The class
// (Self) gives its catalogue row's class GUID (kClassId), its run-time
// class and its property rows (kRows, and kMoreRows for a second, shared
// table); NodeTypeOf supplies the rest of the skeleton: the base built with
// the type's name, the run-time node embedded, bound and named, the rows
// declared on it (the base's apply step binds and copies them into the
// given run-time node when it is of the class, else into the own one), the
// teardown and GetTypeName. The name is the catalogue row's (its
// description where the family names its types so, kNamedByDescription)
// unless the class gives its own (kTypeName), and the new node's name is the type's
// unless it gives one (kNodeName); which nodes take it at construction is
// the type's kNaming (none by default). Values the type keeps for its own steps
// (the rows' Keeps members) live in Owned, a base built before the rows are
// declared; properties of its own that come before the rows it registers
// in a static DeclareFirst(Base&, Owned&). A type adds only the code that
// is its own; a type with none is declared beside its run-time class
// instead, and DeclaredNodeType makes it from the declaration.

#include "fwdfx/NodeTypeTable.h"
#include "fxbase/effect/PropertyRows.h"
#include "scenegraph/NodeTypeDeclaration.h"

#include <cstddef>
#include <functional>
#include <type_traits>

namespace Tessarine::FwdFX {

using Scenegraph::NodeTypeNaming;

// The catalogue row of the class GUID (compared exactly); null when no row has it.
const NodeTypeRow* FindNodeTypeRow(const char* classId);

template <class Self, class Base, class Runtime, class Owned = FXBase::NoOwner>
class NodeTypeOf : public Base, public Owned {
public:
    // extra: what the base takes after the name (a family's own facts).
    template <class... Extra>
    explicit NodeTypeOf(Extra... extra) : Base(NodeName(), extra...)
    {
        this->BindSceneNode(&m_node);
        if constexpr (Naming() != NodeTypeNaming::kNone) this->SetName(NodeName());
        if constexpr (Naming() == NodeTypeNaming::kBoth) m_node.SetName(NodeName());
        if constexpr (requires(Base& type, Owned& values) { Self::DeclareFirst(type, values); })
            Self::DeclareFirst(*this, *this);
        if constexpr (requires { Self::kRows; }) m_rowValues = &DeclareRows(Self::kRows).Values();
        if constexpr (requires { Self::kMoreRows; }) DeclareRows(Self::kMoreRows);
    }
    ~NodeTypeOf() override { this->BindSceneNode(nullptr); }
    NodeTypeOf(const NodeTypeOf&) = delete;
    NodeTypeOf& operator=(const NodeTypeOf&) = delete;

    const char* GetTypeName() const override { return TypeName(); }
    bool IsSourceAvailable() const override
    {
        if constexpr (requires { Self::kSourceAvailable; }) return std::invoke(Self::kSourceAvailable, m_node);
        else return Base::IsSourceAvailable();
    }

    static const char* TypeName()
    {
        if constexpr (requires { Self::kTypeName; }) {
            return Self::kTypeName;
        } else {
            static const NodeTypeRow* const row = FindNodeTypeRow(Self::kClassId);
            if constexpr (requires { Self::kNamedByDescription; })
                if (row && Self::kNamedByDescription) return row->m_description;
            return row ? row->m_name : Self::kClassId;
        }
    }
    // The kind a given run-time node must be to take the values (the run-time
    // class's own unless the type gives one, kApplyTypeId).
    static constexpr uint32_t ApplyTypeId()
    {
        if constexpr (requires { Self::kApplyTypeId; }) return Self::kApplyTypeId;
        else return Runtime::kTypeId;
    }
    static constexpr NodeTypeNaming Naming()
    {
        if constexpr (requires { Self::kNaming; }) return Self::kNaming;
        else return NodeTypeNaming::kNone;
    }
    static const char* NodeName()
    {
        if constexpr (requires { Self::kNodeName; }) return Self::kNodeName;
        else return TypeName();
    }

protected:
    // Rows name the run-time class or a base of it (a family whose types
    // drive any run-time node of the base's kind, not only their own). They
    // keep values in the type's Owned members, or keep none (a
    // declaration's rows on a type that keeps values for rows of its own).
    template <class RowNode, class RowOwner, size_t K>
    FXBase::PropertyRowsOf<RowNode, RowOwner>& DeclareRows(const FXBase::PropertyRow<RowNode, RowOwner> (&rows)[K])
        requires(std::is_same_v<RowOwner, Owned> || std::is_same_v<RowOwner, FXBase::NoOwner>)
    {
        static_assert(std::is_base_of_v<RowNode, Runtime>, "rows name the run-time class or a base of it");
        RowNode* own = &m_node;
        RowOwner* owner = nullptr;
        if constexpr (std::is_same_v<RowOwner, Owned>) owner = static_cast<Owned*>(this);
        return FXBase::KeepRowTable<RowNode, RowOwner>(*this, rows, K, own, owner, ApplyTypeId());
    }

    // The values the kRows table keeps (the texts of its text rows, for a
    // type whose own step reads one).
    const FXBase::PropertyRowValues& RowValues() const { return *m_rowValues; }

    Runtime m_node;

private:
    const FXBase::PropertyRowValues* m_rowValues = nullptr;
};

} // namespace Tessarine::FwdFX
