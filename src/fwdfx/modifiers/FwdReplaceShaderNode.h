#pragma once
// "Replace Uber Shader" (shown as "Replace Shader"): hands the compiled
// shader of its "Shader" resource to the shader slot of the node it is
// attached to, through a run-time shader resource modifier; renewed every
// frame, so clearing the resource clears the slot on the next frame. No
// "Current Value". Declared by its catalogue row and rows (NodeTypeOf).

#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fxbase/effect/PropertyRows.h"
#include "scenegraph/modifiers/ShaderResourceModifierNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// The shader the type hands over itself.
struct ReplaceShaderValue {
    FXBase::Resource* m_shader = nullptr;
};

// A document-side class for an update step of its own, values it keeps itself.
class FwdReplaceShaderNode : public NodeTypeOf<FwdReplaceShaderNode, FwdBaseModifier,
                                               Scenegraph::ShaderResourceModifierNode, ReplaceShaderValue> {
public:
    using Row = FXBase::PropertyRow<Scenegraph::ShaderResourceModifierNode, ReplaceShaderValue>;
    static constexpr const char* kClassId = "E8CDFBDD-0804-4FDD-8F04-BA5A0ACA804F";
    static constexpr const char* kTypeName = "Replace Shader";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    // The accepted resource kind is known only at run time, so the row is
    // defined beside the type's code.
    static const Row kRows[1];

    void Update(FXBase::UpdateContext& context) override;

    Scenegraph::ShaderResourceModifierNode& GetModifierNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
