#pragma once
// "Mirror": the document side of the mirror and kaleidoscope effect. Its
// float properties drive the run-time envelopes of the same names; "Mode"
// and "Update Time Mode" are copied as plain values. An out-of-range or
// reset-state event also sets the kaleidoscope clock back to 0.

#include "fwd/postfx/MirrorPostProcess.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

class FwdMirrorPostProcess : public FwdBasePostProcessNode {
public:
    FwdMirrorPostProcess();
    ~FwdMirrorPostProcess() override;

    void OnEvent(FXBase::Event& event) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::MirrorPostProcess& GetPostProcess() { return m_node; }

private:
    Fwd::MirrorPostProcess m_node;
};

} // namespace Tessarine::FwdFX
