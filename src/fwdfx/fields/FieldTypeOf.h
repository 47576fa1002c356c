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
// no "Shader", a struct of its own values alone.

#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>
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

} // namespace Tessarine::FwdFX
