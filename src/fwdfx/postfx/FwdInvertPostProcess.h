#pragma once
// "Invert": the layer's image replaced by its complement, mixed back by the
// common blend. Its one own property is "Active"; it has no "Shader": the
// run-time node always draws with its built-in effect.

#include "fwd/postfx/InvertPostProcess.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

class FwdInvertPostProcess : public FwdBasePostProcessNode {
public:
    FwdInvertPostProcess();
    ~FwdInvertPostProcess() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::InvertPostProcess& GetPostProcess() { return m_node; }

private:
    Fwd::InvertPostProcess m_node;
};

} // namespace Tessarine::FwdFX
