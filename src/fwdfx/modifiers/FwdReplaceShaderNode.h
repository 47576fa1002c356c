#pragma once
// "Replace Uber Shader" (shown as "Replace Shader"): hands the compiled
// shader of its "Shader" resource to the shader slot of the node it is
// attached to, through a run-time shader resource modifier; renewed every
// frame, so clearing the resource clears the slot on the next frame. No
// "Current Value".

#include "fwdfx/base/FwdBaseModifier.h"
#include "scenegraph/modifiers/ShaderResourceModifierNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdReplaceShaderNode : public FwdBaseModifier {
public:
    FwdReplaceShaderNode();
    ~FwdReplaceShaderNode() override;

    void Update(FXBase::UpdateContext& context) override;
    const char* GetTypeName() const override { return "Replace Shader"; }

    Scenegraph::ShaderResourceModifierNode& GetModifierNode() { return m_node; }

private:
    Scenegraph::ShaderResourceModifierNode m_node;
    FXBase::Resource* m_shader = nullptr;
};

} // namespace Tessarine::FwdFX
