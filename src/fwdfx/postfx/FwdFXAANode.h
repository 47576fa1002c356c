#pragma once
// "FXAA": the document side of FXAA anti-aliasing: "Shader" (a custom
// effect, else the node's own) and "Active". No blend properties: the
// effect's result replaces the layer's image.

#include "fwd/postfx/FXAANode.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

class FwdFXAANode : public FwdBasePostProcessNode {
public:
    FwdFXAANode();
    ~FwdFXAANode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::FXAANode& GetPostProcess() { return m_node; }

private:
    Fwd::FXAANode m_node;
};

} // namespace Tessarine::FwdFX
