#pragma once
// A run-time node's animated parameters declared once, a row per
// parameter: the envelope member, the envelope's name, its default, the
// range and shaping of the value its effect receives and the effect
// variable (by semantic) it feeds. The node's constructor names and
// evaluates its envelopes from the table (DeclareParameters), GetEnvelopes
// lists them in row order (ListParameters) and the effect set-up sends
// them (Fwd::FeedParameters). The node-type rows that drive a parameter
// name its row and take their name and default from it
// (FXBase::PropertyRow::Of).
//
// A row whose name is null stands for an envelope declared elsewhere: one
// a base class declares and lists (Inherited: the table only says which
// variable of this node's effect it feeds), or one of a block of envelopes
// several classes share, which the node lists in its own order (Listed).
// A block the node keeps as one member (a material's envelopes, an array
// the node walks by index) is listed whole at its row (ListedBlock).
//
// A node whose envelopes are its base's followed by its table's derives
// through WithParameters rather than writing GetEnvelopes: the node names
// its table once, beside the table (ParametersOf), and the layer lists it.
//
// Tables are listed by class (ListParameterTable), so that one check can
// walk every table: each fed variable must exist in the node's effect.

#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace Tessarine::Scenegraph {

// A value that is not a number (a stored "nan", a modifier dividing by
// zero) would turn every pixel into one; it counts as 0 instead.
inline float FiniteOrZero(float value) { return std::isfinite(value) ? value : 0.0f; }

template <class N>
struct Parameter {
    Envelope N::*m_member = nullptr;
    const char* m_name = nullptr;  // the envelope's name; null: declared by a base class
    const char* m_default = "0";   // written as a property default is
    const char* m_feeds = nullptr; // the effect variable's semantic; null: the node reads it itself
    float m_min = -std::numeric_limits<float>::infinity();
    float m_max = std::numeric_limits<float>::infinity();
    float (*m_shape)(float) = nullptr; // applied before the range
    bool m_angle = false;
    bool m_lists = false; // listed by this node though declared elsewhere
    // Lists a block member's envelopes; their number. Set, the row has no
    // envelope member of its own.
    int32_t (*m_listBlock)(N& node, EnvelopeList& out) = nullptr;

    constexpr Parameter Feeds(const char* semantic) const { return With(&Parameter::m_feeds, semantic); }
    constexpr Parameter Range(float lo, float hi) const
    {
        Parameter p = *this;
        p.m_min = lo;
        p.m_max = hi;
        return p;
    }
    constexpr Parameter AtLeast(float lo) const { return With(&Parameter::m_min, lo); }
    constexpr Parameter Shaped(float (*shape)(float)) const { return With(&Parameter::m_shape, shape); }
    constexpr Parameter Angle() const { return With(&Parameter::m_angle, true); }
    constexpr bool Declares() const { return m_name != nullptr; }
    constexpr bool Lists() const { return Declares() || m_lists; }

    float DefaultValue() const { return std::strtof(m_default, nullptr); }
    // What the effect receives for the envelope's value: shaped, then held
    // to the range (a value that is not a number stays one, as a clamp
    // leaves it).
    float EffectValue(float value) const
    {
        if (m_shape) value = m_shape(value);
        return value < m_min ? m_min : (m_max < value ? m_max : value);
    }

private:
    template <class M, class V>
    constexpr Parameter With(M Parameter::*member, V value) const
    {
        Parameter p = *this;
        p.*member = value;
        return p;
    }
};

// A row feeding an envelope of a base class into this node's effect.
template <class N>
constexpr Parameter<N> Inherited(Envelope N::*member, const char* semantic)
{
    Parameter<N> p;
    p.m_member = member;
    p.m_feeds = semantic;
    return p;
}

// A row listing an envelope of a shared block in this node's order.
template <class N>
constexpr Parameter<N> Listed(Envelope N::*member)
{
    Parameter<N> p;
    p.m_member = member;
    p.m_lists = true;
    return p;
}

