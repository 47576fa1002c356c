#pragma once
// The base of the post-effect node types of the video-processing shape:
// a document node that embeds one run-time post-process node (a member of
// the derived type, bound with BindSceneNode) and turns its properties into
// that node's envelopes and fields. The blend properties and their push
// are FwdBaseVideoProcessingNode's (constructed without the video flag);
// this base adds what every post-effect type shares: its name and type
// name, the node-graph category 7, the "Active" property bound to the
// run-time "Active" envelope, the "Shader" property handed over as the
// run-time node's custom effect, and the rule that a type writes its own
// values only into a run-time node of its own class. PostFxTypeOf declares
// a type of this shape by its tables; ShadedTypeOf declares the post-effect
// types of the modifier and plain-node shapes, which share only the hand-over
// of their "Shader".

#include "fwd/postfx/PostFxShape.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/KeptDeclaredRows.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/video/FwdBaseVideoProcessingNode.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <cstdint>
#include <string_view>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::Fwd {
class BasePostProcessNode;
}

namespace Tessarine::FwdFX {

using Fwd::PostFxShape;

class FwdBasePostProcessNode : public FwdBaseVideoProcessingNode {
public:
    static constexpr int32_t kGraphCategory = Fwd::kPostEffectGraphCategory;

    // The display name becomes the node's name and its type name.
    FwdBasePostProcessNode(const char* displayName, bool blend, bool channels);
    // The same with the shape's blend flags; "Active", and "Shader" where it
    // comes first, are added at once.
    FwdBasePostProcessNode(const char* displayName, PostFxShape shape);
    ~FwdBasePostProcessNode() override;

    const char* GetTypeName() const override { return m_typeName; }

protected:
    // "Attributes"/"Active", default "1".
    void AddActiveProperty();
    // "Attributes"/"Shader", a shader resource, default "0" (none).
    void AddShaderProperty();
    // "Active" bound to the node's "Active" envelope.
    void BindActive(Fwd::BasePostProcessNode& node);
    // The node's custom effect: the "Shader" resource's effect, else none
    // (the node then draws with its class's own effect).
    void HandOverShader(Fwd::BasePostProcessNode& node) const;
    // A type whose colour blend mode defaults to another mode: the member
    // and the "Blend Mode (RGB)" property take it. Without the property (a
    // type built without the blend flag) a record names the type's source
    // file; the member keeps the mode all the same.
    void SetDefaultColourBlendMode(int32_t mode, const char* sourceFile);

    // The node the type's own values go to: the given target when it is a
    // run-time node of the type's class, else the embedded one.
    template <class Runtime> static Runtime& OwnTarget(FXBase::RuntimeNode* target, Runtime& own)
    {
        return FXBase::ApplyTargetOf<Runtime>(target, own);
    }

    FXBase::Resource* m_shaderResource = nullptr;

private:
    const char* m_typeName;
    FXBase::PropertyRowsOf<Fwd::BasePostProcessNode, FwdBasePostProcessNode>* m_activeRows = nullptr;
};

// A post-effect node type declared by its tables (see NodeTypeOf): the
// shared properties where its kShape puts them (PostFxShape's defaults
// without one), the colour blend mode its kColourBlendMode names and the
// graph category its kGraphShape names (kGraphCategory without); the apply
// step binds "Active" and hands over the "Shader" where the type has them.
// A post effect declared beside its run-time class is this layer made from
// its declaration (DeclaredNodeType).
template <class Self, class Runtime, class Owned = FXBase::NoOwner>
class PostFxTypeOf : public NodeTypeOf<Self, FwdBasePostProcessNode, Runtime, Owned> {
    using Type = NodeTypeOf<Self, FwdBasePostProcessNode, Runtime, Owned>;

public:
    PostFxTypeOf() : Type(Shape())
    {
        if constexpr (Shape().m_shader && !Shape().m_shaderFirst && !Shape().m_shaderLeads) this->AddShaderProperty();
        if constexpr (requires { Self::kColourBlendMode; })
            this->SetDefaultColourBlendMode(Self::kColourBlendMode, Self::kIdentity.m_className);
        if constexpr (requires { Self::kGraphShape; }) this->SetNodeShape(Self::kGraphShape);
    }

    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        FwdBasePostProcessNode::ApplyProperties(target);
        Runtime& node = FXBase::ApplyTargetOf<Runtime>(target, this->m_node, this->ApplyTypeId());
        if constexpr (Shape().m_active) this->BindActive(node);
        if constexpr (Shape().m_shader) this->HandOverShader(node);
    }
    Runtime& GetPostProcess() { return this->m_node; }

