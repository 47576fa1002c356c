#pragma once
// A field node type declared by its tables (see NodeTypeOf): the new node
// and its run-time node take the type's name (unless the type gives its own
// kNaming), and the family's apply step, after the rows, hands over what
// the types keep alike:
//  - the document's "Shader" (the Keeps row on FieldShaderOwner::m_shader,
//    when Owned is one) replaces the run-time node's effect: into the
//    type's kShaderSlot (m_shaderInUse unless it names another), or through
//    its static HandShader(Runtime&, Fwd::BaseShader*) where the run-time
//    node takes it by a call;
//  - the "Colour" kept as four floats (Owned a FieldColourOwner) is copied
//    into the run-time node's m_colour;
//  - what is the type's own goes through its ApplyOwn(Runtime&) const (a
//    public member: a step the template cannot see is not called), given
//    the node the values went to.
// Owned holds the values the type keeps for those steps: FieldShaderOwner,
// a struct deriving from it or from FieldColourOwner, or, for a type with
// no "Shader", a struct of its own values alone. A type declared beside its
// run-time class (DeclaredNodeType) gives its rows as kFieldRows
// (fwd/fields/FieldNodeTypeDeclaration.h) and is made with one of the
// layers below.

#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/KeptDeclaredRows.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>
#include <string_view>
#include <type_traits>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

struct FieldShaderOwner {
    FXBase::Resource* m_shader = nullptr;
};

// The shader and the colour an emitter draws with (named apart from the
// node's own editor colour).
struct FieldColourOwner : FieldShaderOwner {
    float m_fieldColour[4] = {1, 1, 1, 1};
};

template <class Self, class Base, class Runtime, class Owned = FieldShaderOwner>
class FieldTypeOf : public NodeTypeOf<Self, Base, Runtime, Owned> {
public:
    using Row = FXBase::PropertyRow<Runtime, Owned>;
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kBoth;
    // The "Shader" row every such type ends its group with (R: a row of a
    // base of the run-time class, for a table several types share).
    template <class R = Row>
    static constexpr R ShaderRow(const char* group)
    {
        return R{group, "Shader", "0"}.Keeps(&Owned::m_shader).Accepts(kShaderResourceTypes);
    }
    // The emitters' "Colour" row (white, a colour widget).
    static constexpr Row ColourRow(const char* group)
    {
        return Row{group, "Colour", "1,1,1,1"}
                .Keeps(&Owned::m_fieldColour)
                .Widget(FXBase::PropertyRequest::WIDGET_COLOUR);
    }

private:
    // The rows of a type declared beside its run-time class (its
    // kFieldRows, over the run-time class or a base of it that several
    // types share), its "Shader" and "Colour" kept in the family's members.
    template <class RowNode, size_t K>
    static constexpr auto KeepFieldRows(const Scenegraph::PropertyRow<RowNode> (&rows)[K])
    {
        using KeptRow = FXBase::PropertyRow<RowNode, Owned>;
        return KeepDeclaredRows<RowNode, Owned>(rows, [](const Scenegraph::PropertyRow<RowNode>& d, KeptRow& row) {
            const std::string_view name = d.m_name;
            if (d.m_kind == FXBase::kRowResource && name == "Shader") {
                row = ShaderRow<KeptRow>(d.m_group);
                return true;
            }
            if constexpr (std::is_base_of_v<FieldColourOwner, Owned> && std::is_same_v<RowNode, Runtime>)
                if (d.m_kind == FXBase::kRowFloat && name == "Colour") {
                    row = ColourRow(d.m_group);
                    return true;
                }
            return false;
        });
    }
    template <class S>
    static constexpr auto kKeptRows = KeepFieldRows(S::kFieldRows);

public:
    // The node-graph colour is the type's kNodeColour where it gives one.
    FieldTypeOf()
    {
        if constexpr (requires { Self::kNodeColour; }) this->SetColour(Self::kNodeColour);
        if constexpr (requires { Self::kFieldRows; }) this->DeclareRows(kKeptRows<Self>.m_rows);
    }

    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        Base::ApplyProperties(target);
        Runtime& node = FXBase::ApplyTargetOf<Runtime>(target, this->m_node, this->ApplyTypeId());
        if constexpr (std::is_base_of_v<FieldShaderOwner, Owned>) {
            Fwd::BaseShader* shader = ShaderResource::GetShaderOf(this->m_shader);
            if constexpr (requires { Self::kShaderSlot; }) node.*(Self::kShaderSlot) = shader;
            else if constexpr (requires { Self::HandShader(node, shader); }) Self::HandShader(node, shader);
            else node.m_shaderInUse = shader;
        }
        if constexpr (std::is_base_of_v<FieldColourOwner, Owned>)
            std::copy(std::begin(this->m_fieldColour), std::end(this->m_fieldColour), node.m_colour);
        if constexpr (requires(const Self& self) { self.ApplyOwn(node); })
            static_cast<const Self&>(*this).ApplyOwn(node);
    }
};

// The layers of the field types declared beside their run-time classes: an
// affector (a node), an emitter (a node keeping its "Colour") and a post
// affector standing as a modifier.
template <class Self, class Runtime>
class FieldAffectorTypeOf : public FieldTypeOf<Self, FwdBaseNode, Runtime> {
public:
    Runtime& GetAffector() { return this->m_node; }
};
template <class Self, class Runtime>
class FieldEmitterTypeOf : public FieldTypeOf<Self, FwdBaseNode, Runtime, FieldColourOwner> {
public:
    Runtime& GetEmitterNode() { return this->m_node; }
};
template <class Self, class Runtime>
class FieldModifierTypeOf : public FieldTypeOf<Self, FwdBaseModifier, Runtime> {
public:
    Runtime& GetFieldNode() { return this->m_node; }
};

} // namespace Tessarine::FwdFX
