#pragma once
// "RGB Distortion": the per-channel row wobble of the run-time
// RGBDistortPostProcess.

#include "fwd/postfx/RGBDistortPostProcess.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

class FwdRGBDistortion : public FwdBasePostProcessNode {
public:
    FwdRGBDistortion();
    ~FwdRGBDistortion() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::RGBDistortPostProcess& GetPostProcess() { return m_node; }

private:
    Fwd::RGBDistortPostProcess m_node;
};

} // namespace Tessarine::FwdFX
