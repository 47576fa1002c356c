#pragma once
// "Noise": the animated cell noise of the run-time NoisePostProcess, its
// mode ("Points", "Lines", "Time Filtered Points"), white dots and
// cross-fade switches.

#include "fwd/postfx/NoisePostProcess.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

class FwdNoisePostProcess : public FwdBasePostProcessNode {
public:
    FwdNoisePostProcess();
    ~FwdNoisePostProcess() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // "Attack" and "Decay" are enabled only in the time-filtered mode.
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::NoisePostProcess& GetPostProcess() { return m_node; }

private:
    Fwd::NoisePostProcess m_node;
};

} // namespace Tessarine::FwdFX
