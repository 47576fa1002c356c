#pragma once
// "Line Renderer": the document side of the line renderer. Its transform
// properties are the base's; colour, blend mode, thickness, falloff, smoke
// and reflection settings drive the embedded run-time node.

#include "fwd/raytrace/LineRenderNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdLineRenderNode : public FwdBaseNode {
public:
    FwdLineRenderNode();
    ~FwdLineRenderNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Line Renderer"; }

    Fwd::LineRenderNode& GetLineNode() { return m_node; }

private:
    FXBase::Resource* m_shaderResource = nullptr;
    float m_colour[4] = {1, 1, 1, 1};
    Fwd::LineRenderNode m_node;
};

} // namespace Tessarine::FwdFX
