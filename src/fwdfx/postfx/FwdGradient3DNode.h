#pragma once
// "Gradient 3D": the document side of the 3D gradient. The transform
// properties are the base's; mode, apply and blend modes, camera relative
// and the ranges drive the embedded run-time node, and the two colours are
// copied into it every frame.

#include "fwd/postfx/Gradient3DPostProcessNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdGradient3DNode : public FwdBaseNode {
public:
    FwdGradient3DNode();
    ~FwdGradient3DNode() override;

    void Update(FXBase::UpdateContext& context) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Gradient 3D"; }

    Fwd::Gradient3DPostProcessNode& GetGradientNode() { return m_node; }

private:
    FXBase::Resource* m_shaderResource = nullptr;
    float m_colour0[4] = {0, 0, 0, 1};
    float m_colour1[4] = {1, 1, 1, 1};
    Fwd::Gradient3DPostProcessNode m_node;
};

} // namespace Tessarine::FwdFX