    static constexpr PostFxShape Shape()
    {
        if constexpr (requires { Self::kShape; }) return Self::kShape;
        else return PostFxShape{};
    }
};

// The shader a post-effect type of the modifier (or plain node) shape hands
// to its run-time node; a type with more values of its own derives its
// Owned from it.
struct PostFxShaderValue {
    FXBase::Resource* m_shader = nullptr;
};

// A post-effect node type of the modifier (or plain node) shape declared by
// its tables (see NodeTypeOf): no blend properties, its own "Shader" row
// keeping Owned::m_shader. The apply step binds the rows, then hands the
// shader over as the run-time node's effect and runs the type's own
// ApplyOwn(node) where it has one. The class may give its graph category
// (kGraphShape) and, where any post-process node takes its values, the
// class the shader goes to (ShaderNode, else its run-time class).
template <class Self, class Base, class Runtime, class Owned = PostFxShaderValue>
class ShadedTypeOf : public NodeTypeOf<Self, Base, Runtime, Owned> {
public:
    ShadedTypeOf()
    {
        if constexpr (requires { Self::kGraphShape; }) this->SetNodeShape(Self::kGraphShape);
    }

    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        Base::ApplyProperties(target);
        auto& node =
                FXBase::ApplyTargetOf<typename ShaderNodeOf<Self>::Type>(target, this->m_node, this->ApplyTypeId());
        node.SetShader(ShaderResource::GetShaderOf(this->m_shader));
        if constexpr (requires(Self & self) { self.ApplyOwn(node); }) static_cast<Self&>(*this).ApplyOwn(node);
    }

private:
    template <class S>
    struct ShaderNodeOf {
        using Type = Runtime;
    };
    template <class S>
    requires requires { typename S::ShaderNode; }
    struct ShaderNodeOf<S> {
        using Type = typename S::ShaderNode;
    };
};

// The modifier-shape post effects declared beside their run-time class
// (DeclaredNodeType): a "Shader" first, the document node named after the
// type. A declaration that lists its "Shader" among its rows (a resource
// row, kShadedRows instead of kRows) has it where it lists it, its value
// kept in the family's member all the same.
template <class Self, class Runtime>
class ModifierPostFxTypeOf : public ShadedTypeOf<Self, FwdBaseModifier, Runtime> {
    using Row = FXBase::PropertyRow<Runtime, PostFxShaderValue>;
    static constexpr Row ShaderRow(const char* group)
    {
        return Row{group, "Shader", "0"}.Keeps(&PostFxShaderValue::m_shader).Accepts(kShaderResourceTypes);
    }
    template <class S>
    static constexpr auto kKeptRows = KeepDeclaredRows<Runtime, PostFxShaderValue>(
            S::kShadedRows, [](const Scenegraph::PropertyRow<Runtime>& d, Row& row) {
                if (d.m_kind != FXBase::kRowResource || std::string_view(d.m_name) != "Shader") return false;
                row = ShaderRow(d.m_group);
                return true;
            });

public:
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;

    ModifierPostFxTypeOf()
    {
        if constexpr (requires { Self::kShadedRows; }) this->DeclareRows(kKeptRows<Self>.m_rows);
    }

    // Its "Shader" first, then the declaration's rows.
    static void DeclareFirst(FwdBaseModifier& type,
                             PostFxShaderValue& values) requires(!requires { Self::kShadedRows; })
    {
        static constexpr Row kShaderRows[] = {ShaderRow("Attributes")};
        FXBase::KeepRowTable<Runtime, PostFxShaderValue>(type, kShaderRows, 1, nullptr, &values, 0u);
    }

    Runtime& GetPostProcess() { return this->m_node; }
};

} // namespace Tessarine::FwdFX
