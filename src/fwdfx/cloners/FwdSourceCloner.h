#pragma once
// What the node types of the source cloners share ("Clone To Mesh", "Clone
// To Particles", "Clone To Spline", "Clone To Transform Array"): the
// cloning colour, the spawn-mode, colour and shader rows, and the shader's
// effect pushed into the run-time cloner. Each type lists the shared rows
// among its own in its own order and names its own defaults.

#include "fwd/cloners/SourceClonerDeclaration.h"
#include "fwd/cloners/SourceClonerNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/cloners/FwdClonerBaseNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdSourceCloner : public FwdBaseNode {
public:
    explicit FwdSourceCloner(const char* typeName);
    ~FwdSourceCloner() override;

protected:
    static constexpr const char* kAttributes = "Attributes";
    static constexpr const char* kColourClones = "Colour Clones";

    // The shared rows, for a type's table of Row.
    template <class Row>
    static constexpr Row SpawnModeRow(const char* defaultText)
    {
        return FamilyRow<Row>(Fwd::SourceClonerSpawnModeRow<typename RowNodeOf<Row>::Type>(defaultText));
    }
    template <class Row>
    static constexpr Row ColourClonesRow(const char* defaultText)
    {
        return FamilyRow<Row>(Fwd::SourceClonerColourClonesRow<typename RowNodeOf<Row>::Type>(defaultText));
    }
    template <class Row>
    static constexpr Row ShaderRow()
    {
        return ClonerShaderRow<Row>(kAttributes);
    }
    // The shader resource's effect (none: the class effect at the next
    // render).
    static void ApplyShader(Fwd::SourceClonerNode& node, FXBase::Resource* shader);
    // The current value of an integer property of "Attributes" (0 when
    // missing): the bound fields are refreshed only when properties are
    // evaluated.
    int32_t AttributeValue(const char* name);
};

// A source cloner type declared by its catalogue row and rows (see
// NodeTypeOf), the node named after the type; Owned keeps the "Shader"
// (ClonerShaderValues, or a class of it with the type's own kept values).
// The apply step hands the shader's effect to the run-time cloner the
// values go to (ApplySource, which a type with more to push calls first).
// A type declared beside its run-time class (DeclaredNodeType) gives its
// rows as kClonerRows (fwd/cloners/SourceClonerDeclaration.h), its
// "Shader" kept here.
template <class Self, class Runtime, class Owned = ClonerShaderValues>
class SourceClonerTypeOf : public ClonerTypeOf<Self, Runtime, Owned, FwdSourceCloner> {
public:
    using Row = FXBase::PropertyRow<Runtime, Owned>;
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;

    SourceClonerTypeOf()
    {
        if constexpr (requires { Self::kClonerRows; }) this->DeclareRows(kKeptRows<Self>.m_rows);
    }

    void ApplyProperties(FXBase::RuntimeNode* target) override { ApplySource(target); }

protected:
    Runtime& ApplySource(FXBase::RuntimeNode* target)
    {
        FwdSourceCloner::ApplyProperties(target);
        Runtime& node = FXBase::ApplyTargetOf<Runtime>(target, this->m_node);
        this->ApplyShader(node, this->m_shader);
        return node;
    }

private:
    template <class S>
    static constexpr auto kKeptRows = KeepClonerShader<Runtime, Owned>(S::kClonerRows);
};

} // namespace Tessarine::FwdFX