// A row listing, at its place in the table, the envelopes of a member that
// keeps a block of them: one with a GetEnvelopes (a material) or a
// ListEnvelopes of its own, an array of envelopes, listed in index order,
// or one envelope of a kind a row cannot name (a colour envelope). The
// block names and evaluates its envelopes itself.
template <class N, auto Member>
constexpr Parameter<N> ListedBlock()
{
    Parameter<N> p;
    p.m_listBlock = [](N& node, EnvelopeList& out) -> int32_t {
        auto& block = node.*Member;
        if constexpr (std::is_base_of_v<Envelope, std::remove_reference_t<decltype(block)>>) {
            out.PushBack(&block);
            return 1;
        } else if constexpr (requires { block.GetEnvelopes(out); }) {
            return block.GetEnvelopes(out);
        } else if constexpr (requires { block.ListEnvelopes(out); }) {
            return block.ListEnvelopes(out);
        } else {
            int32_t count = 0;
            for (Envelope& e : block) {
                out.PushBack(&e);
                ++count;
            }
            return count;
        }
    };
    return p;
}

// A base class's table as a derived class sees it: the same rows, their
// members taken as members of the derived class. The node-type rows of a
// derived class that drive envelopes its base declares point at it, as
// FXBase::PropertyRow::Of reads a table of the row's own run-time class.
// It names nothing and is listed nowhere: the base's table does both (a
// block row's lister is the base's own, so the view leaves it out).
template <class D, size_t K>
struct ParameterView {
    Parameter<D> m_rows[K];
};

template <class D, class B, size_t K>
constexpr ParameterView<D, K> ViewOf(const Parameter<B> (&table)[K])
{
    static_assert(std::is_base_of_v<B, D>, "a table is seen only from a class derived from its own");
    ParameterView<D, K> view{};
    for (size_t i = 0; i < K; ++i) {
        const Parameter<B>& p = table[i];
        view.m_rows[i] = Parameter<D>{p.m_member, p.m_name,  p.m_default, p.m_feeds, p.m_min,
                                      p.m_max,    p.m_shape, p.m_angle,   p.m_lists};
    }
    return view;
}

// Names and defaults the envelopes the table declares, as an envelope built
// with its name and default is.
template <class N, size_t K>
void NameParameters(N& node, const Parameter<N> (&table)[K])
{
    for (const Parameter<N>& p : table) {
        if (!p.Declares()) continue;
        Envelope& e = node.*p.m_member;
        e.SetName(p.m_name);
        e.SetDefaultValue(p.DefaultValue());
        e.SetAngleFlag(p.m_angle ? 1 : 0);
    }
}

// The same, then each of those envelopes evaluated at time 0.
template <class N, size_t K>
void DeclareParameters(N& node, const Parameter<N> (&table)[K])
{
    NameParameters(node, table);
    for (const Parameter<N>& p : table)
        if (p.Declares()) (node.*p.m_member).Evaluate(0.0f);
}

// Appends the envelopes the table lists, in row order; their number.
template <class N, size_t K, class List>
int32_t ListParameters(List& out, N& node, const Parameter<N> (&table)[K])
{
    int32_t count = 0;
    for (const Parameter<N>& p : table)
        if (p.m_listBlock) {
            // A block lists into an envelope list only; a list of another
            // kind (a check's own) with a block row is a mistake in the check.
            if constexpr (std::is_convertible_v<List&, EnvelopeList&>) count += p.m_listBlock(node, out);
            else std::abort();
        } else if (p.Lists()) {
            out.PushBack(&(node.*p.m_member));
            ++count;
        }
    return count;
}

// The layer between a node and its base that lists the node's envelopes:
// Listing's (the base's, or those of a class further down when the node
// leaves out what the classes between list), then the rows of the node's
// table in row order. The table is the one the node's class names, found
// by the class as the node's header declares it right after the table:
//     constexpr const auto& ParametersOf(const XxxNode*) { return kXxxNodeParameters; }
// A node that lists anything besides in its table's order (a material's
// envelopes, an array of them) gives it a ListedBlock row; one listing in
// an order of its own or on a condition keeps a GetEnvelopes of its own.
template <class Self, class Base, class Listing = Base>
class WithParameters : public Base {
    static_assert(std::is_base_of_v<Listing, Base> || std::is_same_v<Listing, Base>,
                  "the envelopes listed first are those of a class the node derives from");

public:
    // The class whose table the layer lists: a class derived from such a
    // node that lists nothing of its own through a layer finds another here.
    using ParameterLister = Self;

    using Base::Base;

