#pragma once
// "Distortion": the row wobble, pixel noise, tearing wave, frame roll and
// jumps of the run-time DistortPostProcess.

#include "fwd/postfx/DistortPostProcess.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

class FwdDistortion : public FwdBasePostProcessNode {
public:
    FwdDistortion();
    ~FwdDistortion() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::DistortPostProcess& GetPostProcess() { return m_node; }

private:
    Fwd::DistortPostProcess m_node;
};

} // namespace Tessarine::FwdFX
