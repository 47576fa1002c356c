#pragma once
// "3D Object Outline": the G-buffer outlines of the run-time
// OutlinePostProcessNode, with their colour, width, per-kind weights and
// thresholds. The type has no "Active" or blend properties: the effect
// does not use the common blend.

#include "fwd/postfx/OutlinePostProcessNode.h"
#include "fwdfx/base/FwdBaseModifier.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdOutlinePostProcess : public FwdBaseModifier {
public:
    FwdOutlinePostProcess();
    ~FwdOutlinePostProcess() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Outline"; }

    Fwd::OutlinePostProcessNode& GetPostProcess() { return m_node; }

private:
    Fwd::OutlinePostProcessNode m_node;
    FXBase::Resource* m_shaderResource = nullptr;
};

} // namespace Tessarine::FwdFX
