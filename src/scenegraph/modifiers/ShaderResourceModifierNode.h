#pragma once
// Hands one shader to the shader slots it is applied to.

#include "scenegraph/modifiers/BaseResourceModifierNode.h"

namespace Tessarine::Scenegraph {

class ShaderResourceModifierNode : public BaseResourceModifierNode {
public:
    ShaderResourceModifierNode() = default;
    ~ShaderResourceModifierNode() override = default;

    void ApplyToResource(ExposedResource* target, RenderContext* context) override;

    void* m_shader = nullptr; // set by the document node every frame
};

} // namespace Tessarine::Scenegraph
