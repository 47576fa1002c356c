#pragma once
// "Gradient 2D": the document side of the transformable gradient. The
// transform properties are the base's; the shape, colours, ranges, ramp
// transition and distortion drive the embedded run-time node, and the two
// colours are copied into it every frame.

#include "fwd/postfx/Gradient2DNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdGradient2DNode : public FwdBaseNode {
public:
    FwdGradient2DNode();
    ~FwdGradient2DNode() override;

    void Update(FXBase::UpdateContext& context) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Gradient 2D"; }

    Fwd::Gradient2DNode& GetGradientNode() { return m_node; }

private:
    FXBase::Resource* m_shaderResource = nullptr;
    float m_colour0[4] = {0, 0, 0, 1};
    float m_colour1[4] = {1, 1, 1, 1};
    Fwd::Gradient2DNode m_node;
};

} // namespace Tessarine::FwdFX
