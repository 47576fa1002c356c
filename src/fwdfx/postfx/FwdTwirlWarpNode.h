#pragma once
// "Twirl Image Warp": the document side of the twirl; "Radial Scale" and
// "Angle Offset" drive the run-time envelopes of the same names.

#include "fwd/postfx/TwirlImageWarpNode.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

class FwdTwirlWarpNode : public FwdBasePostProcessNode {
public:
    FwdTwirlWarpNode();
    ~FwdTwirlWarpNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::TwirlImageWarpNode& GetPostProcess() { return m_node; }

private:
    Fwd::TwirlImageWarpNode m_node;
};

} // namespace Tessarine::FwdFX