    int32_t GetEnvelopes(EnvelopeList& out) override
    {
        const int32_t base = Listing::GetEnvelopes(out);
        return base + ListParameters(out, static_cast<Self&>(*this), ParametersOf(static_cast<const Self*>(nullptr)));
    }
};

// What a check can read of a table without its class.
struct ParameterFacts {
    std::string m_name; // empty for a row feeding a base class's envelope
    std::string m_default;
    std::string m_feeds;
};

struct ParameterTableListing {
    std::string m_class;
    std::string m_effect; // the embedded effect the node draws with; empty for none
    std::vector<ParameterFacts> m_rows;
    // The class lists its envelopes through WithParameters: the table's last.
    bool m_listsAfterBase = false;
    const void* m_table = nullptr;
    // Appends the envelopes the table lists of a node of the class or of a
    // class derived from it (a camera node type plays a subclass of the
    // camera whose table declares its envelopes); -1 (nothing appended) for
    // a node of an unrelated class. *exactly tells which of the two it was.
    int32_t (*m_listRows)(const void* table, BaseNode& node, EnvelopeList& out, bool* exactly) = nullptr;

    int32_t ListRows(BaseNode& node, EnvelopeList& out, bool* exactly = nullptr) const
    {
        return m_listRows ? m_listRows(m_table, node, out, exactly) : -1;
    }

    // Whether the other listing's class derives from this one's (so that a
    // check can read a base class's table against the effect of a class
    // derived from it without a node of either): the other throws a null
    // pointer to its class, this one's handler takes a pointer to its own.
    void (*m_throwClass)() = nullptr;
    bool (*m_catchesClass)(void (*thrower)()) = nullptr;

    bool IsBaseOf(const ParameterTableListing& other) const
    {
        return m_catchesClass && other.m_throwClass && m_catchesClass(other.m_throwClass);
    }
};

inline std::vector<ParameterTableListing>& ListedParameterTables()
{
    static std::vector<ParameterTableListing> tables;
    return tables;
}

// Lists a class's table, with the embedded effect the class draws with
// (its kEffectName), for the checks that walk every table; true, so that a
// source can list its table in a static initialiser.
// Gives the listing the means to tell whether another listing's class
// derives from its own (ParameterTableListing::IsBaseOf).
template <class N>
void IdentifyListedClass(ParameterTableListing& listing)
{
    listing.m_throwClass = [] { throw static_cast<N*>(nullptr); };
    listing.m_catchesClass = [](void (*thrower)()) {
        try {
            thrower();
        } catch (N*) {
            return true;
        } catch (...) {
            return false;
        }
        return false;
    };
}

template <class N, size_t K>
bool ListParameterTable(const char* className, const Parameter<N> (&table)[K])
{
    ParameterTableListing listing{className, "", {}};
    if constexpr (requires { N::kEffectName; }) listing.m_effect = N::kEffectName;
    if constexpr (requires { typename N::ParameterLister; })
        listing.m_listsAfterBase = std::is_same_v<typename N::ParameterLister, N>;
    if constexpr (std::is_base_of_v<BaseNode, N>) {
        listing.m_table = &table;
        listing.m_listRows = [](const void* rows, BaseNode& node, EnvelopeList& out, bool* exactly) -> int32_t {
            N* own = dynamic_cast<N*>(&node);
            if (!own) return -1;
            if (exactly) *exactly = typeid(node) == typeid(N);
            return ListParameters(out, *own, *static_cast<const Parameter<N>(*)[K]>(rows));
        };
    }
    IdentifyListedClass<N>(listing);
    for (const Parameter<N>& p : table)
        listing.m_rows.push_back(
                {p.m_name ? p.m_name : "", p.Declares() ? p.m_default : "", p.m_feeds ? p.m_feeds : ""});
    ListedParameterTables().push_back(std::move(listing));
    return true;
}

// Lists a class that draws with an effect of its own (its kEffectName) but
// keeps no table, its envelopes being a base class's: the checks then read
// the base's table against this class's effect.
template <class N>
bool ListParameterEffect(const char* className)
{
    ParameterTableListing listing{className, N::kEffectName, {}};
    IdentifyListedClass<N>(listing);
    ListedParameterTables().push_back(std::move(listing));
    return true;
}

} // namespace Tessarine::Scenegraph
