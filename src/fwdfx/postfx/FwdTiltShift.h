#pragma once
// "Tilt Shift": the document side of the gradient-driven blur. The blend
// settings are the base's; "Apply To Opaque Objects Only" stays in the
// document (the effect always runs on the resolved image).

#include "fwd/postfx/TiltShiftPostProcess.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

// A document-side class for values it keeps itself, an apply step of its own.
class FwdTiltShift : public FwdBasePostProcessNode {
public:
    FwdTiltShift();
    ~FwdTiltShift() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::TiltShiftPostProcess& GetPostProcess() { return m_node; }

private:
    FXBase::Resource* m_spriteTexture = nullptr;
    Fwd::TiltShiftPostProcess m_node;
};

} // namespace Tessarine::FwdFX
